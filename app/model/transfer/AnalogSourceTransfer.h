#pragma once

#include "app/model/transfer/SourceTransfer.h"

namespace qvx_drive {

class Sensor;

// Transfer class 1: the analog inputs as sources: a configuration's command
// input (gain, offset, the configuration's dead band), the current-limit and
// motor-temperature sensor inputs, and the position and velocity feedback
// inputs.
//
// GetRange, GetValue, GetScale, GetFormat and GetScaleDivisor take a source
// selection word: field 0 the dead band, 1 the offset, 2 the gain; subKind 0
// a command input, 1 a feedback input, 2 a sensor input.
class AnalogSourceTransfer : public SourceTransfer {
public:
    // The inputs the drive's tables cover.
    static constexpr int kMaxAnalogInputs = 4;

    AnalogSourceTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool ReadFromDrive(bool verified) override;
    void GetRange(int word, double* resolution, double* minimum, double* maximum) override;
    double GetValue(int word, double displayFactor) override;
    double GetScale(int word) override;
    const FixedPointFormat* GetFormat(int word) override;
    double GetScaleDivisor(int word) override;

    // The command input of a configuration (0 or 1) as the drive holds it
    // for the input (0 to 3), in the edited model's terms (the units and
    // quantity its configuration's loop gives, as a write of it would use):
    // the drive keeps a scale, offset and dead band for every input, used as
    // the command or not. Null when the configuration or input is not one.
    std::unique_ptr<Device> ReadHeldCommandInput(int configuration, int input);

protected:
    bool NextSource(ControlSource& cursor) override;
    std::unique_ptr<Device> CloneDevice(const Device& from) override;
    std::unique_ptr<Device> ReadDevice(ControlSource& cursor, int slot, int list) override;
    bool WriteDevice(Device* device, int slot, int list) override;
    bool ClearSource(ControlSource& cursor, int list) override;
    bool WriteBlocks() override;

private:
    std::unique_ptr<Device> ReadCommandInput(int configuration, int input);
    bool WriteCommandInput(Device* device, int configuration);
    std::unique_ptr<Device> ReadSensorInput(int input, int slot);
    bool WriteSensorInput(Device* device, int slot);
    std::unique_ptr<Device> ReadFeedbackInput(int input, int slot);
    bool WriteFeedbackInput(Device* device, int slot);
    // The device whose calibration a command input's dead band scales with:
    // the one being read, else the selected model's device of the word.
    Device* FindDeviceForSelection(int word);
    // The analog input the device is bound to; -1 when none of 0 to 3.
    static int InputOf(const Device& device);

    // Set only while ReadDevice builds a command input; not owned.
    Device* deviceUnderConstruction = nullptr;
};

}  // namespace qvx_drive
