#pragma once

#include "app/model/transfer/OptionTransfer.h"

namespace qvx_drive {

// Transfer class 0: the two analog outputs (functions 14 and 15). It moves no parameter: it keeps one device per
// switched-on output, and a write that met a changed or switched-off output answers false.
class AnalogOutputTransfer : public OptionTransfer {
public:
    AnalogOutputTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool ReadFromDrive(bool verified) override;

protected:
    bool NextOption(std::vector<int>& functions) override;
    std::unique_ptr<Device> CloneDevice(const Device& from) override;
    std::unique_ptr<Device> ReadDevice(std::vector<int>& functions) override;
    bool WriteDevice(Device* device, std::vector<int>& functions) override;
    bool ClearOption(std::vector<int>& functions) override;
    bool WriteUnused() override;
    bool WriteBlocks() override;
};

}  // namespace qvx_drive
