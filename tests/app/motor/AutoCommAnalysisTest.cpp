// The analysis of an auto-commutation trace on literal sample lists: the
// skip, the unwrapping, the reversal, the transitions, the fits and their
// check, the hall sequence and angles, the edge and index synchronisation,
// and what bad input ends in.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/motor/AutoCommAnalysis.h"

namespace {

using namespace qvx_motor;

// A sample of a trace. The fields are ordered so that a test can write {angle, count} and leave
// hall and capture at 0; this is not the order the trace uses, which Put sets.
struct Pt {
    double angle;
    double count;
    double hall = 0.0;
    double capture = 0.0;
};

// Appends one sample in trace order: angle, hall, count, capture in the full layout, so 4 values.
// The short layout has no hall value and takes 3, so a hall given in `p` is dropped there.
void Put(std::vector<double>& values, const Pt& p, TraceLayout layout)
{
    values.push_back(p.angle);
    if (layout == TraceLayout::Full)
        values.push_back(p.hall);
    values.push_back(p.count);
    values.push_back(p.capture);
}

// With 2 poles the forward window ends at sample 1080 and the reverse
// window starts after sample 1110. The skip is filled so that the forward
// points are the last samples of the forward window; `waiting` follows the
// gap, then the reverse points, then two samples the analysis leaves.
constexpr std::uint32_t kPoles = 2;
// Holds for kPoles only. A trace built by Sweep and analysed with another pole count would not
// have its points where the windows lie.
constexpr std::size_t kForwardEnd = 1080;

// Builds a whole trace around a few literal points, so that just those points reach the fits.
// `forward` may hold at most 1078 points, since the skip needs two samples of its own and
// `skipped` is unsigned.
std::vector<double> Sweep(const std::vector<Pt>& forward, const std::vector<Pt>& reverse,
                          const std::vector<Pt>& waiting = {}, double gapAngle = 359.5,
                          TraceLayout layout = TraceLayout::Full)
{
    std::vector<double> v;
    const std::size_t skipped = kForwardEnd - forward.size();
    Put(v, {0.0, 0.0}, layout);
    // With the sample before and the one after, this makes `skipped` samples. For 4 forward
    // points, 1 + 1074 + 1 = 1076, and the points then fill the window up to 1080. The angle of 10
    // stays below the limit of 0 + 60.
    for (std::size_t i = 2; i < skipped; ++i)
        Put(v, {10.0, 0.0}, layout);
    Put(v, {60.0, 0.0}, layout);  // reaches the limit: skipped too
    for (const Pt& p : forward)
        Put(v, p, layout);
    const Pt last = forward.empty() ? Pt{0.0, 0.0} : forward.back();
    // The 31 samples from 1080 to 1110, counted from 0, lie between the windows. They repeat the
    // last point's hall and capture, so the gap brings no hall transition and no capture of its
    // own. `gapAngle` is the angle the first sample after the gap is compared with, so it decides
    // whether that sample is a fall.
    for (int i = 0; i < 31; ++i)
        Put(v, {gapAngle, last.count, last.hall, last.capture}, layout);
    for (const Pt& p : waiting)
        Put(v, p, layout);
    for (const Pt& p : reverse)
        Put(v, p, layout);
    // Two copies of the last point serve as the samples the walk leaves at the end. Without them
    // the last two reverse points would be lost.
    const Pt tail = reverse.empty() ? last : reverse.back();
    Put(v, tail, layout);
    Put(v, tail, layout);
    return v;
}

// Runs the parse and fit step once, in the constructor, and keeps its outputs and log lines for
// the checks. The record starts from the view's defaults, where the check flags are set; a failed
// check clears its flag.
struct ParseRun {
    AutoCommutationData record = AutoCommutationViewDefaults();
    HallTransitionTable table{};
    std::vector<double> forwardIndex;
    std::vector<double> reverseIndex;
    double slope = 0.0;
    double offset = 0.0;
    std::vector<std::string> lines;

