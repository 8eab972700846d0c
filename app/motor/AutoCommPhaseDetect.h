#pragma once

// Phase detection after an auto-commutation run or save, for the feedback
// that needs it (option codes 1, 2, 4, 5, 6 and 7): the routine is stopped,
// started and watched in 250 ms waits; when it still runs without a fault at
// the fourth wait the user is told the feedback requires it; then it is
// stopped. No Qt: the message goes through `show`.

#include <functional>
#include <string>

namespace qvx_drive {
class IDriveClock;
class PhaseDetectCommander;
}  // namespace qvx_drive

namespace qvx_motor {

inline constexpr char kFeedbackRequiresPhaseDetection[] = "Feedback requires phase detection.";

// Whether the option code's feedback runs phase detection after a run.
bool NeedsPhaseDetection(int optionCode);

// Runs it for those option codes; returns whether it ran.
bool RunAutoCommPhaseDetection(int optionCode, qvx_drive::PhaseDetectCommander& commander,
                               qvx_drive::IDriveClock& clock, const std::function<void(const std::string&)>& show);

}  // namespace qvx_motor
