// The whole analysis on traces of the simulator's motor model, one row a
// motor: a forward ramp of 2 degrees a sample from 0, reversed at half the
// run's samples, as the worker captures it. Hall edges and index pulses lie
// at odd degrees, midway between samples. The expectations come from the
// model's parameters; the check words of the faulty rows are worked out by
// hand from the analysis rules (in the row comments).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/motor/AutoCommAnalysis.h"
#include "tools/drivesim/MotorModel.h"

namespace {

using drivesim::MotorModel;
using drivesim::MotorTraceLayout;
using namespace qvx_motor;

constexpr double kPhase = 31.0;       // first hall sector begins here
constexpr double kIndexAngle = 41.0;  // electrical degrees of the index pulse

MotorModel::Config Clean()
{
    MotorModel::Config c;
    c.polePairs = 4;  // 8 poles
    c.countsPerCycle = 4000.0;
    c.countAtZero = 0;
    c.hallTable = MotorModel::kHall120;
    c.hallPhase = kPhase;
    c.indexAngles = {kIndexAngle / 4.0};
    return c;
}

struct Trace {
    std::vector<MotorModel::Sample> samples;
    std::vector<double> values;
    std::uint32_t poles = 0;
};

Trace Capture(const MotorModel::Config& config, MotorTraceLayout layout)
{
    Trace t;
    t.poles = 2 * config.polePairs;
    const std::size_t length = (t.poles + 1) * 720;
    MotorModel motor(config);
    t.samples = drivesim::RunSweep(motor, {0.0, 2.0, length / 2, length});
    t.values = drivesim::TraceValues(t.samples, layout);
    return t;
}

double Degrees(const MotorModel::Sample& s)
{
    return s.angle * 360.0 / 65536.0;
}

// The samples the two sweeps' points come from, read off the trace with the
// windows of the analysis (skip, forward window, point budget, gap,
// reversal); each range starts with the sample that only sets the
// previous values.
struct Windows {
    std::size_t forwardFirst = 0, forwardEnd = 0, reverseFirst = 0, reverseEnd = 0;
};

Windows WindowsOf(const Trace& t, MotorTraceLayout layout)
{
    Windows w;
    const std::size_t n = t.poles;
    const std::size_t budget = n * 360 + 90;
    const std::size_t forwardWindow = (n + 1) * 360;
    const std::size_t analysed = t.samples.size() - (layout == MotorTraceLayout::Full ? 2 : 3);
    const double limit = Degrees(t.samples[0]) + 60.0;
    while (Degrees(t.samples[w.forwardFirst]) < limit)
        ++w.forwardFirst;
    ++w.forwardFirst;
    w.forwardEnd = std::min(w.forwardFirst + budget, forwardWindow);
    w.reverseFirst = forwardWindow + 31;
    while (!(Degrees(t.samples[w.reverseFirst]) <= Degrees(t.samples[w.reverseFirst - 1]) &&
             Degrees(t.samples[w.reverseFirst]) <= 300.0))
        ++w.reverseFirst;
    w.reverseEnd = std::min(w.reverseFirst + budget, analysed);
    return w;
}

// Changes within [first + 1, end) that `counts` accepts.
template <typename Pred>
int CountChanges(const Trace& t, std::size_t first, std::size_t end, Pred counts)
{
    int n = 0;
    for (std::size_t i = first + 1; i < end; ++i)
        if (counts(t.samples[i - 1], t.samples[i]))
            ++n;
    return n;
}

// The boundary at which the clean table steps from `a` to `b`.
double EdgeOf(const MotorModel::Config& c, int a, int b)
{
    for (std::size_t k = 0; k < 6; ++k)
        if (c.hallTable[k] == a && c.hallTable[(k + 1) % 6] == b)
            return std::fmod(c.hallPhase + 60.0 * (k + 1), 360.0);
    for (std::size_t k = 0; k < 6; ++k)
        if (c.hallTable[k] == b && c.hallTable[(k + 1) % 6] == a)
            return std::fmod(c.hallPhase + 60.0 * (k + 1), 360.0);
    ADD_FAILURE() << a << "|" << b << " is no edge";
    return 0.0;
}

double Wrap360(double a)
{
    return std::fmod(std::fmod(a, 360.0) + 360.0, 360.0);
}

struct Row {
    const char* name;
    MotorModel::Config config;
    MotorTraceLayout layout = MotorTraceLayout::Full;
    double hallAngleTolerance = 15.0;
    std::int32_t checkFlags = 0xFFFF;
    std::int32_t checkFlags2 = 0xFFFF;
    std::vector<int> sequence;
    std::int32_t mask = 0;
    // Rows whose values all follow from the motor: the hall angles, edge
    // and index synchronisation, counts and period are checked in full.
    bool clean = false;
    // Hall angles worked out by hand for the states of a faulty sequence.
    std::vector<std::pair<int, double>> angles;
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

Row Motor(const char* name, const MotorModel::Config& config, MotorTraceLayout layout = MotorTraceLayout::Full)
{
    Row row;
    row.name = name;
    row.config = config;
    row.layout = layout;
    return row;
}

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    rows.push_back(Motor("120-degree halls, 8 poles, 4000 counts", Clean()));
    rows.back().sequence = {1, 3, 2, 6, 4, 5};
    rows.back().mask = 126;
    rows.back().clean = true;