    explicit ParseRun(const std::vector<double>& values, TraceLayout layout = TraceLayout::Full,
                      std::uint32_t poles = kPoles)
    {
        // The log writes into `lines` through `this`, and lives only as long as the constructor.
        // The text is copied, as a string_view need not outlive the call.
        AutoCommDebugLog log([this](std::string_view line) { lines.emplace_back(line); });
        ParseTraceAndFitSweeps(values, layout, poles, slope, offset, table, forwardIndex, reverseIndex, record, {},
                               &log);
    }
    // The trace lines written (angle, state, count, capture), in order.
    std::vector<std::string> TraceLines() const
    {
        // Sorts the lines by their form: the fit lines hold '=', the direction change line holds
        // '*', and blank lines stand around the latter. What is left are the sample lines.
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (!l.empty() && l.find('=') == std::string::npos && l.find('*') == std::string::npos)
                out.push_back(l);
        return out;
    }
    // The numbers of the fit line that begins with `head`.
    std::vector<double> FitLine(const std::string& head) const
    {
        // Returns slope, deviation and offset in this order, whatever their order in the line, or
        // an empty list if no line begins with `head`. Callers therefore assert a size of 3 before
        // they index.
        for (const std::string& l : lines) {
            if (l.rfind(head, 0) != 0)
                continue;
            std::vector<double> numbers;
            // The blank before each key is part of the search, and std::stod stops at the first
            // character after the number, so the rest of the line does no harm.
            for (const char* key : {" slope = ", " deviation = ", " offset = "})
                numbers.push_back(std::stod(l.substr(l.find(key) + std::string(key).size())));
            return numbers;
        }
        return {};
    }
};

TEST(TraceParse, TheSkipLeavesEverythingBelowTheFirstAngleAndSixtyAndTheFirstSampleAtOrAboveIt)
{
    std::vector<double> v;
    // The limit is 10 + 60 = 70. 69.9 is below it, and 70 ends the skip but is itself skipped, so
    // the trace begins at 72. At 74 there are 12 values left, which is just enough; at 76 there
    // are 8.
    for (double a : {10.0, 30.0, 50.0, 69.9, 70.0, 72.0, 74.0, 76.0, 78.0})
        Put(v, {a, a * 10.0}, TraceLayout::Full);
    ParseRun run(v);
    EXPECT_EQ(run.TraceLines(), (std::vector<std::string>{"72 0 720 0", "74 0 740 0"}));

    // Full layout: the last two samples (below 12 values) are not analysed;
    // short layout (3 values a sample): below 10 values, the last three.
    std::vector<double> s;
    // The limit is 70 again. At 76 four samples or 12 values are left, at 78 only 9, so 78, 80 and
    // 82 are not walked.
    for (double a : {10.0, 70.0, 72.0, 74.0, 76.0, 78.0, 80.0, 82.0})
        Put(s, {a, a}, TraceLayout::Short);
    ParseRun brief(s, TraceLayout::Short);
    EXPECT_EQ(brief.TraceLines(), (std::vector<std::string>{"72 0 72 0", "74 0 74 0", "76 0 76 0"}));
}

TEST(TraceParse, ForwardAndReverseAnglesUnwrapIntoOneLine)
{
    // Counts ten times the angle unwrapped as the sweep ran: 350, 355, 362,
    // 367 forward; 365, 361, 358 back. Only right unwrapping fits exactly.
    ParseRun run(Sweep({{350, 3500}, {355, 3550}, {2, 3620}, {7, 3670}}, {{5, 3650}, {1, 3610}, {358, 3580}}, {}, 8.0));
    for (const char* head : {"positive slope", "negative slope"}) {
        const std::vector<double> fit = run.FitLine(head);
        ASSERT_EQ(fit.size(), 3u) << head;
        EXPECT_NEAR(fit[0], 10.0, 1e-6) << head;
        EXPECT_NEAR(fit[1], 0.0, 1e-6) << head;
        EXPECT_NEAR(fit[2], 0.0, 1e-3) << head;
    }
    EXPECT_NEAR(run.slope, 10.0, 1e-9);
    EXPECT_NEAR(run.offset, 0.0, 1e-6);
    EXPECT_TRUE(run.record.checkFlags & check::kLineFit);
    EXPECT_EQ(run.record.positiveSlope, 1);
}

TEST(TraceParse, AFallAboveThreeHundredIsNotTheReversalTheNextFallIs)
{
    // 340 and 320 are falls too, but above 300, so the walk goes on waiting. 290 is the first fall
    // below 300 and is itself the first reverse sample. The counts of 9999 would show in the trace
    // lines if a waiting sample were taken.
    ParseRun run(
        Sweep({{100, 1000}, {102, 1020}}, {{290, 2900}, {280, 2800}}, {{350, 9999}, {340, 9999}, {320, 9999}}, 100.0));
    const std::vector<std::string> lines = run.lines;
    auto at = std::find(lines.begin(), lines.end(), "******** direction change **********");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "******** direction change **********"), 1);
    // Guards the reads up to `at + 3` below.
    ASSERT_GE(lines.end() - at, 4);
    EXPECT_EQ(*(at - 1), "");
    EXPECT_EQ(*(at + 1), "");
    EXPECT_EQ(*(at + 2), "290 0 2900 0");
    EXPECT_EQ(*(at + 3), "280 0 2800 0");
    EXPECT_EQ(run.TraceLines(),
              (std::vector<std::string>{"100 0 1000 0", "102 0 1020 0", "290 0 2900 0", "280 0 2800 0"}));
}

