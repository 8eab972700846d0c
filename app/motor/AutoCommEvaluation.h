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

}  // namespace qvx_motor
