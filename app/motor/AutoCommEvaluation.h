#pragma once

// Pieces of the judgement of an auto-commutation record that need no page:
// the hall phasing its sequence and angles show, the findings of a hall
// table the checks reject, and the conversion of a synchronisation position
// in encoder counts into a commutation angle.

#include <cstdint>
#include <string>

#include "app/motor/AutoCommutationData.h"

namespace qvx_motor {

// "60", "120" or "Other": the six states read from hall state 1 on
// (wrapping) must be one of the two orders of either spacing, and every
// recorded state's angle (less 360 above 350) within ± `tolerance` degrees
// (bounds included) of a multiple of 60.
std::string ClassifyHallPhasing(const AutoCommutationData& data, double tolerance);

// For each of the three hall sensors that never or always shows in the
// first `count` states of `sequence` (2 to 6 used), a line of its own.
std::string ListStuckHallSensors(const std::int32_t* sequence, int count);

// The finding for a hall table the checks reject; the record then has no
// hall table (mask 255, the angles 0).
std::string DescribeHallError(AutoCommutationData& data);

// A synchronisation position in encoder counts as a commutation angle
// (65536 per cycle) with a 270-degree offset; 0 when there are no counts
// per cycle. Both inputs are taken as unsigned 32-bit numbers and the
// arithmetic is done in doubles.
int ConvertCountsToCommutationAngle(std::int32_t counts, std::int32_t countsPerCycle);

// What the proposed encoder resolution follows from besides the record.
struct ResolutionInputs {
    // The present resolution as the page shows it; N is its integer value.
    std::string presentText;
    int optionCode = 0;
    bool optionCode2Or3 = false;
    bool linear = false;
    int poles = 0;
    double polePitch = 0.0;
    int encoderResult = 0;
    int indexResult = 0;
    // The present counts per electrical cycle (option codes 2 and 3).
    double presentCountsPerCycle = 0.0;
};

// The proposed resolution text for an encoder (not a resolver): the present
// text unless the measured one differs by more than 1.5 %. A run whose
// encoder was not taken has 0 counts per cycle first and proposes "0"; the
// ratios are computed in doubles, a present value of 0 takes the proposal,
// and nothing infinite is converted to an integer. For option codes 2 and 3
// the record's counts per cycle snap to the present value within 1 %, and
// the present value otherwise takes the record's.
std::string ProposeEncoderResolution(AutoCommutationData& data, ResolutionInputs& inputs);

// What the save's commutation words follow from: the type and sync combos'
// item data (type 1 "Trapezoidal", 2 "Sinusoidal", 3 "External"; sync 0
// "None", 1 "Halls", 2 "Index"), the present "Motor_Type" word and the
// AutoComm boxes.
struct CommutationModeInputs {
    int type = 0;
    int sync = 0;
    int presentMotorType = 0;
    bool indexTicked = false;
    bool hallsTicked = false;
    bool resolver = false;
};

// "Motor_Type" (a present word 3 stays 3, else its bits 0-1 become the
// type) and "Synchronization_Mode".
void ComputeCommutationModes(const CommutationModeInputs& inputs, int& motorType, int& syncMode);

// --- The checks of a run's record --------------------------------------------
//
// Each check answers 1 when the run's result is taken (its AutoComm box is
// ticked), 0 when the feedback is not there and -1 when the result is
// rejected; a rejection adds its finding to the collected message.

inline constexpr char kInconsistentEncoder[] = "AutoCommutation has detected inconsistent Encoder transitions.";
inline constexpr char kInconsistentIndex[] = "AutoCommutation has detected inconsistent Index transitions.";
inline constexpr char kRotaryLineCountWrong[] =
    "-  The Number of Poles and/or Line Count per Revolution are/is incorrect.  ";
inline constexpr char kLinearLineCountWrong[] =
    "-  The Pole Pitch and/or Line Count per Revolution are/is incorrect.  ";

// Adds a finding to the collected message, on a line of its own when the
// message already holds text; a stuck-sensor list follows without a break.
void AppendFinding(std::string& message, const std::string& finding);

struct HallCheck {
    int result = 0;
    // The phasing of a taken hall table ("60", "120" or "Other").
    std::string phasing;
};
// Only option codes 0 and 3 take the halls. A record without them, or one
// that is rejected, is left without a hall table.
HallCheck CheckHalls(AutoCommutationData& data, int optionCode, double tolerance, std::string& message);

// A run without enough counts per cycle has no encoder (its counts per cycle
// become 0).
int CheckEncoder(AutoCommutationData& data, std::string& message);

struct LineCountInputs {
    bool linear = false;
    // "Motor_Number_of_Poles" (the pole value of a linear motor).
    float poles = 0.0f;
    // The motor's number of indices (0 counts as 1).
    int indices = 1;
};
// Whether the index period matches the counts per cycle and the motor's
// poles (or pole pitch) within the record's line count tolerance.
bool CheckLineCount(const AutoCommutationData& data, const LineCountInputs& inputs, std::string& message);
// Only a rotary motor takes the index; otherwise the record is left
// without index synchronisation.
int CheckIndex(AutoCommutationData& data, const LineCountInputs& inputs, std::string& message);

// The proposed resolution of a resolver: the coarse or the fine resolution
// (times the number of indices) when the measured counts per revolution lie
// within 5 % of it, else the measured counts. `resolution` holds the coarse
// bits in its high half and the fine bits in its low half.
std::string ProposeResolverResolution(AutoCommutationData& data, int encoderResult, int resolution, int indices,
                                      int poles);

// The advice that closes the collected message: the motor data the result
// relies on, then the wiring to verify.
std::string MotorDataAdvice(bool linearCommutation, float poles, const std::string& positionUnit);
std::string WiringAdvice(int halls, int encoder, int index);

// The differences between a taken result and the present motor data, each
// adding its finding; each answers 1 when it counts as a change.
int HallPhasingChanged(const std::string& proposed, const std::string& present, std::string& message);
int ResolutionChanged(const std::string& proposed, const std::string& present, int optionCode,
                      std::int32_t countsPerCycle, const std::string& unit, std::string& message);
int PolarityChanged(const std::string& proposed, const std::string& present, std::string& message);

// An integer from a computed value: truncated toward zero, 0 for a value
// that is not a number, and held within the range of int.
int TruncateToInt(double value);

// The number a resolution text holds, read by the program's one number
// reader whatever the process locale; 0 for a text that is not a number.
double ResolutionTextValue(const std::string& text);

}  // namespace qvx_motor