TEST(TraceParse, HallTransitionsAndTheirSignalCheck)
{
    struct Row {
        double fromAngle;
        double toAngle;
        int from;
        int to;
        bool singleSignal;
        double plain;
        double shifted;
    };
    // The states are three-bit numbers. 1 to 3 (001 to 011) changes one signal, 1 to 2 (001 to
    // 010) two and 1 to 6 (001 to 110) all three. In the last row the midpoint of 359 and 1 must
    // be 0, not 180, and its shifted angle 90.
    const Row rows[] = {
        {100, 102, 1, 3, true, 101, 191},
        {100, 102, 1, 2, false, 101, 191},
        {100, 102, 1, 6, false, 101, 191},
        {359, 1, 1, 3, true, 0, 90},  // across the wrap
    };
    for (const Row& r : rows) {
        std::vector<double> v;
        // 0 and 60 are used up by the skip and the last two samples are left at the end, so the
        // walk sees just the pair that makes the transition.
        for (const Pt& p : std::vector<Pt>{{0, 0},
                                           {60, 0},
                                           {r.fromAngle, 1000, double(r.from)},
                                           {r.toAngle, 1020, double(r.to)},
                                           {r.toAngle + 2, 1040, double(r.to)},
                                           {r.toAngle + 4, 1060, double(r.to)}})
            Put(v, p, TraceLayout::Full);
        ParseRun run(v);
        // The table is indexed by from * 8 + to, so each direction of an edge has its own entry: 1
        // to 3 is entry 11, 3 to 1 entry 25. A transition is placed halfway between its two
        // samples, here at count 1010.
        const HallTransitionEntry& e = run.table[static_cast<std::size_t>(r.from * 8 + r.to)];
        EXPECT_EQ(e.plain.observations, 1.0) << r.from << "->" << r.to;
        EXPECT_EQ(e.plain.sumAngles, r.plain) << r.from << "->" << r.to;
        EXPECT_EQ(e.shifted.sumAngles, r.shifted) << r.from << "->" << r.to;
        EXPECT_EQ(e.plain.counts, std::vector<double>{1010.0});
        EXPECT_EQ(e.shifted.counts, std::vector<double>{1010.0});
        EXPECT_EQ((run.record.checkFlags2 & check2::kSingleSignalTransitions) != 0, r.singleSignal)
            << r.from << "->" << r.to;
        // A total of 1 over the whole table shows that no other entry was filled, such as one for
        // the first sample or for the opposite direction.
        double others = 0.0;
        for (const HallTransitionEntry& any : run.table)
            others += any.plain.observations;
        EXPECT_EQ(others, 1.0);
    }
}

