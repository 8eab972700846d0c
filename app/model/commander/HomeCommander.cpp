/*
 * Homes the drive by one of two routes, picked in Home from the current mode: a home step run by
 * the motion engine commander, or the drive's own homing mode. Home records the route in a flag,
 * and IsDone, Halt and Abort follow that flag, so they refer to the most recent Home. Home does
 * not consult CanHome; callers ask it first.
 */
#include "app/model/commander/HomeCommander.h"

#include "app/model/DriveModel.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/transfer/IMotionController.h"

namespace qvx_drive {

namespace {

constexpr int kHomingMode = 1;

}  // namespace

HomeCommander::HomeCommander(IDataRequester* adapter_, IDriveClock* clock_) : DriveCommander(adapter_, clock_) {}

bool HomeCommander::IsHoming()
{
    ActiveDriveMode mode{};
    GetActiveDriveMode(mode, 0);
    return mode.ActiveModeStatus == kModeHoming;
}

bool HomeCommander::IsHomed()
{
    if (!Refresh(kEventsClass))
        return false;
    return DriveEvent(kEventHomeDone).GetLatched();
}

bool HomeCommander::CanHome()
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
    case kSourceHoming:
    case kSourceJogging:
        return false;
    case kSourceMotionEngine:
        // A motion engine in control is no obstacle as long as it is idle, because Home can then
        // pass it a home step.
        return GetMotionEngineSettings().IsIdle();
    default:
        return mode.ControlLoopConfiguration == 3 || mode.ControlLoopConfiguration == 4;
    }
}

bool HomeCommander::Home()
{
    if (!motionController)
        return false;
    if (IsHoming())
        return false;
    // Clears the old latches first, so that IsHomed cannot report an earlier homing as this one.
    if (!ResetEvents({kEventHomeActive, kEventHomeDone}))
        return false;

    ActiveDriveMode mode{};
    GetActiveDriveMode(mode, 0);
    if (mode.ActiveModeStatus == kModeMotionEngine) {
        // Set before the checks below, so it stays set even when this attempt fails; with no
        // engine commander IsDone then answers true.
        m_motionEngineHoming = true;
        // Without its engine commander the home step has no way to the drive.
        if (!m_motionEngine)
            return false;
        std::unique_ptr<Step> step = CreateSequenceStep(kHomeStepCategory, kHomeStepKind);
        // Each part runs only if the one before succeeded, so motion never starts without a stored
        // step.
        return step && m_motionEngine->StoreStep(step.get()) && m_motionEngine->StartIndexMotion();
    }

    m_motionEngineHoming = false;
    if (!motionController->EnterMode(kHomingMode, true))
        return false;
    // The homing method is activated only once the drive has accepted homing mode.
    motionController->ActivateHomingMethod(true);
    return true;
}

bool HomeCommander::IsDone()
{
    if (m_motionEngineHoming)
        return m_motionEngine == nullptr || !m_motionEngine->IsMotionEngineActive();
    // Reads the drive model without refreshing it, so a polling caller must refresh the events
    // between calls.
    return DriveEvent(kEventStopActive).GetActive();
}

bool HomeCommander::Halt()
{
    if (!m_motionEngineHoming) {
        if (motionController)
            motionController->ActivateHomingMethod(false);
        return true;
    }
    // An engine that is not executing has nothing to halt, which counts as success.
    if (m_motionEngine && m_motionEngine->GetMotionEngineSettings().IsExecuting())
        return m_motionEngine->Halt();
    return true;
}

bool HomeCommander::Abort()
{
    // The engine route never entered homing mode, so there is none to leave.
    if (m_motionEngineHoming)
        return true;
    ActiveDriveMode mode{};
    GetActiveDriveMode(mode, 0);
    return motionController && motionController->EnterMode(kHomingMode, false);
}

}  // namespace qvx_drive
