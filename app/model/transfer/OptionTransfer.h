#pragma once

#include "app/model/transfer/ClassTransfer.h"

#include <memory>
#include <vector>

namespace qvx_drive {

class Device;
class DeviceLists;

// Base of the transfers whose devices represent options that the drive
// configuration's function flags switch on. An option is named by its
// function numbers (0 to 16) and is enabled when any of them is set; its
// device lives in the option list (2).
class OptionTransfer : public ClassTransfer {
public:
    // The cursor a walk starts from: a function no option has.
    static constexpr int kNoFunction = 17;

    OptionTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);
    ~OptionTransfer() override;

    // Writes the enabled options whose devices changed, clears options
    // switched off while no enabled option has been met, then the
    // transfer's parameter classes; the drive-values devices become equal
    // to the edited ones. Both arguments are not used.
    bool WriteToDrive(bool perParameter, bool verified) override;
    // Builds the selected model's option devices from the server's values.
    bool ReadIntoModel(int selectEdited) override;
    // The edited devices become equal to the drive-values ones.
    void RevertEdits() override;

protected:
    // Replaces the cursor's content by the functions of the next option,
    // starting from {kNoFunction}; false when none is left.
    virtual bool NextOption(std::vector<int>& functions) = 0;
    virtual std::unique_ptr<Device> CloneDevice(const Device& from) = 0;
    virtual void AfterRevert() {}
    virtual std::unique_ptr<Device> ReadDevice(std::vector<int>& functions) = 0;
    virtual bool WriteDevice(Device* device, std::vector<int>& functions) = 0;
    virtual bool ClearOption(std::vector<int>& functions) = 0;
    // Called when no option of the transfer is enabled.
    virtual bool WriteUnused();
    virtual bool WriteBlocks() = 0;

    void SyncDevices(DeviceLists& from, DeviceLists& to);

private:
    static int FirstFunction(const std::vector<int>& functions);
};

}  // namespace qvx_drive