// Counts 2 * angle + 1000 plus residuals of the given share of the angle,
// chosen so that the line stays exactly slope 2, offset 1000 (the angles
// {1, 5, 6} and {2, 3, 7} have equal sums and equal sums of squares).
std::vector<Pt> Scattered(const std::vector<double>& raw, const std::vector<double>& unwrapped,
                          const std::vector<int>& signs, double share)
{
    std::vector<Pt> points;
    // Rounding removes the floating-point error only, as the shares and angles used give whole
    // counts: 0.1 at 50 degrees is 5. Each point strays by the same share of its angle, so the
    // deviation of the fit is `share` itself.
    for (std::size_t i = 0; i < raw.size(); ++i)
        points.push_back({raw[i], std::round(2.0 * unwrapped[i] + 1000.0 + share * signs[i] * unwrapped[i])});
    return points;
}

TEST(TraceParse, TheLineFitCheckComparesEachSweepWithTheToleranceShareOfTheSlope)
{
    struct Row {
        double forward;
        double reverse;
        bool passes;
    };
    // Tolerance 10 % of slope 2.0: the limit is 0.2.
    for (const Row r : {Row{0.2, 0.3, false}, Row{0.1, 0.1, true}, Row{0.3, 0.1, false}}) {
        // Forward unwrapped 100, 200, 300, 500, 600, 700; back 650, 550, 450, 250, 150, 50.
        const std::vector<Pt> forward =
            Scattered({100, 200, 300, 140, 240, 340}, {100, 200, 300, 500, 600, 700}, {1, -1, -1, 1, 1, -1}, r.forward);
        const std::vector<Pt> reverse =
            Scattered({290, 190, 90, 250, 150, 50}, {650, 550, 450, 250, 150, 50}, {-1, 1, 1, -1, -1, 1}, r.reverse);
        ParseRun run(Sweep(forward, reverse));
        const std::vector<double> f = run.FitLine("positive slope");
        const std::vector<double> b = run.FitLine("negative slope");
        ASSERT_EQ(f.size(), 3u);
        ASSERT_EQ(b.size(), 3u);
        EXPECT_NEAR(f[1], r.forward, 1e-7);
        EXPECT_NEAR(b[1], r.reverse, 1e-7);
        EXPECT_NEAR(run.slope, 2.0, 1e-9);
        EXPECT_NEAR(run.offset, 1000.0, 1e-6);
        EXPECT_EQ((run.record.checkFlags & check::kLineFit) != 0, r.passes) << r.forward << " " << r.reverse;
    }
}

// A transition table of a clean motor: the states of `order` in 60-degree
// sectors from `phase`, every edge met once each way at its angle.
HallTransitionTable CleanTable(const std::vector<int>& order, const std::vector<double>& edges)
{
    // State order[k] lies between edges[k] and edges[k + 1], and the last state ends at edges[0],
    // so the edge from order[k] to the next state is edges[k + 1]. Both directions get the same
    // angle, and the shifted sum the angle plus 90, wrapped at 360.
    HallTransitionTable table{};
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int a = order[k];
        const int b = order[(k + 1) % order.size()];
        const double at = edges[(k + 1) % edges.size()];
        for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            HallTransitionEntry& e = table[static_cast<std::size_t>(from * 8 + to)];
            e.plain.Add(at, 0.0);
            e.shifted.Add(std::fmod(at + 90.0, 360.0), 0.0);
        }
    }
    return table;
}

// Runs the hall analysis on a prepared table, taken by value so that the caller's copy stays as it
// was.
struct HallRun {
    AutoCommutationData record = AutoCommutationViewDefaults();
    HallNeighbourTable neighbours = EmptyNeighbourTable();
    std::vector<HallTransition> list;
    HallSequence sequence{};

