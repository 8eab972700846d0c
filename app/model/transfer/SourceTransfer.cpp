/*
 * Walks the control sources a derived transfer serves, over the device lists of the drive and
 * edited models, and leaves the work on each one to the virtual hooks. A write compares the two
 * models, lets the hooks fill the parameter cache, sends it with one WriteBlocks call and then
 * brings the drive-values lists into line with the edited ones. A read runs the other way and
 * replaces a device only if its settings differ. NextSource decides what is visited, so each walk
 * starts from a fresh cursor.
 */
#include "app/model/transfer/SourceTransfer.h"

#include "app/model/ControlSection.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/PowerStageSection.h"
#include "app/model/SourceSlotInfo.h"

namespace qvx_drive {

namespace {
namespace source_transfer {

// The lists in the order a write or read walks them: the shared slots, then
// configurations 1 and 0.
constexpr int kWalkOrder[] = {2, 1, 0};

DriveConfigurationSettings& ConfigurationOf(DriveModel& model)
{
    return model.GetControl().GetDriveConfiguration();
}
DeviceLists& DevicesOf(DriveModel& model)
{
    return model.GetPowerStage().GetDevices();
}

}  // namespace source_transfer
}  // namespace

SourceTransfer::SourceTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

SourceTransfer::~SourceTransfer() = default;

bool SourceTransfer::WriteUnused(int)
{
    return true;
}

bool SourceTransfer::WriteToDrive(bool, bool)
{
    bool result = true;
    bool written = false;
    selectEdited = 1;
    const DriveConfigurationSettings& config = source_transfer::ConfigurationOf(*editedModel);
    DeviceLists& edited = source_transfer::DevicesOf(*editedModel);
    DeviceLists& drive = source_transfer::DevicesOf(*driveModel);
    for (int list : source_transfer::kWalkOrder) {
        bool used = false;
        ControlSource cursor;
        while (NextSource(cursor)) {
            // A slot number of kSourceSlotCount or more means the configuration does not use this
            // source in this list.
            const int slot = config.FindSourceSlot(cursor, list);
            Device* device = edited.FindDeviceForSource(cursor, list);
            if (slot >= kSourceSlotCount) {
                if (device == nullptr)
                    continue;
                if (!written) {
                    ClearSource(cursor, list);
                    written = true;
                }
                // Destroyed at the end of the statement.
                edited.RemoveDeviceUsingSignalOf(device, list);
                continue;
            }
            used = true;
            // A device missing on either side counts as a change, so WriteDevice can be called
            // with a null device.
            const Device* current = drive.FindDeviceForSource(cursor, list);
            // The command input is written every time.
            if (slot != 0 && current != nullptr && device != nullptr && current->Equals(*device))
                continue;
            written = true;
            WriteDevice(device, slot, list);
        }
        if (!used)
            result = WriteUnused(list);
    }
    // WriteBlocks stands first in the expression so that it runs even when result is already
    // false.
    if (written)
        result = WriteBlocks() && result;
    selectEdited = 0;
    // This has to follow the walk, which needs the previous drive-values devices to tell what
    // changed.
    SyncDevices(edited, drive);
    return result;
}

bool SourceTransfer::ReadIntoModel(int select)
{
    // Set before GetSelectedModel, which picks the model by this selector.
    selectEdited = select;
    DriveModel& model = *GetSelectedModel();
    const DriveConfigurationSettings& config = source_transfer::ConfigurationOf(model);
    DeviceLists& devices = source_transfer::DevicesOf(model);
    for (int list : source_transfer::kWalkOrder) {
        ControlSource cursor;
        while (NextSource(cursor)) {
            Device* old = devices.FindDeviceForSource(cursor, list);
            const int slot = config.FindSourceSlot(cursor, list);
            if (slot >= kSourceSlotCount) {
                if (old != nullptr)
                    devices.RemoveDeviceUsingSignalOf(old, list);
                continue;
            }
            // A null result leaves the device already in the list untouched.
            std::unique_ptr<Device> read = ReadDevice(cursor, slot, list);
            if (!read)
                continue;
            if (old == nullptr) {
                devices.AddDevice(std::move(read), list);
            } else if (!old->Equals(*read)) {
                // The old device leaves before its replacement enters; the pointer must not be
                // used after this call.
                devices.RemoveDeviceUsingSignalOf(old, list);
                devices.AddDevice(std::move(read), list);
            }
            // An equal device read again is dropped here.
        }
    }
    return true;
}

void SourceTransfer::RevertEdits()
{
    selectEdited = 1;
    SyncDevices(source_transfer::DevicesOf(*driveModel), source_transfer::DevicesOf(*editedModel));
    AfterRevert();
}

void SourceTransfer::SyncDevices(DeviceLists& from, DeviceLists& to)
{
    // With one list object on both sides there is nothing to copy.
    if (&from == &to)
        return;
    ControlSource cursor;
    while (NextSource(cursor)) {
        for (int list = 0; list < DeviceLists::kListCount; ++list) {
            const Device* a = from.FindDeviceForSource(cursor, list);
            Device* b = to.FindDeviceForSource(cursor, list);
            // A device on both sides is updated in place, so pointers to it stay valid; one found
            // only in `from` is cloned, so the lists never share a device; one found only in `to`
            // is removed.
            if (a != nullptr && b != nullptr) {
                if (!a->Equals(*b))
                    b->AssignFrom(*a);
            } else if (a != nullptr) {
                to.AddDevice(CloneDevice(*a), list);
            } else if (b != nullptr) {
                to.RemoveDeviceUsingSignalOf(b, list);
            }
        }
    }
}

}  // namespace qvx_drive
