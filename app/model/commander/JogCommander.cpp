#include "app/model/commander/JogCommander.h"

#include "app/model/transfer/IMotionController.h"

namespace qvx_drive {

namespace {

constexpr int kJoggingMode = 0;

}  // namespace

JogCommander::JogCommander(IDataRequester* adapter_, IDriveClock* clock_) : DriveCommander(adapter_, clock_) {}

bool JogCommander::CanJog()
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
    case kSourceMotionEngine:
        return false;
    default:
        return mode.ControlLoopConfiguration == 3 || mode.ControlLoopConfiguration == 4;
    }
}

bool JogCommander::Jog(int selection, bool positive)
{
    if (!motionController)
        return false;
    ActiveDriveMode mode{};
    GetActiveDriveMode(mode, 0);
    if (mode.CommandSourceControl != kSourceJogging)
        motionController->EnterMode(kJoggingMode, true);
    return motionController->ActivateJogging(positive ? kJogPlus : kJogMinus, selection);
}

bool JogCommander::StopJog()
{
    // Without a motion controller no jog was started through this commander.
    if (!motionController)
        return true;
    // Both steps go whatever the first answers: leaving the mode ends a jog
    // the stop did not. The jog counts as stopped only when the drive took
    // both.
    const bool stopped = motionController->ActivateJogging(kJogStop, 0);
    const bool left = motionController->EnterMode(kJoggingMode, false);
    return stopped && left;
}

}  // namespace qvx_drive