    explicit HallRun(HallTransitionTable table)
    {
        // A slope of 0: the commanded angles stand for the transitions.
        AnalyzeHallTransitions(neighbours, list, sequence, table, 0.0, 0.0, record);
    }
};

TEST(HallAnalysis, ACleanSixStateCycleInEitherDirection)
{
    const std::vector<double> edges{0, 60, 120, 180, 240, 300};
    // The second order is the same cycle run backwards. The sequence found must be the same for
    // both, while the angles follow the order: state 5 lies at 0 in the first (300 + 30 + 90,
    // wrapped to 60) and at 180 in the second.
    for (const std::vector<int>& order : {std::vector<int>{1, 3, 2, 6, 4, 5}, std::vector<int>{1, 5, 4, 6, 2, 3}}) {
        HallRun run(CleanTable(order, edges));
        // Six edges, each met in both directions.
        EXPECT_EQ(run.list.size(), 12u);
        HallNeighbourTable expected = EmptyNeighbourTable();
        expected[1] = {3, 5};
        expected[2] = {3, 6};
        expected[3] = {1, 2};
        expected[4] = {5, 6};
        expected[5] = {1, 4};
        expected[6] = {2, 4};
        EXPECT_EQ(run.neighbours, expected);
        EXPECT_THAT(run.record.hallSequence, ::testing::ElementsAre(1, 3, 2, 6, 4, 5));
        // Bits 1 to 6 set, one for each state seen: 2 + 4 + 8 + 16 + 32 + 64 = 126.
        EXPECT_EQ(run.record.hallStateMask, 126);
        EXPECT_EQ(run.record.checkFlags2, 0xFFFF);
        // Each state's angle is its sector's centre plus 90.
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_NEAR(run.record.hallStateAngle[order[k]], std::fmod(edges[k] + 30.0 + 90.0, 360.0), 1e-9)
                << order[k];
    }
}

TEST(HallAnalysis, ABoundaryAcrossTheWrapAndTheSpacingCheck)
{
    // The edge between 5 and 1 met at 350 one way and 10 the other: the
    // boundary is 0, so state 1 (0 to 60) lies at 120 and state 5 at 60.
    HallTransitionTable table = CleanTable({1, 3, 2, 6, 4, 5}, {0, 60, 120, 180, 240, 300});
    // The plain angles 350 and 10 average to 180, on the wrong side of the circle. The shifted
    // ones, 80 and 100, average to 90, which is 0 once the 90 is taken off again.
    for (auto [from, to, at] : {std::tuple{5, 1, 350.0}, std::tuple{1, 5, 10.0}}) {
        HallTransitionEntry& e = table[static_cast<std::size_t>(from * 8 + to)];
        // Clears what CleanTable added; otherwise the entry would hold two observations and its
        // average would move.
        e = {};
        e.plain.Add(at, 0.0);
        e.shifted.Add(std::fmod(at + 90.0, 360.0), 0.0);
    }
    HallRun wrap(table);
    EXPECT_NEAR(wrap.record.hallStateAngle[1], 120.0, 1e-9);
    EXPECT_NEAR(wrap.record.hallStateAngle[5], 60.0, 1e-9);
    EXPECT_TRUE(wrap.record.checkFlags2 & check2::kHallSpacing);

    // States 1 and 3 with centres 75 degrees apart (edges 0, 90, 150, ...).
    HallRun wide(CleanTable({1, 3, 2, 6, 4, 5}, {0, 90, 150, 210, 270, 330}));
    EXPECT_NEAR(wide.record.hallStateAngle[1], 135.0, 1e-9);
    EXPECT_NEAR(wide.record.hallStateAngle[3], 210.0, 1e-9);
    EXPECT_FALSE(wide.record.checkFlags2 & check2::kHallSpacing);
    EXPECT_TRUE(wide.record.checkFlags2 & check2::kTwelveTransitions);
}

