#pragma once

namespace kv_ii {

// What the step editors read from the drive at the moment of each call.
// The application's context reads the drive-values model; tests give their
// own.
class IStepEditorContext {
public:
    virtual ~IStepEditorContext() = default;
    // The control board's digital inputs and outputs.
    virtual int GetInputCount() = 0;
    virtual int GetOutputCount() = 0;
    // The position source's scale (drive position units per count).
    virtual double GetPositionScale() = 0;
    // A position between the drive's units and the user's.
    virtual double ToUserPosition(double value) = 0;
    virtual double FromUserPosition(double value) = 0;
};

// The application's context: the drive-values model of the editing
// services' adapter. Without one every count is 0, the scale 1 and the
// conversions leave the value as it is.
IStepEditorContext& GetApplicationStepEditorContext();

}  // namespace kv_ii
