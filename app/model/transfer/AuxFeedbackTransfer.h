#pragma once

#include "app/model/transfer/SourceTransfer.h"

namespace qvx_drive {

class Device;

// Transfer class 3: the auxiliary encoder (encoder input 1) as a source: as
// a configuration's command input it is a plain device; as the position
// feedback it is an encoder with its unit, lines per unit, polarity and
// index.
class AuxFeedbackTransfer : public SourceTransfer {
public:
    AuxFeedbackTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool ReadFromDrive(bool verified) override;
    // Only the lines per unit (0x240024) has a range: 0 up to the largest
    // double; other codes leave the outputs as they are.
    void GetRange(int code, double* resolution, double* minimum, double* maximum) override;

protected:
    bool NextSource(ControlSource& cursor) override;
    std::unique_ptr<Device> CloneDevice(const Device& from) override;
    std::unique_ptr<Device> ReadDevice(ControlSource& cursor, int slot, int list) override;
    bool WriteDevice(Device* device, int slot, int list) override;
    bool ClearSource(ControlSource& cursor, int list) override;
    bool WriteBlocks() override;

private:
    std::unique_ptr<Device> ReadEncoder();
    bool WriteEncoder(const Device* device);
};

}  // namespace qvx_drive