TEST(HallAnalysis, AHallSignalOneThatNeverChangesLeavesTheEdgeSyncsAtZero)
{
    AutoCommutationData record = AutoCommutationViewDefaults();
    // Values the analysis would not produce here, to tell a field that is set to 0 from one that
    // is not touched. The syncs and the spread are reset, the edge counts keep 77 and 78.
    record.positiveHallEdgeSync = 11;
    record.negativeHallEdgeSync = 12;
    record.positiveHallEdgeCount = 77;
    record.negativeHallEdgeCount = 78;
    record.hallEdgeSyncSpread = 5.0;
    // In the states 0, 2, 6 and 4 (000, 010, 110, 100) the lowest bit is 0 throughout, so no
    // transition is an edge of that signal.
    HallTransitionTable table = CleanTable({0, 2, 6, 4}, {0, 90, 180, 270});
    const HallSequence sequence{0, 2, 6, 4, 0, 2, 6, 4};
    AnalyzeHallEdgeSync(table, sequence, record, 10.0, 0.0);
    EXPECT_EQ(record.positiveHallEdgeSync, 0);
    EXPECT_EQ(record.negativeHallEdgeSync, 0);
    EXPECT_EQ(record.positiveHallEdgeCount, 77);
    EXPECT_EQ(record.negativeHallEdgeCount, 78);
    EXPECT_EQ(record.hallEdgeSyncSpread, 0.0);
}

TEST(IndexAnalysis, OneCapturePerDirectionIsTooFew)
{
    AutoCommutationData record = AutoCommutationViewDefaults();
    record.positiveIndexSync = 5;
    record.negativeIndexSync = 6;
    record.indexSpread = 7.0;
    // A single capture in each direction clears all three index flags, but the counts still report
    // the capture that was seen.
    AnalyzeIndexCaptures({1000.0}, {1000.0}, record, 10.0, 0.0);
    EXPECT_EQ(record.checkFlags, 0xFFFF & ~(check::kIndexCaptures | check::kForwardIndex | check::kReverseIndex));
    EXPECT_EQ(record.positiveIndexSync, 0);
    EXPECT_EQ(record.negativeIndexSync, 0);
    EXPECT_EQ(record.indexSpread, 0.0);
    EXPECT_EQ(record.positiveIndexCount, 1);
    EXPECT_EQ(record.negativeIndexCount, 1);
}

TEST(IndexAnalysis, ClustersAndTheirSpacing)
{
    // Captures close together become one position, their mean: 1000 and 1001 give 1000.5, 5000 and
    // 5002 give 5001, and 9001 stands alone.
    const std::vector<double> positions = ClusterIndexCaptures({1000, 1001, 5000, 5002, 9001}, 10.0);
    EXPECT_EQ(positions, (std::vector<double>{1000.5, 5001, 9001}));
    struct Row {
        std::vector<double> forward;
        std::vector<double> reverse;
        double period;
    };
    // The first row's gaps are 4000.5 and 4000, mean 4000.25. A lone reverse position leaves that
    // mean as it is, whereas an empty reverse list counts as a period of 0 and halves the result:
    // (4000 + 0) / 2 = 2000.
    const Row rows[] = {
        {positions, {7000}, 4000.25},          // one reverse position: forward alone
        {{0, 4000, 8000}, {100, 4102}, 4001},  // 4000 and 4002
        {{0, 4000, 8000}, {}, 2000},           // no reverse position: half
        {{0}, {3}, 0},                         // none taken
    };
    for (const Row& r : rows)
        EXPECT_EQ(IndexPeriod(r.forward, r.reverse), r.period);
}