    MotorModel::Config reversed = Clean();
    reversed.encoderSign = -1;
    rows.push_back(Motor("the encoder reversed", reversed));
    rows.back().sequence = {1, 3, 2, 6, 4, 5};
    rows.back().mask = 126;
    rows.back().clean = true;

    MotorModel::Config sixty = Clean();
    sixty.hallTable = MotorModel::kHall60;
    rows.push_back(Motor("60-degree halls", sixty));
    rows.back().sequence = {0, 1, 3, 7, 6, 4};
    rows.back().mask = 219;
    rows.back().clean = true;

    MotorModel::Config twoIndex = Clean();
    twoIndex.indexAngles = {kIndexAngle / 4.0, kIndexAngle / 4.0 + 180.0};
    rows.push_back(Motor("two index pulses a revolution", twoIndex));
    rows.back().sequence = {1, 3, 2, 6, 4, 5};
    rows.back().mask = 126;
    rows.back().clean = true;

    // Signal 2 stuck off: sectors 1, 1, 0, 4, 4, 5; eight transitions (bit 1),
    // all single-signal. Neighbours 0: {1, 4}, 1: {0, 5}, 4: {0, 5}, 5: {1, 4}
    // (four pairs), walk 0, 1, 5, 4; mask 1 + 2 + 32 + 16. States 1, 5, 4 at
    // their spans' centres plus 90; state 0 between the boundary 211 and the
    // empty 0->0 transition (angle 0): (211 + 360 + 0) / 2 + 90 = 15.5. The
    // closed cycle's unused entries are 0, so 0 against 0 fails the spacing (bit 5).
    MotorModel::Config stuck = Clean();
    stuck.stuckSensor = 1;
    rows.push_back(Motor("a stuck hall sensor", stuck));
    rows.back().checkFlags2 = 0xFFFF & ~(check2::kTwelveTransitions | check2::kHallSpacing);
    rows.back().sequence = {0, 1, 5, 4, 0, 0};
    rows.back().mask = 51;
    rows.back().angles = {{1, 181.0}, {5, 91.0}, {4, 1.0}, {0, 15.5}};

    // Sector 1 takes state 1: 1 -> 2 switches two signals (bit 2); ten
    // transitions (bit 1). Neighbours 1: {2, 5}, 2: {1, 6}, 4: {5, 6},
    // 5: {1, 4}, 6: {2, 4} (five pairs), walk 1, 2, 6, 4, 5; the cycle closes
    // at entry 6, so entry 5 (state 0) is taken as a member: mask 4 + 64 + 16
    // + 32 + 1, state 0 at 0 + 90; state 5 between 331 and the empty 0<->5
    // transitions: (691 + 0) / 2 + 90 = 75.5. State 1 keeps angle 0: spacing fails (bit 5).
    MotorModel::Config merged = Clean();
    merged.mergedSector = 1;
    rows.push_back(Motor("two sensors switching together", merged));
    rows.back().checkFlags2 =
        0xFFFF & ~(check2::kTwelveTransitions | check2::kSingleSignalTransitions | check2::kHallSpacing);
    rows.back().sequence = {1, 2, 6, 4, 5, 0};
    rows.back().mask = 117;
    rows.back().angles = {{2, 271.0}, {6, 331.0}, {4, 31.0}, {5, 75.5}, {0, 90.0}};

    // Edges within +-20 degrees of their places: every transition's angles
    // scatter by about 11.5 degrees, above a tolerance of 5 in both
    // representations (bit 4). The means of 16 or so observations stay
    // within a few degrees, well inside the spacing tolerance of 10.
    MotorModel::Config jitter = Clean();
    jitter.hallJitter = 20.0;
    jitter.seed = 3;
    rows.push_back(Motor("hall edge jitter beyond the tolerance", jitter));
    rows.back().hallAngleTolerance = 5.0;
    rows.back().checkFlags2 = 0xFFFF & ~check2::kHallAngleScatter;
    rows.back().sequence = {1, 3, 2, 6, 4, 5};
    rows.back().mask = 126;

