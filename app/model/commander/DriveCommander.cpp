/*
 * Gives the drive procedures their common access to one adapter: mode queries, event checks and
 * resets, refreshes and pauses. Two models are in play: event resets are prepared in the edited
 * model and written out by the transfer manager, while state checks read the drive model. Those
 * checks see events as of the last refresh, so a caller that needs current ones calls Refresh or
 * Execute first.
 */
#include "app/model/commander/DriveCommander.h"

#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/commander/IDriveClock.h"
#include "app/model/transfer/IDataRequester.h"
#include "app/model/transfer/IDriveConnector.h"
#include "app/model/transfer/IMotionController.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferManagerRegistry.h"

namespace qvx_drive {

// The adapter is dereferenced here and must not be null. Connector and motion controller are
// tested for null before use in this class; the models and the transfer manager are not.
DriveCommander::DriveCommander(IDataRequester* adapter_, IDriveClock* clock_)
    : adapter(adapter_),
      connector(adapter_->GetDriveConnector()),
      motionController(adapter_->GetMotionController()),
      parameters(adapter_->GetParamTransfer()),
      editedModel(GetDriveModel(adapter_, 1)),
      driveModel(GetDriveModel(adapter_, 0)),
      transfers(kv_drive::GetTransferManager(adapter_)),
      clock(clock_ ? clock_ : &GetSteadyDriveClock())
{
}

DriveCommander::~DriveCommander() = default;

void DriveCommander::SetClock(IDriveClock* newClock)
{
    clock = newClock ? newClock : &GetSteadyDriveClock();
}

bool DriveCommander::Execute()
{
    ActiveDriveMode mode{};
    GetActiveDriveMode(mode, 1);
    bool read = false;
    // The answer covers only the transfer into the drive model; a failed mode read or drive read
    // does not show in it.
    Refresh(kEventsClass, &read);
    return read;
}

bool DriveCommander::IsConnected()
{
    return connector != nullptr && connector->IsConnected();
}

bool DriveCommander::GetActiveDriveMode(ActiveDriveMode& mode, int option)
{
    mode = ActiveDriveMode{};
    if (!motionController || !motionController->GetActiveDriveMode(mode, option)) {
        // Zeroed a second time because a failed call may have filled in part of the mode.
        mode = ActiveDriveMode{};
        return false;
    }
    if (mode.ControlLoopConfiguration == 0) {
        // A configuration number the drive model does not have takes the
        // first configuration.
        const int configuration = mode.LoopConfiguration == 1 ? 1 : 0;
        const CommandConfiguration* named =
            driveModel->GetControl().GetDriveConfiguration().GetConfiguration(configuration);
        if (named)
            mode.ControlLoopConfiguration = static_cast<ControlLoopConfigurations>(named->GetLoopKind());
    }
    return true;
}

bool DriveCommander::IsBlockingEventActive()
{
    return DriveEvent(kEventStopActive).GetActive();
}

bool DriveCommander::IsMotionEngineActive()
{
    // An active stop event outranks the mode, so the engine counts as inactive whatever the mode
    // says.
    if (IsBlockingEventActive())
        return false;
    ActiveDriveMode mode{};
    GetActiveDriveMode(mode, 0);
    return mode.ActiveModeStatus == kModeMotionEngine;
}

bool DriveCommander::CanStartMotionEngine()
{
    if (!IsConnected() || IsBlockingEventActive())
        return false;
    ActiveDriveMode mode{};
    GetActiveDriveMode(mode, 0);
    switch (mode.CommandSourceControl) {
    case kSourceWaveformGenerator:
    case kSourceInterpolated:
    case kSourceFluxTuning:
    case kSourceAutoCommutation:
    case kSourceJogging:
        return false;
    // Homing blocks the engine unless the engine itself is carrying it out.
    case kSourceHoming:
        return mode.ActiveModeStatus == kModeMotionEngine;
    default:
        // Only loop kinds 3 and 4 qualify. A mode that could not be read is all zero, lands here
        // and gives false.
        return mode.ControlLoopConfiguration == 3 || mode.ControlLoopConfiguration == 4;
    }
}

MotionEngineSettings& DriveCommander::GetMotionEngineSettings()
{
    return driveModel->GetMotion().GetMotionEngine();
}

bool DriveCommander::StopWithQuickStop()
{
    // If the reset cannot be written, the quick stop is not switched on. Without a motion
    // controller the reset alone yields true.
    if (!ResetEvents({kEventSoftwareStop}))
        return false;
    if (motionController)
        motionController->EnableQuickStop(true);
    return true;
}

void DriveCommander::SleepMilliseconds(int milliseconds)
{
    clock->SleepMilliseconds(milliseconds);
}

bool DriveCommander::ResetEvents(std::initializer_list<int> events)
{
    // The transfer reads the drive's events into both models when it is
    // made; made after the flags are cleared, it would undo them.
    transfers->EnsureTransfer(kEventsClass);
    for (int event : events)
        EditedEvent(event).SetLatched(false);
    return transfers->WriteTransfer(kEventsClass, true, true);
}

bool DriveCommander::Refresh(int cls, bool* readResult)
{
    const bool fromDrive = transfers->ReadFromDrive(cls, true);
    // Runs even when the drive read failed, so the two results are independent and a caller may
    // need both.
    const bool read = transfers->ReadTransfer(cls, 0);
    if (readResult)
        *readResult = read;
    return fromDrive;
}

EventStatusEntry& DriveCommander::DriveEvent(int event)
{
    // The entry is dereferenced unchecked, so the event number must exist in the model.
    return *driveModel->GetMonitoring().GetEvents().GetEntry(event);
}

EventStatusEntry& DriveCommander::EditedEvent(int event)
{
    return *editedModel->GetMonitoring().GetEvents().GetEntry(event);
}

}  // namespace qvx_drive