TEST(IndexAnalysis, WithoutACycleInCountsNothingIsPlaced)
{
    AutoCommutationData record = AutoCommutationViewDefaults();
    record.positiveIndexSync = 5;
    record.negativeIndexSync = 6;
    record.indexSpread = 7.0;
    record.indexPeriod = 8.0;
    // The slope of 0 is the point here: it gives 0 counts per cycle. There are enough captures, so
    // kIndexCaptures stays set, and only the placing in each direction fails. The period becomes 0
    // as well, although the positions lie 4000 apart.
    AnalyzeIndexCaptures({1000.0, 5000.0, 9000.0}, {9000.0, 5000.0}, record, 0.0, 0.0);
    EXPECT_EQ(record.checkFlags, 0xFFFF & ~(check::kForwardIndex | check::kReverseIndex));
    EXPECT_EQ(record.positiveIndexSync, 0);
    EXPECT_EQ(record.negativeIndexSync, 0);
    EXPECT_EQ(record.indexSpread, 0.0);
    EXPECT_EQ(record.indexPeriod, 0.0);
    EXPECT_EQ(record.positiveIndexCount, 3);
    EXPECT_EQ(record.negativeIndexCount, 2);
}

// Forward points on count = slope * angle: 60, 120, 180, 240 degrees.
std::vector<double> Ramp(double countsPerStep)
{
    return Sweep({{60, countsPerStep}, {120, 2 * countsPerStep}, {180, 3 * countsPerStep}, {240, 4 * countsPerStep}},
                 {});
}

TEST(WholeAnalysis, SixCountsPerCycleIsNotEnoughForTheHallEdgeSync)
{
    struct Row {
        double countsPerStep;  // per 60 degrees
        bool edgeSync;
        int countsPerCycle;
    };
    // One count per 60 degrees is a slope of 1/60, or 6 counts per cycle: the edge sync is skipped
    // and the 1234 set before stays. With 12 counts it runs, finds no hall edge, as the hall state
    // is 0 throughout, and sets the field to 0.
    for (const Row r : {Row{1.0, false, 6}, Row{2.0, true, 12}}) {
        AutoCommutationData record = AutoCommutationViewDefaults();
        record.positiveHallEdgeSync = 1234;
        const AutoCommAnalysisResult result =
            AnalyzeAutoCommutationTrace(Ramp(r.countsPerStep), TraceLayout::Full, kPoles, record);
        EXPECT_EQ(std::fabs(result.slope) * 360.0, r.countsPerCycle);
        EXPECT_EQ((record.checkFlags & check::kEdgeSyncComputed) != 0, r.edgeSync);
        EXPECT_EQ(record.positiveHallEdgeSync, r.edgeSync ? 0 : 1234);
        EXPECT_EQ(record.countsPerCycle, r.countsPerCycle);
        EXPECT_EQ(record.encoderPolarity, 1);
    }
}

// What a sweep that gives no line ends in: no fit, no index, no halls.
AutoCommutationData FailedSweep()
{
    AutoCommutationData r = AutoCommutationViewDefaults();
    r.checkFlags = 0xFFFF & ~(check::kEdgeSyncComputed | check::kLineFit | check::kIndexCaptures |
                              check::kForwardIndex | check::kReverseIndex);
    // kSingleSignalTransitions is not among the cleared flags: with no transition at all, none has
    // changed two signals at once.
    r.checkFlags2 = 0xFFFF & ~(check2::kHallSequenceFound | check2::kTwelveTransitions | check2::kHallSpacing);
    r.encoderPolarity = 1;
    return r;
}