    // No capture in either sweep: bits 2, 3 and 4.
    MotorModel::Config noIndex = Clean();
    noIndex.indexAngles.clear();
    rows.push_back(Motor("no index", noIndex));
    rows.back().checkFlags = 0xFFFF & ~(check::kIndexCaptures | check::kForwardIndex | check::kReverseIndex);
    rows.back().sequence = {1, 3, 2, 6, 4, 5};
    rows.back().mask = 126;

    // 5 counts a cycle: |s| * 360 = 5 is not above 6, so no edge sync (bit
    // 0) and the hall angles come from the commanded angles. The index
    // captures of a direction all lie at one count of the cycle; the counts'
    // rounding departs from the line by at most 0.5 / x (x >= 62 degrees):
    // about 1e-3 at the mean square, below 10 % of 5 / 360.
    MotorModel::Config fiveCounts = Clean();
    fiveCounts.countsPerCycle = 5.0;
    rows.push_back(Motor("5 counts per cycle", fiveCounts));
    rows.back().checkFlags = 0xFFFF & ~check::kEdgeSyncComputed;
    rows.back().sequence = {1, 3, 2, 6, 4, 5};
    rows.back().mask = 126;
    rows.back().angles = {{1, 151.0}, {3, 211.0}, {2, 271.0}, {6, 331.0}, {4, 31.0}, {5, 91.0}};

    // The rotor stays: the fit over many angles gives a slope near 0 (from
    // the encoder's noise of +-2 counts), far from the mend's degenerate
    // fit. The noise departs from that line by about 1 / x counts per
    // degree, far above 10 % of the slope (bit 1). No capture (bits 2 to
    // 4), less than 6 counts a cycle (bit 0), no transition: no sequence
    // (bit 0 of the second word), not 12 (bit 1), 0 against 0 (bit 5).
    MotorModel::Config stalled = Clean();
    stalled.stalled = true;
    stalled.encoderNoise = 2;
    rows.push_back(Motor("a stalled motor", stalled));
    rows.back().checkFlags = 0xFFE0;
    rows.back().checkFlags2 =
        0xFFFF & ~(check2::kHallSequenceFound | check2::kTwelveTransitions | check2::kHallSpacing);
    rows.back().sequence = {0, 0, 0, 0, 0, 0};

