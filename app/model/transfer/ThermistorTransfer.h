#pragma once

#include "app/model/transfer/OptionTransfer.h"

namespace qvx_drive {

// Transfer class 42: the thermistor input (function 13): its sensor type and active state in one parameter, 0x1B0006.
class ThermistorTransfer : public OptionTransfer {
public:
    ThermistorTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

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
