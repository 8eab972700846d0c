/*
 * Keeps the option devices of the edited and drive-values models in step with the function flags
 * and the drive, leaving the device-specific work to virtual methods. Each pass walks the options
 * with NextOption, which advances a cursor in place. Writing compares the two models' devices,
 * hands the differing ones to WriteDevice and lets WriteBlocks finish before SyncDevices copies
 * the edited devices over. Reading builds fresh devices and swaps in those that differ.
 */
#include "app/model/transfer/OptionTransfer.h"

#include "app/model/ControlSection.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/PowerStageSection.h"

namespace qvx_drive {

namespace {
namespace option_transfer {

constexpr int kOptionList = 2;

DriveConfigurationSettings& ConfigurationOf(DriveModel& model)
{
    return model.GetControl().GetDriveConfiguration();
}
DeviceLists& DevicesOf(DriveModel& model)
{
    return model.GetPowerStage().GetDevices();
}

// One set flag is enough, whereas the device is looked up by the first function alone: for {3, 5}
// with only flag 5 set, the option is enabled and its device is sought under 3. An empty list
// counts as not enabled.
bool IsEnabled(const DriveConfigurationSettings& config, const std::vector<int>& functions)
{
    for (int function : functions) {
        if (config.GetDeviceFlag(function))
            return true;
    }
    return false;
}

}  // namespace option_transfer
}  // namespace

OptionTransfer::OptionTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

OptionTransfer::~OptionTransfer() = default;

bool OptionTransfer::WriteUnused()
{
    return true;
}

int OptionTransfer::FirstFunction(const std::vector<int>& functions)
{
    return functions.empty() ? kNoFunction : functions.front();
}

bool OptionTransfer::WriteToDrive(bool, bool)
{
    bool result = true;
    bool written = false;
    bool enabledSeen = false;
    selectEdited = 1;
    const DriveConfigurationSettings& config = option_transfer::ConfigurationOf(*editedModel);
    DeviceLists& edited = option_transfer::DevicesOf(*editedModel);
    DeviceLists& drive = option_transfer::DevicesOf(*driveModel);
    // The walk goes on from whatever the cursor holds, and the virtual methods get it by
    // reference, so an override that changes it changes which option comes next.
    std::vector<int> cursor{kNoFunction};
    while (NextOption(cursor)) {
        Device* device = edited.FindDeviceForFunction(FirstFunction(cursor));
        if (!option_transfer::IsEnabled(config, cursor)) {
            if (device == nullptr)
                continue;
            written = true;
            // With options A off, B on and C off, and devices on A and C, A is cleared but C just
            // loses its device, because B was met before it.
            if (!enabledSeen)
                ClearOption(cursor);
            // Destroyed at the end of the statement.
            edited.RemoveDeviceUsingSignalOf(device, option_transfer::kOptionList);
            continue;
        }
        enabledSeen = true;
        const Device* current = drive.FindDeviceForFunction(FirstFunction(cursor));
        if (current != nullptr && device != nullptr && current->Equals(*device))
            continue;
        // An enabled option without an edited device also gets here, so WriteDevice must accept
        // null.
        written = true;
        WriteDevice(device, cursor);
    }
    if (!enabledSeen)
        result = WriteUnused();
    // WriteBlocks stands left of && so that it runs even when WriteUnused has failed.
    if (written)
        result = WriteBlocks() && result;
    // This must follow the loop, since it removes the differences the loop looks for.
    SyncDevices(edited, drive);
    return result;
}

bool OptionTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    DriveModel& model = *GetSelectedModel();
    const DriveConfigurationSettings& config = option_transfer::ConfigurationOf(model);
    DeviceLists& devices = option_transfer::DevicesOf(model);
    std::vector<int> cursor{kNoFunction};
    while (NextOption(cursor)) {
        Device* old = devices.FindDeviceForFunction(FirstFunction(cursor));
        if (!option_transfer::IsEnabled(config, cursor)) {
            if (old != nullptr)
                devices.RemoveDeviceUsingSignalOf(old, option_transfer::kOptionList);
            continue;
        }
        std::unique_ptr<Device> read = ReadDevice(cursor);
        // When nothing could be read, the device already in the list stays.
        if (!read)
            continue;
        if (old == nullptr) {
            devices.AddDevice(std::move(read), option_transfer::kOptionList);
        } else if (!old->Equals(*read)) {
            // The removed device is destroyed here, so old must not be used afterwards.
            devices.RemoveDeviceUsingSignalOf(old, option_transfer::kOptionList);
            devices.AddDevice(std::move(read), option_transfer::kOptionList);
        }
        // An equal device read again is dropped here.
    }
    return true;
}

void OptionTransfer::RevertEdits()
{
    selectEdited = 0;
    SyncDevices(option_transfer::DevicesOf(*driveModel), option_transfer::DevicesOf(*editedModel));
    AfterRevert();
}

void OptionTransfer::SyncDevices(DeviceLists& from, DeviceLists& to)
{
    if (&from == &to)
        return;
    std::vector<int> cursor{kNoFunction};
    while (NextOption(cursor)) {
        const Device* a = from.FindDeviceForFunction(FirstFunction(cursor));
        Device* b = to.FindDeviceForFunction(FirstFunction(cursor));
        if (a != nullptr && b != nullptr) {
            // Assigning in place keeps the target object, so pointers to it stay valid.
            if (!a->Equals(*b))
                b->AssignFrom(*a);
        } else if (a != nullptr) {
            to.AddDevice(CloneDevice(*a), option_transfer::kOptionList);
        } else if (b != nullptr) {
            to.RemoveDeviceUsingSignalOf(b, option_transfer::kOptionList);
        }
    }
}

}  // namespace qvx_drive
