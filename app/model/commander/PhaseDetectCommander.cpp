/*
 * Starts a phase detection by writing 1 to the request word and ends it by writing 0. In between,
 * the caller polls HasFinished, which refreshes the events, and then asks HasError, which relies
 * on that refresh. The constructor keeps pointers to the four event entries, so each look at them
 * sees what the model holds at that moment.
 */
#include "app/model/commander/PhaseDetectCommander.h"

#include "app/model/DriveModel.h"
#include "app/model/transfer/IMotionController.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferManager.h"

namespace qvx_drive {

namespace {

constexpr int kSerialEncoderType = 0x420006;
constexpr int kDriveControl = 0x130000;
constexpr int kPhaseDetectRequest = 0x130002;
// The request word alone, through the drive-control class's own write.
constexpr int kDriveControlWrite = 0x10130000;

}  // namespace

PhaseDetectCommander::PhaseDetectCommander(IDataRequester* adapter_, IDriveClock* clock_)
    : DriveCommander(adapter_, clock_),
      m_bridgeActive(&DriveEvent(kEventBridgeActive)),
      m_feedbackError(&DriveEvent(kEventFeedbackSensorError)),
      m_phaseDetectError(&DriveEvent(kEventPhaseDetectError)),
      m_phaseDetectDone(&DriveEvent(kEventPhaseDetectDone))
{
    parameters->GetParameterValueInt(kSerialEncoderType, m_serialEncoderType);
}

bool PhaseDetectCommander::IsRunning()
{
    if (!IsConnected())
        return false;
    // The whole class is read from the drive, then the request word is taken from it. A failed
    // read answers false, just as a drive without a run does.
    if (!parameters->ReadParameterFromDrive(kDriveControl, true))
        return false;
    int value = 0;
    return parameters->GetParameterValueInt(kPhaseDetectRequest, value) && value == 1;
}

bool PhaseDetectCommander::CanStart()
{
    // IsRunning comes last because it costs a read from the drive.
    if (!IsConnected() || IsBlockingEventActive() || IsRunning())
        return false;
    ActiveDriveMode mode{};
    GetActiveDriveMode(mode, 0);
    return mode.CommandSourceControl < kSourceHoming || mode.CommandSourceControl > kSourceJogging;
}

bool PhaseDetectCommander::HasFinished()
{
    if (!IsConnected())
        return true;
    if (!Refresh(kEventsClass))
        return false;
    return m_phaseDetectDone->GetLatched() || m_phaseDetectError->GetLatched();
}

bool PhaseDetectCommander::HasError()
{
    if (!IsConnected())
        return true;
    return m_feedbackError->GetLatched() || m_phaseDetectError->GetLatched();
}

bool PhaseDetectCommander::Start()
{
    // Only encoder type 2 needs the bridge off. Its earlier state is kept so that Stop does not
    // switch on a bridge that was off before.
    if (m_serialEncoderType == 2) {
        m_bridgeWasOn = m_bridgeActive->GetActive();
        if (m_bridgeWasOn && motionController)
            motionController->SetBridgeState(false);
    }
    transfers->EnsureTransfer(kEventsClass);
    // The latches are cleared and written before the request goes out; otherwise HasFinished could
    // take the end of an earlier run for this one.
    for (int event : {kEventFeedbackSensorError, kEventPhaseDetectDone, kEventPhaseDetectError})
        EditedEvent(event).SetLatched(false);
    transfers->WriteTransfer(kEventsClass, false, true);
    parameters->SetParameterValueInt(kPhaseDetectRequest, 1);
    parameters->WriteParameterToDrive(kDriveControlWrite, true);
    return true;
}

bool PhaseDetectCommander::Stop()
{
    if (m_bridgeWasOn && motionController)
        motionController->SetBridgeState(true);
    parameters->SetParameterValueInt(kPhaseDetectRequest, 0);
    parameters->WriteParameterToDrive(kDriveControlWrite, true);
    return true;
}

}  // namespace qvx_drive
