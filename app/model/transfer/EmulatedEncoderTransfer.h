/*
 * Declares the transfer of the encoder emulation output as overrides of OptionTransfer: the public
 * ones cover dependencies, reading, ranges and formats, while the protected ones are the steps
 * that enumerate, copy, read, write and clear the one device.
 */
#pragma once

#include "app/model/transfer/OptionTransfer.h"

namespace qvx_drive {

// Transfer class 14: the encoder emulation output (function 16): its type, divider, index position and index period.
class EmulatedEncoderTransfer : public OptionTransfer {
public:
    EmulatedEncoderTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    // Requests nothing from the drive and returns false.
    bool ReadFromDrive(bool verified) override;
    void GetRange(int code, double* resolution, double* minimum, double* maximum) override;
    const FixedPointFormat* GetFormat(int code) override;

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