    // Without the hall channel: no transitions, as in the stalled row; the
    // edge sync runs and finds no edge.
    rows.push_back(Motor("the short layout", Clean(), MotorTraceLayout::Short));
    rows.back().checkFlags2 =
        0xFFFF & ~(check2::kHallSequenceFound | check2::kTwelveTransitions | check2::kHallSpacing);
    rows.back().sequence = {0, 0, 0, 0, 0, 0};
    return rows;
}

class MotorTrace : public ::testing::TestWithParam<Row> {};

TEST_P(MotorTrace, TheRecordMatchesTheMotor)
{
    const Row& row = GetParam();
    const MotorModel::Config& c = row.config;
    const Trace trace = Capture(c, row.layout);
    AutoCommutationData record = AutoCommutationViewDefaults();
    record.hallAngleTolerance = row.hallAngleTolerance;
    const TraceLayout layout = row.layout == MotorTraceLayout::Full ? TraceLayout::Full : TraceLayout::Short;
    const AutoCommAnalysisResult result = AnalyzeAutoCommutationTrace(trace.values, layout, trace.poles, record);
    ASSERT_TRUE(std::isfinite(result.slope));
    ASSERT_TRUE(std::isfinite(result.offset));

    EXPECT_EQ(record.checkFlags, row.checkFlags) << std::hex << record.checkFlags;
    EXPECT_EQ(record.checkFlags2, row.checkFlags2) << std::hex << record.checkFlags2;
    EXPECT_THAT(record.hallSequence, ::testing::ElementsAreArray(row.sequence));
    EXPECT_EQ(record.hallStateMask, row.mask);
    for (const auto& [state, angle] : row.angles)
        EXPECT_NEAR(record.hallStateAngle[state], angle, 1.0) << "hall state " << state;

    // The view's settings come back as they went.
    EXPECT_EQ(record.lineFitTolerance, 10.0);
    EXPECT_EQ(record.lineCountTolerance, 5.0);
    EXPECT_EQ(record.hallAngleTolerance, row.hallAngleTolerance);

    const Windows w = WindowsOf(trace, row.layout);
    const int forwardCaptures =
        CountChanges(trace, w.forwardFirst, w.forwardEnd, [](auto& a, auto& b) { return a.capture != b.capture; });
    const int reverseCaptures =
        CountChanges(trace, w.reverseFirst, w.reverseEnd, [](auto& a, auto& b) { return a.capture != b.capture; });
    EXPECT_EQ(record.positiveIndexCount, forwardCaptures);
    EXPECT_EQ(record.negativeIndexCount, reverseCaptures);

    if (c.stalled) {
        EXPECT_EQ(record.countsPerCycle, 0);
        EXPECT_EQ(forwardCaptures + reverseCaptures, 0);
        EXPECT_LT(std::fabs(result.slope), 1e-3);
        // The noise decides the sign of a slope near 0; both fields tell it alike.
        EXPECT_EQ(record.encoderPolarity, result.slope >= 0.0 ? 1 : 0);
        EXPECT_EQ(record.positiveSlope, record.encoderPolarity);
        for (double a : record.hallStateAngle)
            EXPECT_EQ(a, 0.0);
        EXPECT_EQ(record.positiveIndexSync, 0);
        EXPECT_EQ(record.negativeIndexSync, 0);
        EXPECT_EQ(record.indexSpread, 0.0);
        return;
    }

    const double cycle = c.countsPerCycle;
    EXPECT_NEAR(record.countsPerCycle, cycle, 1.0);
    EXPECT_EQ(record.encoderPolarity, c.encoderSign > 0 ? 1 : 0);
    EXPECT_EQ(record.positiveSlope, c.encoderSign > 0 ? 1 : 0);
    if (!c.indexAngles.empty())
        EXPECT_GE(forwardCaptures, 3);
    else
        EXPECT_EQ(record.indexPeriod, 0.0);
    if (!row.clean)
        return;

    // Every state at its sector's centre plus 90.
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(record.hallStateAngle[c.hallTable[k]], Wrap360(kPhase + 60.0 * k + 30.0 + 90.0), 1.0)
            << "hall state " << int(c.hallTable[k]);

    // The index a quarter cycle on, in counts, in both sweeps.
    const double indexSync = Wrap360(kIndexAngle + 90.0) * cycle / 360.0;
    EXPECT_NEAR(record.positiveIndexSync, indexSync, 1.0);
    EXPECT_NEAR(record.negativeIndexSync, indexSync, 1.0);
    EXPECT_LE(record.indexSpread, 2.0);
    const double revolution = cycle * c.polePairs;
    EXPECT_NEAR(record.indexPeriod, revolution / static_cast<double>(c.indexAngles.size()), 1.0);

    // The rising edge of hall signal 1: met forward (angle rising) and back.
    const std::vector<int>& seq = row.sequence;
    std::optional<std::pair<int, int>> rising, falling;
    for (std::size_t i = 0; i < 6 && !rising; ++i)
        if ((seq[i] & 1) == 0 && (seq[(i + 1) % 6] & 1) != 0)
            rising = {seq[i], seq[(i + 1) % 6]};
    for (std::size_t i = 7; i >= 1 && !falling; --i)
        if ((seq[i % 6] & 1) == 0 && (seq[(i - 1) % 6] & 1) != 0)
            falling = {seq[i % 6], seq[(i - 1) % 6]};
    ASSERT_TRUE(rising && falling);
    EXPECT_NEAR(record.negativeHallEdgeSync, Wrap360(EdgeOf(c, rising->first, rising->second) + 90.0) * cycle / 360.0,
                1.0);
    EXPECT_NEAR(record.positiveHallEdgeSync, Wrap360(EdgeOf(c, falling->first, falling->second) + 90.0) * cycle / 360.0,
                1.0);
    auto transitions = [&](std::pair<int, int> t) {
        auto is = [t](auto& a, auto& b) { return a.hall == t.first && b.hall == t.second; };
        return CountChanges(trace, w.forwardFirst, w.forwardEnd, is) +
               CountChanges(trace, w.reverseFirst, w.reverseEnd, is);
    };
    EXPECT_EQ(record.negativeHallEdgeCount, transitions(*rising));
    EXPECT_EQ(record.positiveHallEdgeCount, transitions(*falling));
    EXPECT_GT(record.negativeHallEdgeCount, 10);
    EXPECT_LE(record.hallEdgeSyncSpread, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Motors, MotorTrace, ::testing::ValuesIn(Rows()), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

}  // namespace
