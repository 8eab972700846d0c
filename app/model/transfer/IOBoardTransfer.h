#pragma once

#include "app/model/transfer/OptionTransfer.h"

namespace qvx_drive {

// Transfer class 22: the I/O extension board (functions 7 to 12). It has no parameters of its own (the drive
// configuration writes the flags that describe it); it keeps the board device of both models.
class IOBoardTransfer : public OptionTransfer {
public:
    IOBoardTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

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
