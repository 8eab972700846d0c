#pragma once

#include "app/model/transfer/SourceTransfer.h"

namespace qvx_drive {

// Transfer class 36: the PWM (and direction) input as a configuration's
// command: the two invert flags of the input and the configuration's scale
// factor (gain) and offset.
//
// GetRange, GetValue, GetScale, GetFormat and GetScaleDivisor take a source
// selection word: field 1 the offset, field 2 the gain.
class PWMSourceTransfer : public SourceTransfer {
public:
    PWMSourceTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool ReadFromDrive(bool verified) override;
    void GetRange(int word, double* resolution, double* minimum, double* maximum) override;
    double GetValue(int word, double displayFactor) override;
    double GetScale(int word) override;
    const FixedPointFormat* GetFormat(int word) override;
    double GetScaleDivisor(int word) override;

protected:
    bool NextSource(ControlSource& cursor) override;
    std::unique_ptr<Device> CloneDevice(const Device& from) override;
    std::unique_ptr<Device> ReadDevice(ControlSource& cursor, int slot, int list) override;
    bool WriteDevice(Device* device, int slot, int list) override;
    bool ClearSource(ControlSource& cursor, int list) override;
    bool WriteBlocks() override;

private:
    std::unique_ptr<Device> ReadPwmInput(int configuration);
    bool WritePwmInput(Device* device, int configuration);
    int Word(int field, int configuration);
};

}  // namespace qvx_drive
