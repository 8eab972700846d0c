#pragma once

#include "app/model/ControlSource.h"
#include "app/model/transfer/ClassTransfer.h"

#include <memory>

namespace qvx_drive {

class Device;
class DeviceLists;

// Base of the transfers whose devices serve command and feedback sources.
// The drive configuration decides which sources are in use; the base walks
// the sources a transfer serves over the lists 2 (shared slots), 1 and 0
// (the two configurations' slots) and lets the derived transfer read, write
// or clear each one.
class SourceTransfer : public ClassTransfer {
public:
    SourceTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);
    ~SourceTransfer() override;

    // Writes the devices that changed (the command input of slot 0 always),
    // clears the first source no longer used when nothing was written before
    // it, then the transfer's parameter classes; the drive-values devices
    // become equal to the edited ones. Both arguments are not used.
    bool WriteToDrive(bool perParameter, bool verified) override;
    // Builds the selected model's devices from the server's values.
    bool ReadIntoModel(int selectEdited) override;
    // The edited devices become equal to the drive-values ones.
    void RevertEdits() override;

protected:
    // Moves the cursor to the next source the transfer serves, starting from
    // the default source; false when none is left.
    virtual bool NextSource(ControlSource& cursor) = 0;
    // A new device equal to the given one.
    virtual std::unique_ptr<Device> CloneDevice(const Device& from) = 0;
    // Anything else the transfer copies from the drive-values model to the
    // edited model; called last by RevertEdits.
    virtual void AfterRevert() {}
    // A new device built from the server's values, or null.
    virtual std::unique_ptr<Device> ReadDevice(ControlSource& cursor, int slot, int list) = 0;
    // Puts the device's settings into the server's cache.
    virtual bool WriteDevice(Device* device, int slot, int list) = 0;
    // Puts the neutral values of a source no longer used into the cache.
    virtual bool ClearSource(ControlSource& cursor, int list) = 0;
    // Called when none of the transfer's sources is used in the list.
    virtual bool WriteUnused(int list);
    // Writes the transfer's parameter classes to the drive.
    virtual bool WriteBlocks() = 0;

    // The devices of `to` become equal to those of `from`, for every source
    // the transfer serves in every list.
    void SyncDevices(DeviceLists& from, DeviceLists& to);
};

}  // namespace qvx_drive
