#pragma once

// The analysis of an auto-commutation trace: pure functions over the values
// the server delivers for the captured samples (electrical angle in degrees,
// hall state, encoder count and synchronisation capture; 4 values a sample,
// or 3 without the hall state). They make no server call: the worker fetches
// the trace and hands it over.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/motor/AutoCommDebugLog.h"
#include "app/motor/AutoCommutationData.h"

namespace qvx_motor {

// Statistics of one ordered hall transition. Angles are electrical degrees
// of the commanded angle, counts encoder counts.
struct HallTransitionStats {
    double sumAngles = 0.0;
    double sumSquaredAngles = 0.0;
    double sumCounts = 0.0;
    double sumSquaredCounts = 0.0;
    double sumProducts = 0.0;  // sum of count * angle
    double observations = 0.0;
    double angleMean = 0.0;
    double angleSpread = 0.0;
    double measuredMean = 0.0;
    double measuredSpread = 0.0;
    std::vector<double> counts;  // the transition counts, in order of occurrence

    void Add(double angle, double count);
};

// The plain record, and the shifted one whose angles are moved by 90 degrees
// so that transitions near the 0/360 wrap average without breaking.
struct HallTransitionEntry {
    HallTransitionStats plain;
    HallTransitionStats shifted;
};

// Addressed by from * 8 + to.
using HallTransitionTable = std::array<HallTransitionEntry, 64>;

struct HallTransition {
    int from = 0;
    int to = 0;
};

inline constexpr int kNoNeighbour = 10;
// Two neighbour slots per hall state; kNoNeighbour marks an empty slot.
using HallNeighbourTable = std::array<std::array<int, 2>, 8>;
HallNeighbourTable EmptyNeighbourTable();
// The working hall sequence: the cycle, closed by repeating its start.
using HallSequence = std::array<int, 8>;

enum class TraceLayout {
    Full,   // angle, hall state, count, capture
    Short,  // angle, count, capture
};
std::size_t ValuesPerSample(TraceLayout layout);

// Answers true when the run is to stop; an empty test never stops.
using StopTest = std::function<bool()>;

// Walks the trace, separates the forward from the reverse sweep, fits a
// line count = slope * unwrapped angle + offset to each and to both, and
// gathers the hall transitions and the index captures. `poles` is the
// motor's pole count. Writes `positiveSlope`, `checkFlags` bit 1 and
// `checkFlags2` bit 2 of the record. A fit over fewer than two distinct
// angles gives slope 0 and offset 0 and clears bit 1; a trace with a value
// that is not finite, or a pole count of 0, is not walked (no points).
int ParseTraceAndFitSweeps(std::span<const double> values, TraceLayout layout, std::uint32_t poles, double& slope,
                           double& offset, HallTransitionTable& transitions, std::vector<double>& forwardIndex,
                           std::vector<double>& reverseIndex, AutoCommutationData& record, const StopTest& stop = {},
                           AutoCommDebugLog* log = nullptr);

// The hall sequence, the angle of every hall state and the hall checks,
// from the transition statistics (which it completes with their means and
// spreads). `slope` s and `offset` o turn counts into angles.
void AnalyzeHallTransitions(HallNeighbourTable& neighbours, std::vector<HallTransition>& transitionList,
                            HallSequence& sequence, HallTransitionTable& transitions, double slope, double offset,
                            AutoCommutationData& record, AutoCommDebugLog* log = nullptr);

// Where the rising edge of hall signal 1 lies, in counts, in both
// directions, and how far its observations scatter. Only for |s| * 360 > 6.
int AnalyzeHallEdgeSync(const HallTransitionTable& transitions, const HallSequence& sequence,
                        AutoCommutationData& record, double slope, double offset, AutoCommDebugLog* log = nullptr);

// Where the index pulse lies within the electrical cycle in each direction,
// the scatter of the captures, and the mean distance between index
// positions. With a cycle of 0 counts nothing is located.
int AnalyzeIndexCaptures(const std::vector<double>& forwardIndex, const std::vector<double>& reverseIndex,
                         AutoCommutationData& record, double slope, double offset, AutoCommDebugLog* log = nullptr);

// The index positions: the averages of runs of captures each at most
// `threshold` counts from the one before.
std::vector<double> ClusterIndexCaptures(const std::vector<double>& captures, double threshold);
// The mean spacing of the index positions of the directions taken: a
// direction with exactly one position is left out, one without any enters
// with spacing 0; 0 when none is taken.
double IndexPeriod(const std::vector<double>& forwardPositions, const std::vector<double>& reversePositions);

struct AutoCommAnalysisResult {
    double slope = 0.0;   // counts per electrical degree
    double offset = 0.0;  // counts at unwrapped angle 0
};

// The whole analysis of a captured trace into the record, in the run's
// order: the parse and fits, the index captures, the hall transitions, the
// hall edge synchronisation when the encoder gives more than 6 counts per
// electrical cycle (otherwise bit 0 of `checkFlags` is cleared), then
// `encoderPolarity` and `countsPerCycle`.
AutoCommAnalysisResult AnalyzeAutoCommutationTrace(std::span<const double> values, TraceLayout layout,
                                                   std::uint32_t poles, AutoCommutationData& record,
                                                   const StopTest& stop = {}, AutoCommDebugLog* log = nullptr);

}  // namespace qvx_motor
