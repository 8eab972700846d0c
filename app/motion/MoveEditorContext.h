#pragma once

// What the move editors read from the drive and the program at the moment
// of each call: the position and velocity display factors, the position
// source's scale, the motion update rate, the motion cache they mark and the
// user storage area the jog keeps its plot time in. The application's
// context reaches them through the editing services' adapter; tests give
// their own.

namespace qvx_drive {
class MotionCache;
}
namespace qvx_sam {
class StorageAreaImage;
}

namespace kv_ii {

class IMoveEditorContext {
public:
    virtual ~IMoveEditorContext() = default;
    // p: the user value of one position unit.
    virtual double GetPositionFactor() = 0;
    // c: the position source's scale, 1 without a calibration.
    virtual double GetSourceScale() = 0;
    // r: half the power board's output switching frequency in hertz.
    virtual double GetUpdateRate() = 0;
    // w: p times the translation's drive position of 1 times its velocity
    // of a position rate of 1.
    virtual double GetVelocityFactor() = 0;
    // Makes sure the update rate can be read (the power-board transfer).
    virtual void EnsureUpdateRate() = 0;
    // Null without a drive.
    virtual qvx_drive::MotionCache* GetMotionCache() = 0;
    virtual qvx_sam::StorageAreaImage* GetStorageAreaImage() = 0;
    // Loads the user storage area from the drive into the image.
    virtual bool LoadStorageArea() = 0;
};

// The application's context: the adapter of the editing services, its drive
// models, motion cache and storage-area registry. Without an adapter every
// factor is 1, the rate 0 and nothing is loaded or marked.
IMoveEditorContext& GetApplicationMoveEditorContext();

class ICalculatorUnits;
// The application's units for the move calculators: the drive-values
// model's position conversion and the user-units translation's.
ICalculatorUnits& GetApplicationCalculatorUnits();

}  // namespace kv_ii
