#pragma once

// The auto-commutation results record: 216 bytes, exchanged whole with the
// drive-access server, which keeps it without reading it. The results view
// owns one copy; the worker and the analysis fill it.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "interfaces/IPellix.h"

namespace qvx_motor {

struct AutoCommutationData {
    double hallStateAngle[8];      // degrees: centre of each hall state plus 90
    std::int32_t encoderPolarity;  // 1: the count rises with the electrical angle
    std::int32_t countsPerCycle;   // encoder counts per electrical cycle
    std::int32_t hallStateMask;    // bit n: hall state n is in the sequence
    std::int32_t positiveHallEdgeSync;
    std::int32_t negativeHallEdgeSync;
    std::uint8_t reserved84[4];
    double hallEdgeSyncSpread;
    std::int32_t positiveIndexSync;
    std::int32_t negativeIndexSync;
    double indexSpread;
    std::int32_t hallSequence[6];
    double lineFitTolerance;      // percent of the fitted slope
    double indexTolerance;        // electrical degrees
    double hallAngleTolerance;    // electrical degrees
    double hallSpacingTolerance;  // electrical degrees
    std::int32_t positiveIndexCount;
    std::int32_t negativeIndexCount;
    std::int32_t positiveHallEdgeCount;
    std::int32_t negativeHallEdgeCount;
    double lineCountTolerance;
    double indexPeriod;
    std::int32_t positiveSlope;  // low byte 0 when the fitted slope is negative
    std::int32_t checkFlags;
    std::int32_t checkFlags2;
    std::uint8_t reserved212[4];
};

inline constexpr std::size_t kAutoCommutationDataSize = 216;

static_assert(std::endian::native == std::endian::little, "the record travels little-endian as it lies in memory");
static_assert(sizeof(double) == 8);
static_assert(sizeof(AutoCommutationData) == kAutoCommutationDataSize);
static_assert(offsetof(AutoCommutationData, hallStateAngle) == 0);
static_assert(offsetof(AutoCommutationData, encoderPolarity) == 64);
static_assert(offsetof(AutoCommutationData, countsPerCycle) == 68);
static_assert(offsetof(AutoCommutationData, hallStateMask) == 72);
static_assert(offsetof(AutoCommutationData, positiveHallEdgeSync) == 76);
static_assert(offsetof(AutoCommutationData, negativeHallEdgeSync) == 80);
static_assert(offsetof(AutoCommutationData, reserved84) == 84);
static_assert(offsetof(AutoCommutationData, hallEdgeSyncSpread) == 88);
static_assert(offsetof(AutoCommutationData, positiveIndexSync) == 96);
static_assert(offsetof(AutoCommutationData, negativeIndexSync) == 100);
static_assert(offsetof(AutoCommutationData, indexSpread) == 104);
static_assert(offsetof(AutoCommutationData, hallSequence) == 112);
static_assert(offsetof(AutoCommutationData, lineFitTolerance) == 136);
static_assert(offsetof(AutoCommutationData, indexTolerance) == 144);
static_assert(offsetof(AutoCommutationData, hallAngleTolerance) == 152);
static_assert(offsetof(AutoCommutationData, hallSpacingTolerance) == 160);
static_assert(offsetof(AutoCommutationData, positiveIndexCount) == 168);
static_assert(offsetof(AutoCommutationData, negativeIndexCount) == 172);
static_assert(offsetof(AutoCommutationData, positiveHallEdgeCount) == 176);
static_assert(offsetof(AutoCommutationData, negativeHallEdgeCount) == 180);
static_assert(offsetof(AutoCommutationData, lineCountTolerance) == 184);
static_assert(offsetof(AutoCommutationData, indexPeriod) == 192);
static_assert(offsetof(AutoCommutationData, positiveSlope) == 200);
static_assert(offsetof(AutoCommutationData, checkFlags) == 204);
static_assert(offsetof(AutoCommutationData, checkFlags2) == 208);
static_assert(offsetof(AutoCommutationData, reserved212) == 212);

// Check bits of `checkFlags`. A set bit means passed or not evaluated.
namespace check {
inline constexpr std::int32_t kEdgeSyncComputed = 1 << 0;  // at least 6 counts per electrical cycle
inline constexpr std::int32_t kLineFit = 1 << 1;           // both sweeps fit their line
inline constexpr std::int32_t kIndexCaptures = 1 << 2;     // two or more captures in a sweep
inline constexpr std::int32_t kForwardIndex = 1 << 3;      // forward index positions usable
inline constexpr std::int32_t kReverseIndex = 1 << 4;      // reverse index positions usable
}  // namespace check

// Check bits of `checkFlags2`.
namespace check2 {
inline constexpr std::int32_t kHallSequenceFound = 1 << 0;
inline constexpr std::int32_t kTwelveTransitions = 1 << 1;
inline constexpr std::int32_t kSingleSignalTransitions = 1 << 2;
inline constexpr std::int32_t kHallAngleScatter = 1 << 4;
inline constexpr std::int32_t kHallSpacing = 1 << 5;
}  // namespace check2

// The record as the results view starts a run with it: tolerances 10, 10,
// 15 and 10 degrees (or percent), line count tolerance 5, a positive slope
// and every check bit set; everything else 0.
AutoCommutationData AutoCommutationViewDefaults();

using AutoCommutationBytes = std::array<std::uint8_t, kAutoCommutationDataSize>;
AutoCommutationBytes ToBytes(const AutoCommutationData& record);
AutoCommutationData FromBytes(const AutoCommutationBytes& bytes);

// Hands the record to the server as a byte array of 216 bytes, which the
// server copies. A failed HRESULT raises _com_error.
void SendAutoCommutationData(IPellix* pellix, const AutoCommutationData& record);
// The server's copy of the record. A failed HRESULT raises _com_error; an
// answer that is not a byte array of exactly 216 bytes raises it with
// E_UNEXPECTED.
AutoCommutationData FetchAutoCommutationData(IPellix* pellix);

}  // namespace qvx_motor
