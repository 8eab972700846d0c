#pragma once

// The one rule for every resolution the motor pages take: the motor's
// maximum speed, and every velocity limit the drive holds, in counts of its
// encoder a second, must fit what the drive's velocity limits can hold. The limits are kept in the motor's own
// units and written again in counts after a new resolution; a resolution
// at which the motor's maximum speed would not fit would leave the drive
// limits other than the ones the user set, so it is refused with the
// field's range message instead.
//
// User-interface thread; reads the server's cached values.

#include <string>

class CMotorFeedbackObject;

namespace qvx_motor {

// The largest values the serial encoders' resolution fields take:
// single-turn bits of a rotary motor's BiSS and EnDat encoder, lines a
// length unit of a linear motor's.
constexpr int kBissSingleTurnBitsMax = 29;
constexpr int kEndatSingleTurnBitsMax = 31;
constexpr int kBissLinearLinesMax = 67108863;
constexpr int kEndatLinearLinesMax = 1073741824;

// The largest resolution, in the terms of the feedback's resolution field
// (lines, sine cycles or counts a revolution or a pole-pitch length unit;
// single-turn bits of a rotary motor's serial encoder, lines a length unit
// of a linear one's), at which the feedback's motor turns at its maximum
// speed within what the velocity limits hold; a whole number. Infinity when
// nothing is known to limit it: no motor, neither a maximum speed (or one
// given in counts) nor a velocity limit, or a drive whose switching
// frequency is not known.
double LargestResolutionForMaximumSpeed(CMotorFeedbackObject& feedback);

// Whether the feedback's resolution, as its motor page pane holds it
// (ResolutionFieldValue), fits the rule above; `largest` gets the rule's
// largest resolution.
bool ResolutionFitsMaximumSpeed(CMotorFeedbackObject& feedback, double& largest);

// The resolution fields' range message for `maximum`.
std::string ResolutionTooLargeMessage(double maximum);

}  // namespace qvx_motor