TEST(WholeAnalysis, BadInputEndsAsAFailedSweep)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A clean ramp of 4 points, each row spoiling it one way.
    auto clean = [] { return Ramp(100.0); };
    struct Row {
        const char* name;
        std::vector<double> values;
        std::uint32_t poles;
    };
    std::vector<Row> rows;
    rows.push_back({"empty", {}, kPoles});
    rows.push_back({"shorter than its windows", {100, 0, 5, 0, 200, 0, 10, 0}, kPoles});
    rows.push_back({"a pole count of 0", clean(), 0});
    for (double bad : {nan, inf, -inf}) {
        std::vector<double> v = clean();
        // This is the count of a sample in the middle of the skip, which no fit would use. The run
        // must fail all the same.
        v[v.size() / 2] = bad;
        rows.push_back({"a value that is not a number", v, kPoles});
        v = clean();
        // Behind the last forward point come 31 gap and 2 tail samples, 33 * 4 = 132 values. Its
        // capture is thus 133 from the end and its count 134.
        v[v.size() - 134] = bad;  // the count of the last forward point
        rows.push_back({"a count that is not a number", v, kPoles});
    }
    {
        std::vector<double> v = clean();
        // 301 + 60 = 361 can't be reached by an angle below 360, so the skip uses up the trace and
        // no point is left to fit.
        v[0] = 301.0;  // the skip's limit lies above every angle
        rows.push_back({"a first angle above 300", v, kPoles});
    }
    for (const Row& row : rows) {
        AutoCommutationData record = AutoCommutationViewDefaults();
        const AutoCommAnalysisResult result =
            AnalyzeAutoCommutationTrace(row.values, TraceLayout::Full, row.poles, record);
        EXPECT_EQ(result.slope, 0.0) << row.name;
        EXPECT_EQ(result.offset, 0.0) << row.name;
        // Comparing the bytes covers the whole record, so a field changed by a failed run shows
        // even if no check names it.
        EXPECT_EQ(ToBytes(record), ToBytes(FailedSweep())) << row.name;
    }

    // Values beyond the last whole sample are left alone.
    AutoCommutationData whole = AutoCommutationViewDefaults();
    AnalyzeAutoCommutationTrace(clean(), TraceLayout::Full, kPoles, whole);
    EXPECT_EQ(whole.countsPerCycle, 600);
    // One and three values are both less than a full sample of 4, so the record must match that of
    // the unspoilt ramp.
    for (std::size_t extra : {1u, 3u}) {
        std::vector<double> v = clean();
        v.insert(v.end(), extra, 7.0);
        AutoCommutationData record = AutoCommutationViewDefaults();
        AnalyzeAutoCommutationTrace(v, TraceLayout::Full, kPoles, record);
        EXPECT_EQ(ToBytes(record), ToBytes(whole)) << extra;
    }

    // Samples out of order: the trace is walked, and its fit fails its check.
    std::vector<double> v;
    for (int i = 0; i < 4000; ++i) {
        // The angle jumps by 137 degrees a sample, and the state counts from 0 to 7 and round
        // again, so steps such as 1 to 2 and 7 to 0 change more than one signal.
        const double a = std::fmod(i * 137.0, 360.0);
        Put(v, {a, std::fmod(i * 7919.0, 4001.0), double(i % 8), double(i % 3)}, TraceLayout::Full);
    }
    AutoCommutationData record = AutoCommutationViewDefaults();
    AnalyzeAutoCommutationTrace(v, TraceLayout::Full, 8, record);
    EXPECT_FALSE(record.checkFlags & check::kLineFit);
    EXPECT_FALSE(record.checkFlags2 & check2::kSingleSignalTransitions);
}

TEST(WholeAnalysis, TheStopTestEndsTheWalk)
{
    int asked = 0;
    AutoCommutationData record = AutoCommutationViewDefaults();
    std::vector<double> v;
    Put(v, {0.0, 0.0}, TraceLayout::Full);
    for (int i = 0; i < 100; ++i)
        Put(v, {60.0 + i, 10.0 * i}, TraceLayout::Full);
    std::vector<std::string> lines;
    AutoCommDebugLog log([&](std::string_view line) { lines.emplace_back(line); });
    AnalyzeAutoCommutationTrace(
        v, TraceLayout::Full, kPoles, record, [&] { return ++asked > 5; }, &log);
    // The skip asked twice and took two samples; the walk asked four times
    // and took three. The fits are still made from what was read.
    auto traceLine = [](const std::string& l) { return l.find(' ') != l.npos && l.find('=') == l.npos; };
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), traceLine), 3);
    // The sixth question is the first to be answered with true, and the test is not asked again
    // after it. The samples read are 61, 62 and 63 with counts 10, 20 and 30, hence the slope of
    // 10.
    EXPECT_EQ(asked, 6);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("positive slope = 10 ", 0) == 0; }),
              1);
}

}  // namespace
