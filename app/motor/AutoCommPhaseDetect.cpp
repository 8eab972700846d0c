/*
 * Runs the drive's phase detection routine for the option codes that need it, polling it for at
 * most four waits of 250 ms, one second in all, and stopping it afterwards however the polling
 * ended.
 */
#include "app/motor/AutoCommPhaseDetect.h"

#include "app/model/commander/IDriveClock.h"
#include "app/model/commander/PhaseDetectCommander.h"

namespace qvx_motor {

namespace {

constexpr int kWaitMs = 250;
constexpr int kWaits = 4;

// A fresh read of the events first: the error test looks at what was read.
bool HasFault(qvx_drive::PhaseDetectCommander& commander)
{
    commander.HasFinished();
    return commander.HasError();
}

}  // namespace

bool NeedsPhaseDetection(int optionCode)
{
    switch (optionCode) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
        return true;
    default:
        return false;
    }
}

bool RunAutoCommPhaseDetection(int optionCode, qvx_drive::PhaseDetectCommander& commander,
                               qvx_drive::IDriveClock& clock, const std::function<void(const std::string&)>& show)
{
    if (!NeedsPhaseDetection(optionCode))
        return false;
    commander.Stop();
    commander.Start();
    int waits = 0;
    while (waits < kWaits && commander.IsRunning() && !HasFault(commander)) {
        clock.SleepMilliseconds(kWaitMs);
        // The message follows the fourth sleep without another look at the routine; that it was
        // running without a fault was tested before that sleep.
        ++waits;
        if (waits == kWaits && show)
            show(kFeedbackRequiresPhaseDetection);
    }
    commander.Stop();
    return true;
}

}  // namespace qvx_motor
