#pragma once

// The checks an auto-commutation start makes before it touches the drive:
// the connection, commanded dynamic braking and quick stop, the motion
// engine, phase detection disabled for option code 2, the bridge and its
// inhibiting events, the motor's poles, and the movement warning the user
// answers. Every refusal shows its message and leaves the drive untouched:
// the checks only read the server's cache.
//
// User-interface thread. A failed server call raises _com_error.

#include <functional>
#include <string>
#include <vector>

namespace qvx_motor {

struct AutoCommStartInputs {
    int optionCode = 0;
    bool linear = false;
    bool brushless = false;
    // Twice the motor pole value, kept by the page for a linear motor.
    double polePitch = 0.0;
    // The drive model's motion engine enable is set.
    std::function<bool()> motionEngineOn;
    // The drive's active events (event numbers).
    std::function<std::vector<int>()> activeEvents;
};

// What the start goes on with once the user said Yes.
struct AutoCommStartPlan {
    // The run's current (Continuous_Current_Limit) in amperes.
    double current = 0.0;
    float poles = 0.0f;
    // The travel check's inputs: rotary revolutions, or linear travel and
    // its distance unit.
    bool linear = false;
    double revolutions = 0.0;
    double travel = 0.0;
    std::string unit;
    // The movement warning as shown (empty for a motor neither linear nor
    // brushless).
    std::string warning;
};

// Runs the checks in order and shows the movement warning; true when the
// user answered Yes.
bool CheckAutoCommStart(const AutoCommStartInputs& inputs, AutoCommStartPlan& plan);

// The distance unit of a pole pitch unit text ("mm/e.c" gives "mm"): the
// text before the first "/", empty without one.
std::string PolePitchDistanceUnit(const std::string& text);

// The worker's rotation step for the drive's rated peak current k and the
// run's current: (1 / (k × 0.2)) × current; 0 for a k that is not positive
// (the drive did not report its rating).
double AutoCommRotationStep(int ratedPeak, double current);

}  // namespace qvx_motor
