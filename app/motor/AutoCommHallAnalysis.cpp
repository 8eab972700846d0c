/*
 * Turns the statistics gathered per hall transition into a hall table: the order of the states and
 * a commutation angle for each. AnalyzeHallTransitions must run first, since it completes the
 * means and spreads and closes the sequence into a ring; AnalyzeHallEdgeSync reads both to place
 * the edges of hall signal 1 in encoder counts. Each statistic exists plain and shifted by a
 * quarter cycle, so that observations straddling the wrap lie together in one of the two. Failed
 * checks clear bits of checkFlags2. The slope is in counts per degree.
 */
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/motor/AutoCommAnalysis.h"
#include "app/motor/AutoCommNumbers.h"
#include "app/motor/DebugLine.h"

namespace qvx_motor {

using detail::DebugLine;
using detail::TruncateTo;

namespace {

// One electrical cycle in counts, when the slope gives one.
bool HasCycle(double slope)
{
    // A zero, infinite or NaN slope would make the remainders and divisions below meaningless.
    const double cycle = 360.0 * slope;
    return cycle != 0.0 && std::isfinite(cycle);
}

// Needs at least one observation, which the caller checks. Rounding can push the variance slightly
// below zero, hence the absolute value before the root.
void CompleteAngles(HallTransitionStats& r)
{
    r.angleMean = r.sumAngles / r.observations;
    r.angleSpread = std::sqrt(std::fabs(r.sumSquaredAngles / r.observations - r.angleMean * r.angleMean));
}

// The mean and spread of the counts turned into angles; `shift` (in
// counts) moves them by a quarter cycle for the shifted record.
void CompleteMeasured(HallTransitionStats& r, const std::vector<double>& counts, double slope, double offset,
                      double shift)
{
    if (counts.empty() || !HasCycle(slope)) {
        r.measuredMean = 0.0;
        r.measuredSpread = 0.0;
        return;
    }
    // With slope 10, offset 100 and no shift, count 1000 lies 900 counts into the cycle, which is
    // 90 degrees. fmod keeps the sign of its first argument, so a negative difference stays
    // negative.
    const double cycle = 360.0 * slope;
    double sum = 0.0;
    double squares = 0.0;
    for (double c : counts) {
        const double d = std::fmod(c - offset + shift, cycle);
        sum += d;
        squares += d * d;
    }
    const double k = static_cast<double>(counts.size());
    const double mean = sum / k;
    r.measuredMean = mean / slope;
    r.measuredSpread = std::sqrt(std::fabs(squares / k - mean * mean)) / std::fabs(slope);
}

// The angle that stands for a transition: the plain mean, or the shifted
// mean moved back when the shifted record scatters strictly less.
double Representative(const HallTransitionEntry& e, bool measured)
{
    // Plain observations at 359 and 1 degrees average 180 with spread 179; shifted to 89 and 91
    // they average 90 with spread 1. The shifted mean wins, and adding 270 brings it to 360,
    // wrapped to 0.
    const double plainMean = measured ? e.plain.measuredMean : e.plain.angleMean;
    const double plainSpread = measured ? e.plain.measuredSpread : e.plain.angleSpread;
    const double shiftedMean = measured ? e.shifted.measuredMean : e.shifted.angleMean;
    const double shiftedSpread = measured ? e.shifted.measuredSpread : e.shifted.angleSpread;
    return shiftedSpread < plainSpread ? std::fmod(shiftedMean + 270.0, 360.0) : plainMean;
}

// The masks keep the index within 0 to 63 whatever the sequence holds; 4 to 5 is entry 37.
const HallTransitionEntry& EntryOf(const HallTransitionTable& table, int from, int to)
{
    return table[static_cast<std::size_t>((from & 7) * 8 + (to & 7))];
}

}  // namespace

void AnalyzeHallTransitions(HallNeighbourTable& neighbours, std::vector<HallTransition>& transitionList,
                            HallSequence& sequence, HallTransitionTable& transitions, double slope, double offset,
                            AutoCommutationData& record, AutoCommDebugLog* log)
{
    const double tolerance = record.hallAngleTolerance;
    bool measuredScatter = false;
    for (int from = 0; from < 8; ++from) {
        for (int to = 0; to < 8; ++to) {
            HallTransitionEntry& e = transitions[static_cast<std::size_t>(from * 8 + to)];
            if (!(e.plain.observations > 0.0))
                continue;
            CompleteAngles(e.plain);
            CompleteAngles(e.shifted);
            CompleteMeasured(e.plain, e.plain.counts, slope, offset, 0.0);
            CompleteMeasured(e.shifted, e.plain.counts, slope, offset, 90.0 * slope);
            transitionList.push_back({from, to});
            DebugLine(log) << from << "->" << to << " = " << e.plain.angleMean << " deviation = " << e.plain.angleSpread
                           << " Shifted = " << e.shifted.angleMean << " deviation = " << e.shifted.angleSpread
                           << " Measured = " << e.plain.measuredMean << " deviation = " << e.plain.measuredSpread
                           << " Shifted Measured = " << e.shifted.measuredMean
                           << " deviation = " << e.shifted.measuredSpread;
            // Only scatter in both records counts, because a transition near the wrap has a large
            // plain spread even when its observations lie close together.
            if (e.plain.angleSpread > tolerance && e.shifted.angleSpread > tolerance)
                record.checkFlags2 &= ~check2::kHallAngleScatter;
            if (e.plain.measuredSpread > tolerance && e.shifted.measuredSpread > tolerance)
                measuredScatter = true;
        }
    }
    if (transitionList.size() != 12)
        record.checkFlags2 &= ~check2::kTwelveTransitions;

    // Neighbours: the list runs "from"-major with the lower "to" first, so
    // each state's two transitions fill its two slots.
    int pairs = 0;
    for (std::size_t i = 0; pairs < 6 && i < transitionList.size(); i += 2) {
        neighbours[static_cast<std::size_t>(transitionList[i].from)][0] = transitionList[i].to;
        // An odd last entry has filled its first slot but does not count as a pair.
        if (i + 1 >= transitionList.size())
            break;
        neighbours[static_cast<std::size_t>(transitionList[i + 1].from)][1] = transitionList[i + 1].to;
        ++pairs;
    }

    auto filled = [&](int state) {
        const auto& slots = neighbours[static_cast<std::size_t>(state)];
        return slots[0] != kNoNeighbour || slots[1] != kNoNeighbour;
    };
    int start = 0;
    for (int state = 0; state < 8; ++state) {
        if (filled(state)) {
            start = state;
            break;
        }
    }
    record.checkFlags2 &= ~check2::kHallSequenceFound;

    std::size_t length = 0;
    int previous = 0;
    int current = start;
    // Each step goes to the neighbour it did not come from. With neighbours 1 (3, 5), 3 (1, 2), 2
    // (3, 6), 6 (2, 4), 4 (5, 6) and 5 (1, 4) it stores 1, 3, 2, 6, 4, 5 and stops on meeting the
    // start again. Seven steps bound a walk that does not return there.
    for (int step = 0; step < 7; ++step) {
        const auto& slots = neighbours[static_cast<std::size_t>(current)];
        if (filled(current)) {
            sequence[length++] = current;
            record.checkFlags2 |= check2::kHallSequenceFound;
        }
        const int next = slots[0] == previous ? slots[1] : slots[0];
        if (next == kNoNeighbour || next == start)
            break;
        previous = current;
        current = next & 7;
    }

    // Copied before the ring is closed, so the record keeps the states as walked.
    for (std::size_t i = 0; i < 6; ++i)
        record.hallSequence[i] = sequence[i];
    // The angle loop reads the states before and after the current one. With six pairs it reaches
    // entry 7, so the first two states are repeated.
    if (pairs == 6) {
        sequence[6] = sequence[0];
        sequence[7] = sequence[1];
    } else if (pairs == 4) {
        sequence[4] = sequence[0];
    } else {
        sequence[static_cast<std::size_t>(pairs + 1)] = sequence[0];
    }

    // Angles from the counts need a cycle of at least 6 counts and no scattered transition; a
    // slope of 0.01 gives 3.6 counts, so the observed angles are used.
    const bool measured = std::fabs(slope) * 360.0 >= 6.0 && !measuredScatter;
    double working[8] = {};
    std::int32_t mask = 0;
    for (int u = 1; u <= pairs; ++u) {
        const int cur = sequence[static_cast<std::size_t>(u)] & 7;
        const int prev = sequence[static_cast<std::size_t>(u - 1)];
        const int next = sequence[static_cast<std::size_t>(u + 1)];
        double a = Representative(EntryOf(transitions, prev, cur), measured);
        const double b = Representative(EntryOf(transitions, cur, prev), measured);
        double c = Representative(EntryOf(transitions, next, cur), measured);
        const double d = Representative(EntryOf(transitions, cur, next), measured);
        // Angles more than 180 apart lie on either side of the wrap, so one is raised by a turn
        // before averaging: 350 and 10 become 710 and 10, whose mean 360 wraps to 0. The other
        // boundary and the centre follow the same rule.
        if (std::fabs(a - b) > 180.0)
            a += 360.0;
        double e1 = std::fmod((a + b) / 2.0, 360.0);
        if (std::fabs(c - d) > 180.0)
            c += 360.0;
        const double e2 = std::fmod((c + d) / 2.0, 360.0);
        if (std::fabs(e1 - e2) > 180.0)
            e1 += 360.0;
        const double centre = std::fmod((e1 + e2) / 2.0, 360.0);
        // The stored angle lies 90 degrees past the middle of the state: boundaries at 30 and 90
        // give 60, stored as 150.
        working[cur] = std::fmod(centre + 90.0, 360.0);
        DebugLine(log) << cur << " - " << working[cur];
        record.hallStateAngle[cur] = working[cur];
        // Adding equals setting the bit while each state occurs once; states 1 to 6 give 126.
        mask += 1 << cur;
    }
    DebugLine(log) << mask;
    record.hallStateMask = mask;

    for (std::size_t i = 0; i < 7; ++i) {
        // The shorter way round counts: 350 and 50 differ by 300, which folds to 60.
        double d = std::fabs(working[sequence[i] & 7] - working[sequence[i + 1] & 7]);
        if (d > 180.0)
            d = 360.0 - d;
        if (std::fabs(d - 60.0) > record.hallSpacingTolerance)
            record.checkFlags2 &= ~check2::kHallSpacing;
    }
}

namespace {

// The edge's angle from the counts: the plain measured mean, or the shifted
// one moved back when it scatters no more.
const HallTransitionStats& EdgeRecord(const HallTransitionEntry& e)
{
    return e.shifted.measuredSpread <= e.plain.measuredSpread ? e.shifted : e.plain;
}

// Must choose as EdgeRecord does, so that angle and observations belong together. A tie goes to
// the shifted record, unlike in Representative.
double EdgeAngle(const HallTransitionEntry& e)
{
    return e.shifted.measuredSpread <= e.plain.measuredSpread ? std::fmod(e.shifted.measuredMean + 270.0, 360.0)
                                                              : e.plain.measuredMean;
}

// The largest departure of the edge's observations from where the edge is
// expected, in counts. `absoluteWrap` takes the absolute value of the
// wrapped term before the remainder (the reverse edge's form).
int EdgeScatter(const HallTransitionStats& r, double expected, double slope, double offset, bool absoluteWrap)
{
    const double cycle = 360.0 * slope;
    double largest = 0.0;
    for (double c : r.counts) {
        const double d = std::fmod(c - offset, cycle);
        double e = d - expected;
        // Beyond half a cycle the departure is a short one across the wrap. With slope 10,
        // position 10 and expected 3590, it becomes 3590 - 3600 - 10 = -20, so 20 counts.
        if (std::fabs(e) > std::fabs(slope) * 180.0) {
            double wrapped =
                e > 0.0 ? cycle + std::fabs(expected) - std::fabs(d) : std::fabs(expected) - cycle - std::fabs(d);
            if (absoluteWrap)
                wrapped = std::fabs(wrapped);
            e = std::fmod(wrapped, cycle);
        }
        largest = std::fmax(largest, std::fabs(e));
    }
    return TruncateTo<int>(largest);
}

}  // namespace

int AnalyzeHallEdgeSync(const HallTransitionTable& transitions, const HallSequence& sequence,
                        AutoCommutationData& record, double slope, double offset, AutoCommDebugLog* log)
{
    // Without a cycle nothing can be located; the worker does not call this then.
    const bool located = HasCycle(slope);

    // The rising edge of hall signal 1 met with the angle rising, then with it falling.
    const HallTransitionEntry* forward = nullptr;
    // Hall signal 1 is bit 0 of the state. For the ring 1, 3, 2, 6, 4, 5, 1, 3 this finds 4 to 5,
    // and the search from the end finds 2 to 3.
    for (std::size_t i = 0; located && forward == nullptr && i < 7; ++i)
        if ((sequence[i] & 1) == 0 && (sequence[i + 1] & 1) != 0)
            forward = &EntryOf(transitions, sequence[i], sequence[i + 1]);
    const HallTransitionEntry* reverse = nullptr;
    for (std::size_t i = 7; located && reverse == nullptr && i >= 1; --i)
        if ((sequence[i] & 1) == 0 && (sequence[i - 1] & 1) != 0)
            reverse = &EntryOf(transitions, sequence[i], sequence[i - 1]);

    // Takes the same 90-degree offset as the state angles: an edge at 300 degrees with slope 10
    // becomes 30 degrees, 300 counts.
    auto sync = [&](const HallTransitionEntry& e) {
        return TruncateTo<std::int32_t>(std::fabs(std::fmod(EdgeAngle(e) + 90.0, 360.0) * slope));
    };
    // An edge that is not found leaves position 0, while its count field keeps its earlier value.
    record.negativeHallEdgeSync = 0;
    if (forward != nullptr) {
        record.negativeHallEdgeSync = sync(*forward);
        record.negativeHallEdgeCount = TruncateTo<std::int32_t>(forward->plain.observations);
        DebugLine(log) << "negative hall edge sync = " << record.negativeHallEdgeSync;
    }
    record.positiveHallEdgeSync = 0;
    if (reverse != nullptr) {
        record.positiveHallEdgeSync = sync(*reverse);
        record.positiveHallEdgeCount = TruncateTo<std::int32_t>(reverse->plain.observations);
        DebugLine(log) << "positive hall edge sync = " << record.positiveHallEdgeSync;
    }

    const int forwardScatter =
        forward != nullptr ? EdgeScatter(EdgeRecord(*forward), EdgeAngle(*forward) * slope, slope, offset, false) : 0;
    if (forward != nullptr)
        DebugLine(log) << "negative hall edge sync hist = " << forwardScatter;
    record.hallEdgeSyncSpread = std::fabs(static_cast<double>(forwardScatter));

    const int reverseScatter =
        reverse != nullptr ? EdgeScatter(EdgeRecord(*reverse), EdgeAngle(*reverse) * slope, slope, offset, true) : 0;
    if (reverse != nullptr)
        DebugLine(log) << "positive hall edge sync hist = " << reverseScatter;
    record.hallEdgeSyncSpread += static_cast<double>(reverseScatter);
    return 0;
}

}  // namespace qvx_motor
