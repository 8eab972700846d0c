#pragma once

#include "app/model/transfer/SourceTransfer.h"

namespace qvx_drive {

// Transfer class 19: the auxiliary encoder used as a configuration's command
// (electronic gearing). Its device is a plain device on encoder input 1; the
// transfer moves each configuration's gearing (input counts, output counts).
class FollowingSourceTransfer : public SourceTransfer {
public:
    FollowingSourceTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool ReadFromDrive(bool verified) override;
    // The base range; the input counts' minimum is 1.
    void GetRange(int code, double* resolution, double* minimum, double* maximum) override;
    const FixedPointFormat* GetFormat(int code) override;

protected:
    bool NextSource(ControlSource& cursor) override;
    std::unique_ptr<Device> CloneDevice(const Device& from) override;
    void AfterRevert() override;
    std::unique_ptr<Device> ReadDevice(ControlSource& cursor, int slot, int list) override;
    bool WriteDevice(Device* device, int slot, int list) override;
    bool ClearSource(ControlSource& cursor, int list) override;
    bool WriteUnused(int list) override;
    bool WriteBlocks() override;

private:
    // Both terms of configuration 0 or 1 into the selected model; false when
    // either read fails (the configuration's gearing is then left as it is).
    bool ReadGearing(int configuration);
    // The edited gearing, reduced, to the drive when it differs from the
    // drive-values one. Without an edited gearing, or for the shared slots,
    // nothing is written.
    bool WriteGearing(int configuration);
    // Input counts 1 and output counts 0; nothing for the shared slots.
    bool WriteNeutralGearing(int configuration);
};

}  // namespace qvx_drive
