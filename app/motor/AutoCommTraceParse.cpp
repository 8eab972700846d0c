/*
 * Turns a recorded trace into straight lines of count against angle, and gathers the hall changes
 * and index counts met on the way. ParseTraceAndFitSweeps walks the samples once, sorting them by
 * position into a forward sweep, a gap around the reversal and a reverse sweep, and unwraps the
 * angles so that they run on past 360 degrees. Each sweep is summed in LineSums while it is read,
 * then fitted alone and together with the other. The spread around each sweep's own line decides
 * whether the fit check in the record survives.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "app/motor/AutoCommAnalysis.h"
#include "app/motor/AutoCommNumbers.h"
#include "app/motor/DebugLine.h"

namespace qvx_motor {

using detail::DebugLine;
using detail::TruncateTo;

// Keeps running sums, so a later step can compute means and spreads without the angles; the single
// counts are kept as well.
void HallTransitionStats::Add(double angle, double count)
{
    sumAngles += angle;
    sumSquaredAngles += angle * angle;
    sumCounts += count;
    sumSquaredCounts += count * count;
    sumProducts += count * angle;
    observations += 1.0;
    counts.push_back(count);
}

HallNeighbourTable EmptyNeighbourTable()
{
    HallNeighbourTable table;
    for (auto& slots : table)
        slots = {kNoNeighbour, kNoNeighbour};
    return table;
}

std::size_t ValuesPerSample(TraceLayout layout)
{
    return layout == TraceLayout::Full ? 4 : 3;
}

namespace {

// The angle here does not restart at 360, so a sweep of several turns forms one line.
struct SweepPoint {
    std::int64_t count;
    double unwrapped;
};

// The sums of a least-squares line count = slope * angle + offset, with the
// range of the angles, so that a fit over one angle is told apart.
struct LineSums {
    double n = 0.0;
    double x = 0.0;
    double xx = 0.0;
    double y = 0.0;
    double xy = 0.0;
    // Starting from opposite infinities makes an empty set fail the distinct-angle test in Fit,
    // and lets it be merged without changing the other's range.
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();

    void Add(double angle, double count)
    {
        n += 1.0;
        x += angle;
        xx += angle * angle;
        y += count;
        xy += angle * count;
        lowest = std::fmin(lowest, angle);
        highest = std::fmax(highest, angle);
    }
    LineSums& operator+=(const LineSums& other)
    {
        n += other.n;
        x += other.x;
        xx += other.xx;
        y += other.y;
        xy += other.xy;
        lowest = std::fmin(lowest, other.lowest);
        highest = std::fmax(highest, other.highest);
        return *this;
    }
};

struct LineFit {
    double slope = 0.0;
    double offset = 0.0;
    bool valid = false;
};

// Fewer than two distinct angles (or sums that overflowed) give no line:
// slope 0 and offset 0, not taken as valid.
LineFit Fit(const LineSums& s)
{
    LineFit fit;
    if (!(s.highest > s.lowest))
        return fit;
    // For the points (0, 10) and (10, 30): n 2, x 10, xx 100, y 40, xy 300, so the denominator is
    // 100, the slope 2 and the offset 10.
    const double denominator = s.n * s.xx - s.x * s.x;
    const double slope = (s.n * s.xy - s.x * s.y) / denominator;
    const double offset = (s.xx * s.y - s.xy * s.x) / denominator;
    if (denominator == 0.0 || !std::isfinite(slope) || !std::isfinite(offset))
        return fit;
    fit.slope = slope;
    fit.offset = offset;
    fit.valid = true;
    return fit;
}

// How far the points' counts per degree depart from the line; 0 without
// points, and infinite where a point makes it undefined (an angle of 0).
double Deviation(const std::vector<SweepPoint>& points, const LineFit& fit)
{
    if (points.empty())
        return 0.0;
    double sum = 0.0;
    for (const SweepPoint& p : points) {
        // Each point is compared as a slope seen from the offset, so the result is in counts per
        // degree. With offset 10 and slope 2, a count of 215 at 100 degrees departs by 0.05.
        const double d = (static_cast<double>(p.count) - fit.offset) / p.unwrapped - fit.slope;
        sum += d * d;
    }
    const double deviation = std::sqrt(std::fabs(sum / static_cast<double>(points.size())));
    // A NaN would compare false against the limit and let the fit check pass; infinity makes it
    // fail.
    return std::isnan(deviation) ? std::numeric_limits<double>::infinity() : deviation;
}

struct Sample {
    double angle;
    std::int64_t hall;
    std::int64_t count;
    std::uint32_t capture;
};

bool AllFinite(std::span<const double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

}  // namespace

// Always returns 0: the outcome lies in the record's flags, which are only cleared here, so the
// caller must set them first. Transitions and index counts are added to what the containers hold,
// while slope and offset are overwritten. A stop ends the reading early and the points gathered so
// far are still fitted.
int ParseTraceAndFitSweeps(std::span<const double> values, TraceLayout layout, std::uint32_t poles, double& slope,
                           double& offset, HallTransitionTable& transitions, std::vector<double>& forwardIndex,
                           std::vector<double>& reverseIndex, AutoCommutationData& record, const StopTest& stop,
                           AutoCommDebugLog* log)
{
    const bool full = layout == TraceLayout::Full;
    const std::size_t width = ValuesPerSample(layout);
    // Only whole samples, and nothing of a trace that holds a value that is
    // not a number or a pole count of 0: such a trace gives no points.
    std::size_t available = values.size() / width * width;
    // With nothing available the loops do not run, so slope and offset end as 0 and the line fit
    // flag is cleared.
    if (poles == 0 || !AllFinite(values.first(available)))
        available = 0;
    const std::span<const double> trace = values.first(available);

    // The bounds count samples, and 64 bits keep them from wrapping at large pole counts. For 4
    // poles the forward part ends at index 1800, at most 1530 points are kept per sweep, and the
    // search for the reversal starts after index 1830.
    const std::uint64_t n = poles;
    const std::uint64_t forwardEnd = (n + 1) * 360;  // F
    const std::uint64_t budget = n * 360 + 90;       // B
    const std::uint64_t reverseStart = forwardEnd + 30;
    // The main loop leaves the tail unread: the last two samples of a full trace, the last three
    // of a short one.
    const std::size_t minimumLeft = full ? 12 : 10;

    auto stopped = [&] { return stop && stop(); };
    std::size_t at = 0;  // values consumed
    // Reads one sample and moves on; callers must first make sure that a whole sample is left. The
    // short layout has no hall value, so hall stays 0 and no transition can arise.
    auto take = [&] {
        Sample s;
        const double* v = trace.data() + at;
        s.angle = v[0];
        s.hall = full ? TruncateTo<std::int64_t>(v[1]) : 0;
        s.count = TruncateTo<std::int64_t>(v[full ? 2 : 1]);
        // The capture is only compared for a change: its low 32 bits.
        s.capture = static_cast<std::uint32_t>(TruncateTo<std::int64_t>(v[full ? 3 : 2]));
        at += width;
        return s;
    };

    // Skip the start, where the motor may still settle.
    std::uint64_t index = 0;
    if (!trace.empty()) {
        const double limit = trace[0] + 60.0;
        while (at < trace.size() && !stopped()) {
            const Sample s = take();
            // Skipped samples still count, because the sweep bounds are positions in the
            // recording. With a first angle of 5, the first sample at 65 degrees or more ends the
            // skip and is used up too.
            ++index;
            if (!(s.angle < limit))
                break;
        }
    }

    std::vector<SweepPoint> forward;
    std::vector<SweepPoint> reverse;
    // Bounded by the trace's own length, so a large pole count does not reserve memory for points
    // that cannot come.
    forward.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(budget, trace.size() / width)));
    LineSums forwardSums;
    LineSums reverseSums;

    double previousAngle = 0.0;
    // Holds the state before the next transition, and so changes only at a transition or a
    // restart, while the angle, count and capture follow the samples.
    std::int64_t previousHall = 0;
    std::int64_t previousCount = 0;
    std::uint32_t previousCapture = 0;
    double turns = 0.0;
    double previousUnwrapped = 0.0;
    // The motor turns on between the last forward point and the reversal
    // (often more than a cycle): the turn count follows it over those
    // samples, each taken on the branch nearest the one before, so that the
    // reverse sweep continues from where the rotor is rather than from
    // where the forward points ended.
    double followedTurns = 0.0;
    double followed = 0.0;
    auto follow = [&](double angle) {
        // From 350 to 10 degrees the step is -340, so a turn is added and the followed angle
        // becomes 370.
        const double step = followedTurns + angle - followed;
        if (step > 180.0)
            followedTurns -= 360.0;
        else if (step < -180.0)
            followedTurns += 360.0;
        followed = followedTurns + angle;
    };
    bool first = true;
    bool reversed = false;

    auto traceLine = [&](const Sample& s) {
        DebugLine(log) << s.angle << " " << s.hall << " " << s.count << " " << s.capture;
    };
    auto midCount = [&](std::int64_t count) {
        // An event between two samples is placed halfway: counts 1000 and 1010 give 1005. It must
        // run before previousCount is updated at the end of the loop.
        return (static_cast<double>(previousCount) + static_cast<double>(count)) * 0.5;
    };

    while (trace.size() - at >= minimumLeft && !stopped()) {
        const Sample s = take();
        // The first sample only sets the reference, so it cannot count as a hall or index change
        // against the initial zeros.
        if (first) {
            previousHall = s.hall;
            previousCapture = s.capture;
            first = false;
        }
        bool transition = false;
        if (index < forwardEnd) {
            if (forward.size() < budget) {
                // The forward angle may only rise, so a fall of whatever size is read as a wrap:
                // 359 followed by 2 becomes 362.
                if (turns + s.angle < previousUnwrapped)
                    turns += 360.0;
                const double unwrapped = turns + s.angle;
                previousUnwrapped = unwrapped;
                // Keeps the follower in step with the kept points, so it can take over at the
                // sample where they end.
                followedTurns = turns;
                followed = unwrapped;
                forward.push_back({s.count, unwrapped});
                forwardSums.Add(unwrapped, static_cast<double>(s.count));
                transition = s.hall != previousHall;
                traceLine(s);
                if (s.capture != previousCapture)
                    forwardIndex.push_back(midCount(s.count));
            } else {
                follow(s.angle);
            }
        } else if (index <= reverseStart) {
            follow(s.angle);
        } else {
            if (!reversed) {
                follow(s.angle);
                if (s.angle > previousAngle) {
                    previousAngle = s.angle;
                    continue;
                }
                // A fall above 300 degrees may be the forward ramp wrapping.
                if (s.angle > 300.0) {
                    previousAngle = s.angle;
                    previousHall = s.hall;
                    previousCapture = s.capture;
                    previousCount = s.count;
                    continue;
                }
                reversed = true;
                DebugLine{log};
                DebugLine(log) << "******** direction change **********";
                DebugLine{log};
                // The reverse sweep starts with this sample as its own predecessor; otherwise
                // changes that happened during the gap would be recorded as a transition or an
                // index at a false position.
                previousAngle = s.angle;
                previousHall = s.hall;
                previousCapture = s.capture;
                previousCount = s.count;
                turns = followedTurns;
                previousUnwrapped = turns + s.angle;
            }
            if (reverse.size() < budget) {
                // The mirror of the forward rule: from 361, an angle of 358 would give 718, so a
                // turn is taken off and the point lies at 358.
                if (turns + s.angle > previousUnwrapped)
                    turns -= 360.0;
                const double unwrapped = turns + s.angle;
                previousUnwrapped = unwrapped;
                reverse.push_back({s.count, unwrapped});
                reverseSums.Add(unwrapped, static_cast<double>(s.count));
                transition = s.hall != previousHall;
                traceLine(s);
                if (s.capture != previousCapture)
                    reverseIndex.push_back(midCount(s.count));
            }
        }
        if (transition) {
            // Angles on both sides of 0 need a turn added before halving: 358 and 4 give 361,
            // taken back to 1, where the plain mean would be 181.
            const double angle = std::fabs(previousAngle - s.angle) > 180.0
                                     ? std::fmod((previousAngle + s.angle + 360.0) / 2.0, 360.0)
                                     : (previousAngle + s.angle) / 2.0;
            const double count = midCount(s.count);
            const int from = static_cast<int>(previousHall & 7);
            const int to = static_cast<int>(s.hall & 7);
            // The low three bits before and after select the entry: 5 to 4 is entry 44.
            HallTransitionEntry& entry = transitions[static_cast<std::size_t>(from * 8 + to)];
            entry.plain.Add(angle, count);
            // The same transition is also kept 90 degrees further on. Angles of 359 and 1 average
            // to 180 in the plain sums, but become 89 and 91 here and average to 90.
            entry.shifted.Add(std::fmod(angle + 90.0, 360.0), count);
            const int changed = from ^ to;
            // Exactly one signal may change: 5 to 4 differs by 1 and passes, 5 to 2 differs by 7
            // and clears the flag. A change only above the low three bits gives 0 and clears it
            // too.
            if (changed != 1 && changed != 2 && changed != 4)
                record.checkFlags2 &= ~check2::kSingleSignalTransitions;
            previousHall = s.hall;
        }
        previousAngle = s.angle;
        previousCapture = s.capture;
        previousCount = s.count;
        ++index;
    }

    if (log != nullptr)
        log->SetPrecision(8);

    const LineFit forwardFit = Fit(forwardSums);
    const double forwardDeviation = Deviation(forward, forwardFit);
    DebugLine(log) << "positive slope = " << forwardFit.slope << " deviation = " << forwardDeviation
                   << "  positive offset = " << forwardFit.offset;

    const LineFit reverseFit = Fit(reverseSums);
    const double reverseDeviation = Deviation(reverse, reverseFit);
    DebugLine(log) << "negative slope = " << reverseFit.slope << " deviation = " << reverseDeviation
                   << "  negative offset = " << reverseFit.offset;

    LineSums both = forwardSums;
    // Adding the sums gives the same line as fitting the points of both sweeps together, without a
    // second pass.
    both += reverseSums;
    const LineFit combined = Fit(both);
    // The tolerance is a percentage of the combined slope: 10 with a slope of -20 allows 2 counts
    // per degree. Each sweep's deviation from its own line is held against it.
    const double limit = std::fabs(record.lineFitTolerance * combined.slope / 100.0);
    if (!forwardFit.valid || !reverseFit.valid || !combined.valid || limit < forwardDeviation ||
        limit < reverseDeviation)
        record.checkFlags &= ~check::kLineFit;

    slope = combined.slope;
    // Only the low byte is cleared, and only for a falling line; a rising or zero slope leaves the
    // caller's value as it was.
    if (slope < 0.0)
        record.positiveSlope &= ~0xFF;
    offset = combined.offset;
    return 0;
}

}  // namespace qvx_motor
