// The project rules: the conversion the rules compare with, every rule of
// every group as a table of cases (a store set up so that the rule breaks,
// and the exact text the group appends), the header consistency check and
// the run of all groups.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestProjectStore.h"
#include "server/blocks/CommutationParameters.h"
#include "server/blocks/DigitalInputData.h"
#include "server/projectfiles/ProjectRules.h"
#include "server/projectfiles/RuleArithmetic.h"
#include "server/projectfiles/RuleBlocks.h"

namespace {

// A block whose active layout holds the given ids (with a drive address and
// a data size), whatever its own tables declare.
template <class Block>
class CBlockWithRows : public Block {
public:
    // The ids are entered in the order of the list, so a test decides which rows count as laid out
    // and leaves the block's member values at their initial state. A rule that asks whether an id
    // is present then sees the ids given here, while the values it reads still come from the
    // ordinary members of Block.
    explicit CBlockWithRows(std::initializer_list<uint32_t> ids)
    {
        for (uint32_t id : ids) {
            ParameterEntry& e = this->entries[id];
            // The third byte of the id is the block number and gives the address: id 0x1B0000
            // becomes 0x2000 + 0x1B = 0x201B, so every row of one block shares one address.
            e.address = 0x2000 + ((id >> 16) & 0xFF);
            e.access = 3;
            e.inLayout = 1;
            // A row without a bound member still needs a data size to pass for a laid out one, so
            // it gets a two-byte signed type. A row that has a member keeps its own type.
            if (!e.binding.member.IsBound())
                e.binding.wireType = wire::kS16;
            this->fieldList.push_back(e.binding);
            // Taken after the push, so the sub-indexes count from 1: the first id of the list gets
            // 1, the second 2.
            e.subIndex = static_cast<uint32_t>(this->fieldList.size());
        }
    }
};

// The project test store with no firmware layout applied (no id is present
// unless a test puts a block with rows in its slot) and a power board whose
// ratings follow the other blocks' initial values.
class CRuleStore : public CTestProjectStore {
public:
    // Four analog inputs, so that the initial sources name existing ones,
    // and a commutation mode that suits the initial synchronization mode.
    CRuleStore()
    {
        // Both calls go through the virtual BlockAt. During this constructor that resolves to the
        // version of this class, even when the object is a CLockingRuleStore, so nothing of the
        // derived class is touched before it exists. The replacements map is already built at this
        // point.
        ControlBoard().analogInputs = 4;
        // This value sits in the block that is in the slot now. A test that later calls Present
        // for slot 0x0B gets a fresh block and has to set the mode again, as two of the
        // commutation tests do.
        Commutation().commutationMode = 1;
    }
    CParameterData* BlockAt(uint32_t index) override
    {
        // A replacement hides the store's own block completely. The groups and the accessors below
        // both come through here, so a rule and its test see the same object.
        const auto replaced = replacements.find(index);
        return replaced != replacements.end() ? replaced->second.get() : CTestProjectStore::BlockAt(index);
    }
    template <class Block>
    Block& Get(uint32_t index)
    {
        // The cast to a reference throws std::bad_cast when the slot holds a block of another
        // class, so a wrong index stops the test instead of reading foreign members. A
        // CBlockWithRows passes as its own base class, which lets the accessors work before and
        // after Present.
        return dynamic_cast<Block&>(*BlockAt(index));
    }
    // Puts a block whose layout holds `ids` in the slot of that block class.
    template <class Block>
    Block& Present(uint32_t index, std::initializer_list<uint32_t> ids)
    {
        // Call this before setting values in the same slot. The new block starts from its initial
        // values, and anything written to the earlier one is no longer seen by the rules.
        auto block = std::make_unique<CBlockWithRows<Block>>(ids);
        // The reference is taken before the pointer moves into the map. Moving a unique_ptr leaves
        // the block itself where it is, so the reference stays usable until the slot is replaced
        // again.
        Block& b = *block;
        // Assigning over an earlier replacement destroys it, and references a test still holds to
        // that block dangle from here on.
        replacements[index] = std::move(block);
        return b;
    }

    // Each accessor looks its block up again on every call and never caches it, so it follows a
    // replacement made by Present in between. The index must belong to the class named in the
    // template argument, or Get throws.
    CPowerBoardValues& Power() { return Get<CPowerBoardValues>(0x19); }
    CCurrentLoopControlData& Loop() { return Get<CCurrentLoopControlData>(0x03); }
    CStoredMotorData& Motor() { return Get<CStoredMotorData>(0x1E); }
    CStoredMotorData2& Motor2() { return Get<CStoredMotorData2>(0x2D); }
    CVelocityIndicationData& Velocity() { return Get<CVelocityIndicationData>(0x33); }
    CHomingConfigurationParameters& Homing() { return Get<CHomingConfigurationParameters>(0x3F); }
    CPositionIndicationData& Position() { return Get<CPositionIndicationData>(0x3C); }
    CVoltageProtectionData& Voltage() { return Get<CVoltageProtectionData>(0x1A); }
    CAmplifierTemperatureData& Temperature() { return Get<CAmplifierTemperatureData>(0x1B); }
    CStoredUserUnits& Units() { return Get<CStoredUserUnits>(0x1D); }
    CMotorFeedbackParameters& Feedback() { return Get<CMotorFeedbackParameters>(0x42); }
    CCommandProfilerParameters& Profiler() { return Get<CCommandProfilerParameters>(0x37); }
    CAnalogOutputData& Outputs() { return Get<CAnalogOutputData>(0x14); }
    CScopeData& Scope() { return Get<CScopeData>(0x06); }
    CCommTwoParameters& CommTwo() { return Get<CCommTwoParameters>(0x46); }
    CDriveConfigurationData& Configuration() { return Get<CDriveConfigurationData>(0x2F); }
    CControlBoardValues& ControlBoard() { return Get<CControlBoardValues>(0x23); }
    CCommutationParameters& Commutation() { return Get<CCommutationParameters>(0x0B); }
    // Motor_Temp_Feedback and Velocity_Loop_Source.
    uint32_t& MotorTempFeedback() { return Configuration().slots[1]; }
    // Zero means that no velocity loop runs, and the velocity group then leaves out its
    // comparisons with the over speed limit. Tests write 1 here to bring those comparisons in.
    uint32_t& VelocityLoopSource() { return Configuration().slots[2]; }

private:
    // Owns the blocks put in by Present for the lifetime of the store. A slot without an entry
    // falls through to the block of CTestProjectStore.
    std::map<uint32_t, std::unique_ptr<CParameterData>> replacements;
};

using Group = int32_t (*)(IKdfProjectStore&, std::string&);

// One row of a rule table. The set-up changes only what the rule needs, and the expected text is
// compared whole, so a second rule that breaks by accident fails the case as well.
struct RuleCase {
    const char* name;
    // Runs on a store made for this case alone, so it can replace blocks and leave values behind
    // without reaching the next case.
    std::function<void(CRuleStore&)> setUp;
    std::string lines;  // without the header; empty: nothing appended
};

// Runs the group on a store set up by each case, behind a text already
// there, and compares what it appended and its result.
void RunCases(Group group, const std::string& header, const std::vector<RuleCase>& cases)
{
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for every case matters because the groups are not read-only: some of them
        // repair a value while they validate, such as a motor rating that is not a number.
        CRuleStore store;
        c.setUp(store);
        // The text already there shows that a group appends. One that assigned to the string, or
        // wrote its header without having a line to report, would fail the comparison.
        const std::string before = "earlier line\n";
        std::string text = before;
        const int32_t result = group(store, text);
        // The header is expected once and only together with a line. A group without a broken rule
        // must leave the text exactly as it got it.
        const std::string expected = c.lines.empty() ? before : before + header + c.lines;
        EXPECT_EQ(text, expected);
        // The result has to agree with the text: 1 when nothing was appended, 0 as soon as one
        // line was.
        EXPECT_EQ(result, c.lines.empty() ? 1 : 0);
    }
}

// Set-up for the cases that judge the initial values themselves.
void Nothing(CRuleStore&) {}

// The rules compare converted numbers, so the edges here decide which stored values count as
// equal. Truncation goes toward zero: -10.9 gives -10 signed, while the unsigned form takes every
// negative value as 0. Values outside the target range stick at its end instead of wrapping, and
// NaN becomes 0.
TEST(RuleArithmetic, ConversionTruncatesIn64BitsSaturatesAndTakesNaNAsZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The pairs around 2^31 and 2^32 tell the two conversions apart. 4294967295.5 truncates to
    // UINT32_MAX on its own, 4294967296.0 reaches the same unsigned result only by saturating, and
    // the signed result keeps counting in 64 bits for both.
    const struct {
        double value;
        int64_t signedResult;
        uint32_t unsignedResult;
    } cases[] = {
        {10.9, 10, 10},
        {-10.9, -10, 0},
        {-5.0, -5, 0},
        {2147483648.5, 2147483648, 2147483648u},
        {-2147483649.0, -2147483649, 0},
        {4294967295.5, 4294967295, UINT32_MAX},
        {4294967296.0, 4294967296, UINT32_MAX},
        {3000.5e6, 3000500000, 3000500000u},
        {1e300, INT64_MAX, UINT32_MAX},
        {-1e300, INT64_MIN, 0},
        {std::numeric_limits<double>::infinity(), INT64_MAX, UINT32_MAX},
        {nan, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RuleInteger(c.value), c.signedResult);
        EXPECT_EQ(RuleUnsigned(c.value), c.unsignedResult);
    }
    // 10.0000009 is 10000000.9 millionths. The fraction is cut off and 10000000 divided back gives
    // exactly 10.0, which lets a current limit lie a hair above its bound without breaking a rule.
    EXPECT_EQ(TruncateMillionths(10.0000009), 10.0);
    EXPECT_EQ(TruncateMillionths(-10.0000009), -10.0);
    // Beyond the 32-bit range of millionths: exact in 64 bits.
    EXPECT_EQ(TruncateMillionths(3000.5), 3000.5);
    // This is -2500250000 millionths, below the smallest 32-bit value, so a conversion through 32
    // bits would show up here.
    EXPECT_EQ(TruncateMillionths(-2500.25), -2500.25);
    // The saturated 64-bit count is divided afterwards, so the largest result is about 9.22e12 and
    // not the input.
    EXPECT_EQ(TruncateMillionths(1e300), static_cast<double>(INT64_MAX) / 1000000.0);
    EXPECT_EQ(TruncateMillionths(-1e300), static_cast<double>(INT64_MIN) / 1000000.0);
    EXPECT_EQ(TruncateMillionths(nan), 0.0);
    // 627899.9 ten-thousandths are cut to 627899, where rounding would have given 62.79.
    EXPECT_EQ(TruncateTenThousandths(62.78999), 62.7899);
    // The hundredths are rounded, unlike the two conversions above: cutting would give 64.99.
    EXPECT_EQ(RoundHundredths(64.995), 65.0);
    EXPECT_EQ(RoundHundredths(nan), 0.0);
}

TEST(ProjectRules, AStoreWithItsInitialValuesBreaksNoRule)
{
    // The control loop and commutation groups are left out of this list and start from the initial
    // values in their own tests. Every case elsewhere relies on this result, since a changed value
    // can only be blamed for a line when the untouched store reports none.
    for (Group group :
         {ValidateCurrentSection, ValidateVelocitySection, ValidatePositionSection, ValidateVoltageSection,
          ValidateDriveParametersSection, ValidateUnits, ValidateMotorParametersSection, ValidateCommandProfilerSection,
          ValidateAnalogOutputSources, ValidateScopeSelectors}) {
        // A store per group, so that a repair made by one group can't hide a broken rule from the
        // next.
        CRuleStore store;
        std::string text;
        EXPECT_EQ(group(store, text), 1);
        EXPECT_EQ(text, "");
    }
}

// An induction motor: Rated_Line_Current in the layout and bit 2 of
// Motor_Type.
CCurrentLoopControlData& Induction(CRuleStore& s)
{
    // The group treats the motor as an induction motor only when both conditions hold: the id
    // 0x3000B in the layout and the bit in the type. This replaces block 0x03, so call it first
    // and set currents and speeds on the returned block.
    CCurrentLoopControlData& loop = s.Present<CCurrentLoopControlData>(0x03, {0x3000B});
    // 4 is bit 2 alone. The type without the layout row is tested separately below, and there the
    // motor rules apply instead of the induction rules.
    loop.motorType = 4;
    return loop;
}

// The store starts with a peak and a continuous current of 1.000, and the board ratings count in
// tenths, so a rating of 5 means 0.500 and breaks the rule. Times count in thousandths: 65000
// passes as 65.000 and 65001 doesn't. Rules 8 to 11 are for induction motors, rules 12 and 13 for
// the others, and lines come out in rule order.
TEST(ProjectRules, CurrentSection)
{
    RunCases(
        ValidateCurrentSection, "\n[Current Section]\n",
        {
            {"1 peak above the board's peak", [](CRuleStore& s) { s.Power().ratedPeakCurrent = 5; },
             "Peak Current (1.000)is greater than Absolute Peak Current (0.500).\n"},
            {"1 peak compared in millionths",
             [](CRuleStore& s) {
                 // 100 tenths are 10.0. The limit below is cut to whole millionths before the
                 // comparison and so equals the rating, which passes because the rule asks for
                 // strictly greater.
                 s.Power().ratedPeakCurrent = 100;
                 s.Loop().peakCurrentLimit = 10.0000009;
                 // The motor's maximum has to rise along with the peak, otherwise rule 12 would
                 // add its own line to the case.
                 s.Motor().motorMaximumCurrent = 20.0f;
             },
             ""},
            {"1 a millionth above",
             [](CRuleStore& s) {
                 s.Power().ratedPeakCurrent = 100;
                 // One whole millionth above 10.0 survives the cut and breaks the rule. The
                 // message shows three decimals, so both numbers print as 10.000.
                 s.Loop().peakCurrentLimit = 10.000001;
                 s.Motor().motorMaximumCurrent = 20.0f;
             },
             "Peak Current (10.000)is greater than Absolute Peak Current (10.000).\n"},
            {"2 peak below continuous",
             [](CRuleStore& s) {
                 s.Loop().peakCurrentLimit = 0.25;
                 s.Loop().continuousCurrentLimit = 0.5;
             },
             "Peak Current (0.250) is less than the continuous current (0.500).\n"},
            {"3 continuous above the board's", [](CRuleStore& s) { s.Power().ratedContinuousCurrent = 5; },
             "Continuous Current (1.000) is greater than Absolute Continuous Current (0.500).\n"},
            {"4 hold time 65000 passes", [](CRuleStore& s) { s.Loop().peakCurrentHoldTime = 65000; }, ""},
            {"4 hold time 65001", [](CRuleStore& s) { s.Loop().peakCurrentHoldTime = 65001; },
             "Peak Current Time (65.001) is greater than the max Peak Current Time (65.000).\n"},
            {"5 negative hold time", [](CRuleStore& s) { s.Loop().peakCurrentHoldTime = -1; },
             "Peak Current Time (-0.001) is less than min Peak Current Time(0.000).\n"},
            {"6 foldback above", [](CRuleStore& s) { s.Loop().peakToContinuousTransitionTime = 65001; },
             "Foldback Time (65.001) is greater than the max Foldback Time (65.000).\n"},
            {"7 negative foldback prints 0.001", [](CRuleStore& s) { s.Loop().peakToContinuousTransitionTime = -5; },
             "Foldback Time (-0.005) is less than min Foldback Time(0.001).\n"},
            {"induction motor with the initial values", [](CRuleStore& s) { Induction(s); }, ""},
            {"8 continuous below no-load",
             [](CRuleStore& s) {
                 CCurrentLoopControlData& loop = Induction(s);
                 loop.noLoadMagnetizationCurrent = 2.0;
                 // Kept above the no-load current of 2.0 so that rule 9 stays silent and only rule
                 // 8 reports.
                 loop.ratedLineCurrent = 3.0;
             },
             "Continuous Current (1.000) is less than No-Load Magnetization Current (2.000).\n"},
            {"9 rated line current at no-load",
             [](CRuleStore& s) {
                 CCurrentLoopControlData& loop = Induction(s);
                 // The two currents are equal on purpose: rule 9 breaks at equality too. At 0.5
                 // the no-load current is below the continuous current of 1.0, which keeps rule 8
                 // quiet.
                 loop.noLoadMagnetizationCurrent = 0.5;
                 loop.ratedLineCurrent = 0.5;
             },
             "Rated No-Load Line Current (0.500) is less than or equal to No-Load Magnetization Current (0.500).\n"},
            {"10 rated speed above 60 Hz", [](CRuleStore& s) { Induction(s).ratedRotorBaseSpeed = 3601; },
             "Rated Speed (3601) is greater than the maximum value of (3600).\n"},
            {"10 rated speed above 50 Hz with two pole pairs",
             [](CRuleStore& s) {
                 CCurrentLoopControlData& loop = Induction(s);
                 // Selector 1 stands for 50 Hz. The bound is 50 x 60 / pole pairs, here 3000 / 2 =
                 // 1500, and the initial rated speed of 2900 exceeds it. With selector 0 and one
                 // pole pair the bound is 60 x 60 = 3600.
                 loop.ratedLineFrequency = 1;
                 loop.motorPolePairs = 2;
             },
             "Rated Speed (2900) is greater than the maximum value of (1500).\n"},
            {"10 a selector other than 0 or 1",
             [](CRuleStore& s) {
                 CCurrentLoopControlData& loop = Induction(s);
                 // Without a known line frequency there is no bound, so even 20 pole pairs, which
                 // would allow only 180 at 60 Hz, bring no line.
                 loop.ratedLineFrequency = 2;
                 loop.motorPolePairs = 20;
             },
             ""},
            {"10 skipped without pole pairs", [](CRuleStore& s) { Induction(s).motorPolePairs = 0; }, ""},
            {"11 rated speed at field weakening",
             [](CRuleStore& s) { Induction(s).fieldWeakeningThresholdSpeed = 2900; },
             "Rated Speed (2900) is less than or equal to the Field Weakening Threshold Speed(2900).\n"},
            {"12 peak above the motor's", [](CRuleStore& s) { s.Motor().motorMaximumCurrent = 0.5f; },
             "Peak Current (1.000)is greater than Motor Max Current (0.500).\n"},
            {"12 motor type bit 2 without Rated_Line_Current",
             [](CRuleStore& s) {
                 s.Loop().motorType = 4;
                 // A threshold of 5000 lies above the rated speed of 2900 and would break rule 11
                 // if the motor were taken for an induction motor. Only the line of rule 12 may
                 // appear.
                 s.Loop().fieldWeakeningThresholdSpeed = 5000;
                 s.Motor().motorMaximumCurrent = 0.5f;
             },
             "Peak Current (1.000)is greater than Motor Max Current (0.500).\n"},
            {"12 not for an induction motor",
             [](CRuleStore& s) {
                 Induction(s);
                 s.Motor().motorMaximumCurrent = 0.5f;
             },
             ""},
            {"12 motor maximum not a number",
             [](CRuleStore& s) {
                 s.Motor().motorMaximumCurrent = std::numeric_limits<float>::quiet_NaN();
                 // The maximum that is not a number is taken as -1, so any positive peak is above
                 // it. The continuous current below is lowered to the same 0.001 because rule 2
                 // would otherwise report a peak below it.
                 s.Loop().peakCurrentLimit = 0.001;
                 s.Loop().continuousCurrentLimit = 0.001;
             },
             "Peak Current (0.001)is greater than Motor Max Current (-1.000).\n"},
            {"13 continuous above the motor's", [](CRuleStore& s) { s.Motor().motorContinuousRatedCurrent = 0.5f; },
             "Continuous Current (1.000) is greater than Motor Rated Current (0.500).\n"},
            {"12 and 13 under one header in rule order",
             [](CRuleStore& s) {
                 // Set in the opposite order to the expected lines: the order of the report comes
                 // from the group and not from the assignments.
                 s.Motor().motorContinuousRatedCurrent = 0.5f;
                 s.Motor().motorMaximumCurrent = 0.75f;
             },
             "Peak Current (1.000)is greater than Motor Max Current (0.750).\n"
             "Continuous Current (1.000) is greater than Motor Rated Current (0.500).\n"},
        });
}

// Validating writes to the store. A motor rating that is not a number becomes -1 in place, so a
// caller that validates a project may find it changed afterwards even when it asks for no
// correction.
TEST(ProjectRules, AMotorRatingThatIsNotANumberIsRepairedInTheStore)
{
    CRuleStore store;
    store.Motor().motorMaximumCurrent = std::numeric_limits<float>::quiet_NaN();
    store.Motor().motorContinuousRatedCurrent = std::numeric_limits<float>::quiet_NaN();
    std::string text;
    ValidateCurrentSection(store, text);
    EXPECT_EQ(store.Motor().motorMaximumCurrent, -1.0f);
    EXPECT_EQ(store.Motor().motorContinuousRatedCurrent, -1.0f);

    // The maximum speed is repaired by the velocity group and not by the current group, which is
    // why it is set only now and followed by a call of the other function.
    store.Motor().motorMaximumSpeed = std::numeric_limits<float>::quiet_NaN();
    ValidateVelocitySection(store, text);
    EXPECT_EQ(store.Motor().motorMaximumSpeed, -1.0f);
}

// Output_Switching_Frequency 1 gives VMAX = (2^15 - 2^-16) x 500.
constexpr const char* kVmax = "16383999.9924";

TEST(ProjectRules, VelocitySection)
{
    // Builds a case in which one velocity limit is 2e7, beyond the VMAX of about 1.638e7 that
    // belongs to a switching frequency of 1. The over speed limit goes to 3e7 and so lies out of
    // range itself.
    auto out = [](double CVelocityIndicationData::*value, const char* name) {
        // The expected lines stay empty here and are filled in by the loop below. A case pushed
        // without that step would claim that the group reports nothing.
        return RuleCase{name,
                        [value](CRuleStore& s) {
                            s.Power().outputSwitchingFrequency = 1.0;
                            s.Velocity().*value = 2e7;
                            s.Velocity().motorOverSpeedLimit = 3e7;
                        },
                        ""};
    };
    // A vector and not a braced argument, since part of the rows is generated. The initial over
    // speed limit is 200000 and the initial switching frequency puts VMAX far above it, so a case
    // lowers the frequency to 1 when it is about VMAX.
    std::vector<RuleCase> cases = {
        {"motor over speed",
         [](CRuleStore& s) {
             s.Power().outputSwitchingFrequency = 1.0;
             s.Velocity().motorOverSpeedLimit = 2e7;
         },
         std::string("Motor Over Speed (20000000.0000) is out of range (") + kVmax + ").\n"},
    };
    const struct {
        double CVelocityIndicationData::*value;
        const char* line;
    } others[] = {
        {&CVelocityIndicationData::zeroSpeedLimit, "Zero Speed Limit"},
        {&CVelocityIndicationData::velocityAtSpeedLimit, "Velocity At Speed Limit"},
        {&CVelocityIndicationData::velocityLoopFollowingErrorLimit, "Velocity Loop following Error Limit"},
        {&CVelocityIndicationData::positiveVelocityLimit, "Positive Velocity Limit"},
    };
    for (const auto& o : others) {
        RuleCase c = out(o.value, o.line);
        // The over speed is out of range too: its line comes first.
        c.lines = std::string("Motor Over Speed (30000000.0000) is out of range (") + kVmax + ").\n" + o.line +
                  " (20000000.0000) is out of range (" + kVmax + ").\n";
        // RuleCase keeps only the pointer to its name. The line texts used as names are string
        // literals, so they outlive the vector.
        cases.push_back(c);
    }
    // The VMAX check of the negative limit looks upward only. -2e7 is far beyond -VMAX and still
    // passes while no velocity loop runs.
    cases.push_back({"negative limit below -VMAX is in range",
                     [](CRuleStore& s) {
                         s.Power().outputSwitchingFrequency = 1.0;
                         s.Velocity().negativeVelocityLimit = -2e7;
                     },
                     ""});
    cases.push_back({"negative limit above VMAX",
                     [](CRuleStore& s) {
                         s.Power().outputSwitchingFrequency = 1.0;
                         s.Velocity().negativeVelocityLimit = 2e7;
                     },
                     std::string("Negative Velocity Limit (20000000.0000) is out of range (") + kVmax + ").\n"});
    cases.push_back({"negative limit below -VMAX with a velocity loop",
                     [](CRuleStore& s) {
                         s.Power().outputSwitchingFrequency = 1.0;
                         // With a velocity loop the size of the limit counts: 2e7 without its sign
                         // is above the over speed limit of 200000. The VMAX line stays away
                         // because the value itself is negative.
                         s.VelocityLoopSource() = 1;
                         s.Velocity().negativeVelocityLimit = -2e7;
                     },
                     "The absolute value of Negative Velocity Limits (20000000.0000) must be less than Motor over "
                     "Speed (200000.0000).\n"});
    cases.push_back({"positive limit above over speed with a velocity loop",
                     [](CRuleStore& s) {
                         s.VelocityLoopSource() = 1;
                         s.Velocity().positiveVelocityLimit = 300000.0;
                     },
                     "Positive Velocity Limits (300000.0000) must be less than Motor Over Speed (200000.0000).\n"});
    cases.push_back({"positive limit above over speed without a velocity loop",
                     [](CRuleStore& s) { s.Velocity().positiveVelocityLimit = 300000.0; }, ""});
    cases.push_back({"equal limits pass",
                     [](CRuleStore& s) {
                         // 200000 on both sides equals the over speed limit exactly. The
                         // comparison is strict, so neither limit is reported, whatever the
                         // message says about being less.
                         s.VelocityLoopSource() = 1;
                         s.Velocity().positiveVelocityLimit = 200000.0;
                         s.Velocity().negativeVelocityLimit = -200000.0;
                     },
                     ""});
    RunCases(ValidateVelocitySection, "\n[Velocity Section]\n", cases);
}

// The homing bounds follow from the switching frequency: 20 initially, times 500, gives f = 10000.
// Speeds may reach (65536 - 2^-16) x f = 655359999.84741 and accelerations (1 - 2^-32) x f x f =
// 99999999.97672. The position limits are plain integers and are compared as they are.
TEST(ProjectRules, PositionSection)
{
    RunCases(ValidatePositionSection, "\n[Position Section]\n",
             {
                 {"1 homing acceleration", [](CRuleStore& s) { s.Homing().acceleration = 2e8; },
                  "Homing Acceleration exceeded the maximum value (99999999.97672).\n"},
                 {"2 speed searching the switch", [](CRuleStore& s) { s.Homing().speedDuringSearchForSwitch = 7e8; },
                  "Homing speed during search for switch exceeded the maximum value (655359999.84741).\n"},
                 {"3 speed searching zero", [](CRuleStore& s) { s.Homing().speedDuringSearchForZero = 7e8; },
                  "Homing speed during search for Zero exceeded the maximum value (655359999.84741).\n"},
                 {"4 limits control 3 passes", [](CRuleStore& s) { s.Position().positionLimitsControl = 3; }, ""},
                 {"4 limits control 4", [](CRuleStore& s) { s.Position().positionLimitsControl = 4; },
                  "Position Limits Control exceeded the maximum value (3).\n"},
                 {"5 measured limits crossed",
                  [](CRuleStore& s) {
                      // Both limits are moved so that the upper one ends below the lower one. Only
                      // this crossing breaks the rule, and the next case shows that equal limits
                      // pass.
                      s.Position().upperMeasuredPositionLimit = -5;
                      s.Position().lowerMeasuredPositionLimit = 5;
                  },
                  "Max Measured Position Limit(-5) must be greater than Min Measured Position Limit(5).\n"},
                 {"5 equal measured limits pass",
                  [](CRuleStore& s) {
                      s.Position().upperMeasuredPositionLimit = 5;
                      s.Position().lowerMeasuredPositionLimit = 5;
                  },
                  ""},
                 {"6 command limits crossed",
                  [](CRuleStore& s) {
                      s.Position().upperTargetPositionLimit = -5;
                      s.Position().lowerTargetPositionLimit = 5;
                  },
                  "Max Position Command Limit(-5) must be greater than Min Position Command Limit(5).\n"},
             });
}

// One text serves every shunt failure, so the report alone doesn't tell which resistance or
// current caused it. The case names carry that detail.
constexpr const char* kShuntLine =
    "Values for external power and resistance exceeded the power rating of the shunt device\n";

// A shunt set-up: the board's configuration, regulator, external and
// internal resistance and the internal current.
std::function<void(CRuleStore&)> Shunt(uint32_t cfg, uint32_t reg, uint32_t rext, uint32_t r, uint32_t imax)
{
    // Captures by value because the returned function runs later, when the parameters are gone.
    // The first, fourth and fifth argument go to the power board, the regulator and the external
    // resistance to the voltage block.
    return [=](CRuleStore& s) {
        s.Power().shuntConfiguration = cfg;
        s.Power().internalShuntResistance = r;
        s.Power().internalShuntMaximumContinuousCurrent = imax;
        s.Voltage().shuntRegulatorConfiguration = reg;
        s.Voltage().externalShuntResistance = rext;
    };
}

// Bus voltages are stored in tenths of a volt and the limits are compared as whole volts, so 3850
// means 385 V and a limit of 399.7 is judged and printed as 400. The shunt is examined only when
// both a configuration and a regulator setting are present. In the wrap case 10 + 0xFFFFFFF6 is 0
// in 32 bits, and the group must report it rather than divide by that sum.
TEST(ProjectRules, VoltageSection)
{
    RunCases(ValidateVoltageSection, "\n[Voltage Section]\n",
             {
                 {"1 over-voltage 399.7 is 400",
                  [](CRuleStore& s) {
                      // 3990 tenths are 399 V, one less than the 400 V the limit comes out as. In
                      // the next case the board allows 400 V and the same limit passes.
                      s.Power().busOverVoltage = 3990;
                      s.Voltage().overVoltageLimit = 399.7;
                  },
                  "Over Voltage Limit(400) can not exceed 399.\n"},
                 {"1 over-voltage 399.7 within 400",
                  [](CRuleStore& s) {
                      s.Power().busOverVoltage = 4000;
                      s.Voltage().overVoltageLimit = 399.7;
                  },
                  ""},
                 {"2 over-voltage below the bus minimum",
                  [](CRuleStore& s) {
                      // The bus minimum becomes 55 V. The over-voltage limit of 50 lies under it,
                      // and the under-voltage limit of 55 meets the minimum exactly but exceeds
                      // the over-voltage limit, so two lines appear.
                      s.Power().busUnderVoltage = 550;
                      s.Voltage().overVoltageLimit = 50.0;
                      s.Voltage().underVoltageLimit = 55.0;
                  },
                  "Over Voltage Limit(50) can not drop below 55.\n"
                  "Under Voltage Limit(55) can not exceed Over Voltage Limit (50).\n"},
                 {"3 under-voltage 49.2 is 50",
                  [](CRuleStore& s) {
                      // 49.2 is judged as 50 V, which is still below the 51 V set here. At a
                      // minimum of 500 tenths the same limit passes.
                      s.Power().busUnderVoltage = 510;
                      s.Voltage().underVoltageLimit = 49.2;
                  },
                  "Under Voltage Limit(50) can not drop below 51.\n"},
                 {"3 under-voltage 49.2 at 50 passes",
                  [](CRuleStore& s) {
                      s.Power().busUnderVoltage = 500;
                      s.Voltage().underVoltageLimit = 49.2;
                  },
                  ""},
                 {"4 under-voltage above the bus maximum",
                  [](CRuleStore& s) {
                      // Both limits are one volt above the bus maximum of 385. They equal each
                      // other, so the comparison between the two adds no third line.
                      s.Voltage().overVoltageLimit = 386.0;
                      s.Voltage().underVoltageLimit = 386.0;
                  },
                  "Over Voltage Limit(386) can not exceed 385.\n"
                  "Under Voltage Limit(386) can not exceed 385.\n"},
                 {"5 under-voltage above over-voltage",
                  [](CRuleStore& s) {
                      s.Voltage().overVoltageLimit = 150.0;
                      s.Voltage().underVoltageLimit = 200.0;
                  },
                  "Under Voltage Limit(200) can not exceed Over Voltage Limit (150).\n"},
                 {"negative limits",
                  [](CRuleStore& s) {
                      // Negative limits become 0 in the unsigned conversion, even -1e300, and are
                      // printed as 0. Since both are 0, only the bus minimum of 65 V is reported,
                      // once for each limit.
                      s.Voltage().overVoltageLimit = -100.0;
                      s.Voltage().underVoltageLimit = -1e300;
                  },
                  "Over Voltage Limit(0) can not drop below 65.\n"
                  "Under Voltage Limit(0) can not drop below 65.\n"},
                 {"shunt: no configuration", Shunt(0, 2, 0, 0, 0), ""},
                 {"shunt: no regulator", Shunt(3, 0, 0, 0, 0), ""},
                 {"shunt: Cfg 3, Reg 2, no external resistance", Shunt(3, 2, 0, 0, 0), kShuntLine},
                 {"shunt: Cfg 1, Reg 1, no external resistance", Shunt(1, 1, 0, 0, 0), ""},
                 {"shunt: Cfg 2, no external resistance", Shunt(2, 1, 0, 0, 0), kShuntLine},
                 {"shunt: parallel current above the limit", Shunt(3, 3, 10, 10, 10), kShuntLine},
                 {"shunt: parallel current within the limit", Shunt(3, 3, 10, 10, 100), ""},
                 {"shunt: external current above the limit", Shunt(3, 2, 10, 10, 10), kShuntLine},
                 {"shunt: external shunt alone above the limit", Shunt(2, 1, 10, 0, 10), kShuntLine},
                 {"shunt: external shunt alone within the limit", Shunt(2, 1, 10, 0, 100), ""},
                 // 2^32 - Rext makes the sum of the resistances wrap to 0.
                 {"shunt: resistances whose sum wraps", Shunt(3, 3, 10, 0xFFFFFFF6u, 1000), kShuntLine},
             });
}

// The drive's temperature levels in the layout, the board's limits 100.
CAmplifierTemperatureData& DriveLevels(CRuleStore& s)
{
    s.Power().digitalTemperatureSensorInhibitValue = 100;
    s.Power().digitalTemperatureSensorEnableValue = 100;
    // The two ids bring the drive's disable and enable level into the layout, without which the
    // group leaves the drive's levels alone. The temperature block is replaced here, so levels
    // have to be set after this call. The board limits of 100 leave room for the initial levels.
    return s.Present<CAmplifierTemperatureData>(0x1B, {0x1B0000, 0x1B0001});
}

// A drive level l reads 106 x l - 22.02 degrees, so the initial levels are 62.78 for disable and
// 52.18 for enable. The enable value must also stay 5 degrees below the disable value: a level of
// 0.76 reads 58.54 and exceeds 57.78. The external levels are already degrees and count only with
// motor temperature feedback.
TEST(ProjectRules, DriveParametersSection)
{
    RunCases(ValidateDriveParametersSection, "\n[Drive Parameters Section]\n",
             {
                 {"drive levels within the limits", [](CRuleStore& s) { DriveLevels(s); }, ""},
                 {"drive disable above the inhibit value",
                  [](CRuleStore& s) {
                      DriveLevels(s);
                      s.Power().digitalTemperatureSensorInhibitValue = 60;
                  },
                  "Drive's Over Temperature Disable value (62.78), exceeds internal limit(60.00)\n"},
                 {"drive enable above disable - 5",
                  [](CRuleStore& s) { DriveLevels(s).driveAnalogTemperatureEnableLevel = 0.76; },
                  "Drive's Over Temperature Enable value (58.54) exceeds the Disable value - 5.0 degrees (57.78)\n"},
                 {"drive enable above the enable value",
                  [](CRuleStore& s) {
                      DriveLevels(s);
                      s.Power().digitalTemperatureSensorEnableValue = 50;
                  },
                  "Drive's Over Temperature Enable value (52.18), exceeds internal limit(50.00)\n"},
                 {"no gain constant",
                  [](CRuleStore& s) {
                      DriveLevels(s);
                      s.Power().digitalTemperatureSensorInhibitValue = 0;
                      s.Power().digitalTemperatureSensorEnableValue = 0;
                      // With no gain a level can't be turned into degrees, so the drive's rules
                      // are skipped. The limits of 0 above would otherwise be exceeded by both
                      // levels.
                      s.Power().analogTemperatureGainConstant = 0;
                  },
                  ""},
                 {"disable level absent from the layout",
                  [](CRuleStore& s) {
                      // DriveLevels is not called here, so the block has no level in its layout.
                      // Limits of 0 would break both rules if the group judged the levels anyway.
                      s.Power().digitalTemperatureSensorInhibitValue = 0;
                      s.Power().digitalTemperatureSensorEnableValue = 0;
                  },
                  ""},
                 {"external disable above the motor's maximum",
                  [](CRuleStore& s) {
                      s.MotorTempFeedback() = 1;
                      s.Temperature().externalAnalogTemperatureDisableLevel = 120.0;
                  },
                  "External Disable level (120.00), exceeds the Max Motor Temperature level (100.00)\n"},
                 {"external enable above disable - 5",
                  [](CRuleStore& s) {
                      s.MotorTempFeedback() = 1;
                      // The initial external disable level is 65, so the enable level may reach
                      // 60. 61 breaks the rule, and the following case shows that exactly 60
                      // passes.
                      s.Temperature().externalAnalogTemperatureEnableLevel = 61.0;
                  },
                  "External Enable level (61.00), exceeds the disable value - 5.0 degrees (60.00)\n"},
                 {"external enable exactly 5 degrees below passes",
                  [](CRuleStore& s) {
                      s.MotorTempFeedback() = 1;
                      s.Temperature().externalAnalogTemperatureEnableLevel = 60.0;
                  },
                  ""},
                 {"external enable above the motor's maximum - 5",
                  [](CRuleStore& s) {
                      s.MotorTempFeedback() = 1;
                      // A maximum of 80 allows an enable level of 75. The 76 set below is far
                      // under the disable level of 120 minus 5, so the line about the disable
                      // value stays away and the one about the motor's maximum appears.
                      s.Motor2().motorMaximumTemperature = 80.0f;
                      s.Temperature().externalAnalogTemperatureDisableLevel = 120.0;
                      s.Temperature().externalAnalogTemperatureEnableLevel = 76.0;
                  },
                  "External Disable level (120.00), exceeds the Max Motor Temperature level (80.00)\n"
                  "External Enable level (76.00), exceeds the Max Motor Temperature level - 5.0 degrees (75.00)\n"},
                 {"no motor temperature feedback",
                  [](CRuleStore& s) {
                      // Zero switches the external part off, so levels well beyond the motor's
                      // maximum bring no line.
                      s.MotorTempFeedback() = 0;
                      s.Temperature().externalAnalogTemperatureDisableLevel = 120.0;
                      s.Temperature().externalAnalogTemperatureEnableLevel = 119.0;
                  },
                  ""},
             });
}

// A unit word holds two indexes, one in each of its two low bytes, and each has its own limit.
// Commutation types 3 and 5 mean a linear motor, whose distance tables are longer: 0x0808 is
// accepted there, while a rotary motor allows neither index to reach 7. Masses stop before 4 for
// both kinds.
TEST(ProjectRules, Units)
{
    std::vector<RuleCase> cases = {
        {"0x0808 distance on a linear motor",
         [](CRuleStore& s) {
             s.Motor2().motorCommutationType = 3;
             s.Units().userPositionUnit = 0x0808;
         },
         ""},
        {"0x0808 distance on a rotary motor", [](CRuleStore& s) { s.Units().userPositionUnit = 0x0808; },
         "Motor/Load Distance parameter is out of range.\n"},
        {"commutation type 7 is judged rotary",
         [](CRuleStore& s) {
             // Types outside the known ones are judged by the rotary limits, so the word that a
             // linear motor accepts is reported here.
             s.Motor2().motorCommutationType = 7;
             s.Units().userPositionUnit = 0x0808;
         },
         "Motor/Load Distance parameter is out of range.\n"},
        {"mass unit 4 on a linear motor",
         [](CRuleStore& s) {
             s.Motor2().motorCommutationType = 5;
             s.Units().baseDistanceMass = 0x104;
         },
         "Base Distance/Mass parameter is out of range.\n"},
        {"mass unit 4 on a rotary motor", [](CRuleStore& s) { s.Units().baseDistanceMass = 0x104; },
         "Base Distance/Mass parameter is out of range.\n"},
    };
    // The rows stand in the order of the limits further down, and the loop pairs the two arrays by
    // index. A word added here needs its limit at the same position.
    const struct {
        int32_t CStoredUserUnits::*word;
        const char* line;
    } words[] = {
        {&CStoredUserUnits::baseDistanceMass, "Base Distance/Mass parameter is out of range.\n"},
        {&CStoredUserUnits::baseTemperatureTime, "Base Temperature/Time parameter is out of range.\n"},
        {&CStoredUserUnits::userPositionUnit, "Motor/Load Distance parameter is out of range.\n"},
        {&CStoredUserUnits::userVelocityDistanceUnit, "Motor/Load Velocity Distance parameter is out of range.\n"},
        {&CStoredUserUnits::userVelocityTimeUnit, "Motor/Load Velocity Time parameter is out of range.\n"},
        {&CStoredUserUnits::userAccelerationVelocityDistanceUnit,
         "Motor/Load Acceleration Velocity Distance parameter is out of range.\n"},
        {&CStoredUserUnits::userAccelerationVelocityTimeUnit,
         "Motor/Load Acceleration Velocity Time parameter is out of range.\n"},
        {&CStoredUserUnits::userAccelerationTimeUnit, "Motor/Load Acceleration Time parameter is out of range.\n"},
        {&CStoredUserUnits::userTorqueForce, "Motor/Load Torque Force parameter is out of range.\n"},
        {&CStoredUserUnits::userTorqueDistanceUnit, "Motor/Load Torque Distance parameter is out of range.\n"},
    };
    // Each word with a high part at its limit for a linear motor, and at the
    // largest low byte a linear motor accepts there.
    const struct {
        // The high part is the first value that is refused and the low one the last that is
        // accepted, so the two fields are used differently in the cases below.
        int32_t high;
        int32_t low;
    } linearLimits[] = {{0x900, 3}, {0x400, 4}, {0x900, 8}, {0x900, 8}, {0x500, 4},
                        {0x900, 8}, {0x500, 4}, {0x500, 4}, {0x400, 3}, {0x900, 8}};
    for (std::size_t i = 0; i < std::size(words); ++i) {
        const auto word = words[i].word;
        const auto limit = linearLimits[i];
        // The high index sits at its limit with a harmless low index of 1. For the mass word that
        // is 0x901, which must be reported.
        cases.push_back({words[i].line,
                         [word, limit](CRuleStore& s) {
                             s.Motor2().motorCommutationType = 3;
                             s.Units().*word = limit.high | 1;
                         },
                         words[i].line});
        cases.push_back({words[i].line,
                         [word, limit](CRuleStore& s) {
                             s.Motor2().motorCommutationType = 3;
                             // One step below the high limit, joined with the largest low index:
                             // 0x800 | 3 = 0x803 for the mass word. Both indexes are at their last
                             // accepted value and nothing may be reported.
                             s.Units().*word = (limit.high - 0x100) | limit.low;
                         },
                         ""});
    }
    RunCases(ValidateUnits, "\n[Software Parameters Section]\n", cases);

    CRuleStore store;
    // Validation also writes here: an unknown commutation type is put to 0 in the store, whether
    // or not a unit word is reported.
    store.Motor2().motorCommutationType = 7;
    std::string text;
    ValidateUnits(store, text);
    EXPECT_EQ(store.Motor2().motorCommutationType, 0u);
}

// Rated current and maximum both start at 1.00 and equality passes. A maximum that is not a number
// becomes -1, so the initial rated current and even a phase detection current of 0.00 exceed it.
TEST(ProjectRules, MotorParametersSection)
{
    RunCases(
        ValidateMotorParametersSection, "\n[Motor Parameters Section]\n",
        {
            {"1 rated above maximum", [](CRuleStore& s) { s.Motor().motorContinuousRatedCurrent = 2.0f; },
             "Motor Rated Current (2.00), exceeds the Motor Max Current (1.00)\n"},
            {"2 phase detection above maximum", [](CRuleStore& s) { s.Feedback().maximumPhaseDetectionCurrent = 1.5; },
             "Maximum Phase Detection Current (1.50), exceeds the Motor Max Current (1.00)\n"},
            {"maximum not a number",
             [](CRuleStore& s) { s.Motor().motorMaximumCurrent = std::numeric_limits<float>::quiet_NaN(); },
             "Motor Rated Current (1.00), exceeds the Motor Max Current (-1.00)\n"
             "Maximum Phase Detection Current (0.00), exceeds the Motor Max Current (-1.00)\n"},
            {"both, in rule order",
             [](CRuleStore& s) {
                 s.Motor().motorContinuousRatedCurrent = 2.0f;
                 s.Feedback().maximumPhaseDetectionCurrent = 1.5;
             },
             "Motor Rated Current (2.00), exceeds the Motor Max Current (1.00)\n"
             "Maximum Phase Detection Current (1.50), exceeds the Motor Max Current (1.00)\n"},
        });
}

// A presentId of 0 keeps the store's own profiler block. Any other id replaces the block first, so
// the rate is written to the one the group will read.
std::function<void(CRuleStore&)> Rate(uint32_t index, double value, uint32_t presentId = 0)
{
    return [=](CRuleStore& s) {
        // The block is put in place when the set-up runs and not when the table is built, because
        // each case gets a store of its own.
        CCommandProfilerParameters& p =
            presentId != 0 ? s.Present<CCommandProfilerParameters>(0x37, {presentId}) : s.Profiler();
        p.changeLimits[index] = value;
    };
}

// Without a mode rate in the layout the group checks rates 0 to 3, and with one it checks rates 4
// to 19 instead. Signs don't count, so -40000 is judged and printed as 40000. The largest accepted
// rate is 32768 - 2^-32, which makes 32768 itself too large.
TEST(ProjectRules, CommandProfilerSection)
{
    // Either of these two ids is enough to make the group turn to the mode rates. Each run of four
    // indexes belongs to one mode: 4 to 7 custom, 8 to 11 torque, 12 to 15 velocity, 16 to 19
    // position.
    constexpr uint32_t kCustom = 0x370006;
    constexpr uint32_t kConfig0 = 0x37001C;
    RunCases(ValidateCommandProfilerSection, "\n[Command Profiler Section]\n",
             {
                 {"basic 0", Rate(0, 40000.0), "Positive Target Increase (40000.000000) exceeds the maximum value.\n"},
                 {"basic 0 negative", Rate(0, -40000.0),
                  "Positive Target Increase (40000.000000) exceeds the maximum value.\n"},
                 {"basic 1", Rate(1, 32768.0), "Positive Target Decrease (32768.000000) exceeds the maximum value.\n"},
                 {"basic 2", Rate(2, 40000.0), "Negative Target Increase (40000.000000) exceeds the maximum value.\n"},
                 {"basic 3", Rate(3, 40000.0), "Negative Target Decrease (40000.000000) exceeds the maximum value.\n"},
                 {"basic at the bound", Rate(3, 32768.0 - 0x1p-32), ""},
                 {"a mode rate without mode rates in the layout", Rate(4, 40000.0), ""},
                 {"custom", Rate(4, 40000.0, kCustom),
                  "Positive Target Increase Custom (40000.000000) exceeds the maximum value.\n"},
                 {"custom by configuration 0", Rate(7, 40000.0, kConfig0),
                  "Negative Target Decrease Custom (40000.000000) exceeds the maximum value.\n"},
                 {"torque", Rate(10, 40000.0, kCustom),
                  "Negative Target Increase Torque (40000.000000) exceeds the maximum value.\n"},
                 {"velocity", Rate(15, -40000.0, kCustom),
                  "Negative Target Decrease Velocity (40000.000000) exceeds the maximum value.\n"},
                 {"position", Rate(17, 40000.0, kCustom),
                  "Positive Target Decrease Position (40000.000000) exceeds the maximum value.\n"},
                 {"a basic rate with mode rates in the layout", Rate(0, 40000.0, kCustom), ""},
                 {"two rates in the reported order",
                  [](CRuleStore& s) {
                      // Rate 2 is set first but reported second: the group names the negative
                      // decrease, index 3, before the negative increase, index 2.
                      s.Profiler().changeLimits[2] = 40000.0;
                      s.Profiler().changeLimits[3] = 50000.0;
                  },
                  "Negative Target Decrease (50000.000000) exceeds the maximum value.\n"
                  "Negative Target Increase (40000.000000) exceeds the maximum value.\n"},
             });
}

// One word carries two selections of 16 bits. 160 is the last accepted number and 161 the first
// refused one, for each half separately, and the lower half is reported before the upper.
TEST(ProjectRules, AnalogOutputSources)
{
    RunCases(ValidateAnalogOutputSources, "\n[I/O Section]\n",
             {
                 {"one: upper 161, lower 160", [](CRuleStore& s) { s.Outputs().outputOneSource = (161u << 16) | 160u; },
                  "AnalogOutput One Source enum - upper value (161) is invalid.\n"},
                 {"one: lower 161", [](CRuleStore& s) { s.Outputs().outputOneSource = 161u; },
                  "AnalogOutput One Source enum - lower value (161) is invalid.\n"},
                 {"two: lower 200", [](CRuleStore& s) { s.Outputs().outputTwoSource = 200u; },
                  "AnalogOutput Two Source enum - lower value (200) is invalid.\n"},
                 {"two: upper 65535", [](CRuleStore& s) { s.Outputs().outputTwoSource = 0xFFFF0000u; },
                  "AnalogOutput Two Source enum - upper value (65535) is invalid.\n"},
                 {"all four",
                  [](CRuleStore& s) {
                      s.Outputs().outputOneSource = (170u << 16) | 171u;
                      s.Outputs().outputTwoSource = (172u << 16) | 173u;
                  },
                  "AnalogOutput One Source enum - lower value (171) is invalid.\n"
                  "AnalogOutput One Source enum - upper value (170) is invalid.\n"
                  "AnalogOutput Two Source enum - lower value (173) is invalid.\n"
                  "AnalogOutput Two Source enum - upper value (172) is invalid.\n"},
             });
}

// A selector holds two numbers in its low and its high byte. Bytes from 161 up are reported: 0xA1
// is 161 and 0xA0, which passes, is 160. The low byte comes before the high byte.
TEST(ProjectRules, ScopeSelectors)
{
    RunCases(ValidateScopeSelectors, "\n[Scope Data Section]\n",
             {
                 {"trigger 0xA1A1", [](CRuleStore& s) { s.Scope().triggerSelector = 0xA1A1; },
                  "Trigger selector's low BYTE(161) is out of range (0 - 161).\n"
                  "Trigger selector's high BYTE(161) is out of range (0 - 161).\n"},
                 {"trigger 0xA0A0", [](CRuleStore& s) { s.Scope().triggerSelector = 0xA0A0; }, ""},
                 {"parameter 1 low", [](CRuleStore& s) { s.Scope().parameterSelectors[0] = 0x00A5; },
                  "Parameter 1 selector's low BYTE(165) is out of range (0 - 161).\n"},
                 {"parameter 8 high", [](CRuleStore& s) { s.Scope().parameterSelectors[7] = 0xB200; },
                  "Parameter 8 selector's high BYTE(178) is out of range (0 - 161).\n"},
                 {"trigger before parameter 3",
                  [](CRuleStore& s) {
                      // The parameter is set before the trigger, yet the trigger's line comes
                      // first, followed by the parameters in ascending order. 0x00FF leaves the
                      // trigger's high byte at 0, so only one trigger line is expected.
                      s.Scope().parameterSelectors[2] = 0xA1A1;
                      s.Scope().triggerSelector = 0x00FF;
                  },
                  "Trigger selector's low BYTE(255) is out of range (0 - 161).\n"
                  "Parameter 3 selector's low BYTE(161) is out of range (0 - 161).\n"
                  "Parameter 3 selector's high BYTE(161) is out of range (0 - 161).\n"},
             });
}

// The header of a project whose power and control board sections hold the
// blocks' initial values.
KdfProjectHeader MatchingHeader(CRuleStore& s)
{
    KdfProjectHeader h;
    // The header is copied from the store as it is now. A later change to the power board makes
    // the two differ, and one of the cases below uses exactly that.
    CPowerBoardValues& p = s.Power();
    h.ratedPeakCurrent = p.ratedPeakCurrent;
    h.ratedContinuousCurrent = p.ratedContinuousCurrent;
    h.busOverVoltage = p.busOverVoltage;
    h.busUnderVoltage = p.busUnderVoltage;
    h.maxSwitchingFrequency = p.maximumSwitchingFrequency;
    h.ratedShuntPower = p.shuntRegulatorRatedPower;
    h.internalShuntResistance = p.internalShuntResistance;
    h.internalShuntInductance = static_cast<uint32_t>(p.internalShuntInductance);
    h.maxShuntFrequency = p.internalShuntRegulatorMaximumFrequency;
    h.internalShuntMaxContinuousCurrent = p.internalShuntMaximumContinuousCurrent;
    // The header's flag is bit 1 of the configuration alone: 1 gives 0, while 2 and 3 give 1.
    h.externalShunt = static_cast<uint8_t>((p.shuntConfiguration >> 1) & 1);
    h.powerBoardName = p.GetName();
    h.controlBoardName = s.Get<CControlBoardValues>(0x23).GetName();
    return h;
}

// Every field is checked by equality against the board sections, and each difference brings one
// line. The table is in the order of the report, which the last part depends on.
TEST(ProjectRules, DriveConfigurationSection)
{
    const struct {
        // Takes both sides, since a mismatch can start from either one. The shunt row changes the
        // board and the other rows change the header.
        std::function<void(KdfProjectHeader&, CRuleStore&)> change;
        const char* line;
    } cases[] = {
        {[](KdfProjectHeader& h, CRuleStore&) { h.ratedPeakCurrent += 1; },
         "Rated Peak Current does not match the PowerBoard Section's corresponding parameter.\n"},
        {[](KdfProjectHeader& h, CRuleStore&) { h.ratedContinuousCurrent += 1; },
         "Rated Continuous Current does not match the PowerBoard Section's corresponding parameter.\n"},
        {[](KdfProjectHeader& h, CRuleStore&) { h.busOverVoltage += 1; },
         "Bus Over Voltage does not match the PowerBoard Section's corresponding parameter.\n"},
        {[](KdfProjectHeader& h, CRuleStore&) { h.busUnderVoltage += 1; },
         "Bus Under Voltage does not match the PowerBoard Section's corresponding parameter.\n"},
        {[](KdfProjectHeader& h, CRuleStore&) { h.maxSwitchingFrequency += 1; },
         "Max Switching Freq does not match the PowerBoard Section's corresponding parameter.\n"},
        {[](KdfProjectHeader& h, CRuleStore&) { h.ratedShuntPower += 1; },
         "Rated Shunt Power does not match the PowerBoard Section's corresponding parameter.\n"},
        {[](KdfProjectHeader& h, CRuleStore&) { h.internalShuntResistance += 1; },
         "Internal Shunt Resistance does not match the PowerBoard Section's corresponding parameter.\n"},
        {[](KdfProjectHeader& h, CRuleStore&) { h.maxShuntFrequency += 1; },
         "Max Shunt Freq does not match the PowerBoard Section's corresponding parameter.\n"},
        {[](KdfProjectHeader& h, CRuleStore&) { h.internalShuntMaxContinuousCurrent += 1; },
         "Internal Shunt Max Cont Current does not match the PowerBoard Section's corresponding parameter.\n"},
        {[](KdfProjectHeader&, CRuleStore& s) { s.Power().shuntConfiguration = 2; },
         "Shunt Configuration does not match the PowerBoard Section's corresponding parameter.\n"},
        {[](KdfProjectHeader& h, CRuleStore&) { h.powerBoardName += "x"; },
         "Powerboard name does not match the PowerBoard Section's corresponding parameter.\n"},
        {[](KdfProjectHeader& h, CRuleStore&) { h.controlBoardName = "control board"; },
         "Controlboard name does not match the ControlBoard Section's corresponding parameter.\n"},
    };
    const std::string header = "\n[Drive Configuration Section]\n";
    {
        CRuleStore store;
        KdfProjectHeader h = MatchingHeader(store);
        std::string text;
        EXPECT_EQ(ValidateDriveConfigurationSection(store, h, text), 1);
        EXPECT_EQ(text, "");
        // Bit 0 of the configuration is not the header's flag.
        store.Power().shuntConfiguration = 1;
        // The header was taken while bit 1 was clear, and configuration 1 leaves that bit clear,
        // so the two still agree.
        EXPECT_EQ(ValidateDriveConfigurationSection(store, h, text), 1);
        EXPECT_EQ(text, "");
        // The board's inductance is the one the store held before the
        // project: the header alone gives it.
        h.internalShuntInductance = 7;
        EXPECT_EQ(ValidateDriveConfigurationSection(store, h, text), 1);
        EXPECT_EQ(text, "");
    }
    // Collects the single lines in table order. They become the expected text of the last check,
    // where all differences exist at once.
    std::string all;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CRuleStore store;
        KdfProjectHeader h = MatchingHeader(store);
        // The header already matches the store at this point, so the one change made here is the
        // only possible cause of a line.
        c.change(h, store);
        std::string text;
        EXPECT_EQ(ValidateDriveConfigurationSection(store, h, text), 0);
        EXPECT_EQ(text, header + c.line);
        all += c.line;
    }
    CRuleStore store;
    KdfProjectHeader h = MatchingHeader(store);
    // The changes touch different fields and so don't undo one another. The text must then be one
    // header followed by every line in the order of the table.
    for (const auto& c : cases)
        c.change(h, store);
    std::string text;
    EXPECT_EQ(ValidateDriveConfigurationSection(store, h, text), 0);
    EXPECT_EQ(text, header + all);
}

// Covers what the single group tests can't: the order of the groups, one header for each group
// that reports, and the repairs that a whole run makes.
TEST(ProjectRules, ValidateProjectRunsEveryGroupInOrder)
{
    {
        CRuleStore store;
        std::string text;
        EXPECT_EQ(ValidateProject(store, text), 1);
        EXPECT_EQ(text, "");
    }
    {
        // A voltage and a current rule: two headers, current first.
        CRuleStore store;
        store.Voltage().underVoltageLimit = 200.0;
        store.Voltage().overVoltageLimit = 150.0;
        store.Motor().motorContinuousRatedCurrent = 0.5f;
        // Each header begins with its own line break, so the text goes on directly behind whatever
        // stood there.
        std::string text = "x";
        EXPECT_EQ(ValidateProject(store, text), 0);
        EXPECT_EQ(text, "x\n[Current Section]\n"
                        "Continuous Current (1.000) is greater than Motor Rated Current (0.500).\n"
                        "\n[Voltage Section]\n"
                        "Under Voltage Limit(200) can not exceed Over Voltage Limit (150).\n");
    }
    {
        // Not a number as the motor's maximum: -1 afterwards, and rule 12
        // breaks for any positive peak current.
        CRuleStore store;
        store.Motor().motorMaximumCurrent = std::numeric_limits<float>::quiet_NaN();
        // The rated current, the continuous limit and the phase detection current are pushed below
        // -1, each under the value it is compared with. That leaves the peak current as the only
        // value above the repaired maximum.
        store.Motor().motorContinuousRatedCurrent = -2.0f;
        // One millionth is the smallest step the current rules see. It is above -1 and breaks the
        // rule, though the message prints it as 0.000.
        store.Loop().peakCurrentLimit = 0.000001;
        store.Loop().continuousCurrentLimit = -3.0;
        store.Feedback().maximumPhaseDetectionCurrent = -5.0;
        std::string text;
        EXPECT_EQ(ValidateProject(store, text), 0);
        EXPECT_EQ(store.Motor().motorMaximumCurrent, -1.0f);
        EXPECT_EQ(text, "\n[Current Section]\n"
                        "Peak Current (0.000)is greater than Motor Max Current (-1.000).\n");
    }
    {
        CRuleStore store;
        // A baud rate of 0 is replaced by 50 without a line and without changing the result. Any
        // other value, such as the 7 below, is left alone.
        store.CommTwo().baudRate = 0;
        std::string text;
        EXPECT_EQ(ValidateProject(store, text), 1);
        EXPECT_EQ(text, "");
        EXPECT_EQ(store.CommTwo().baudRate, 50u);
        store.CommTwo().baudRate = 7;
        ValidateProject(store, text);
        EXPECT_EQ(store.CommTwo().baudRate, 7u);
    }
}

}  // namespace

namespace {

// The drive configuration block in its older layout (Position_Loop_Feedback
// laid out), every source taken from its own member.
CDriveConfigurationData& Older(CRuleStore& s)
{
    // Replaces the configuration block, so sources set before this call are lost. The presence of
    // id 0x2F0006 alone decides which layout the control loop rules work with.
    return s.Present<CDriveConfigurationData>(0x2F, {0x2F0006});
}

void SetSource(CRuleStore& s, uint32_t code, int32_t value)
{
    // Goes through the raw value by id and not through the slots, so a test names a source by its
    // member code: code 0x0B becomes id 0x2F000B.
    s.Configuration().SetRawValue(0x2F0000 + code, static_cast<uint32_t>(value), s.UnitScaling());
}

int32_t Source(CRuleStore& s, uint32_t code)
{
    // Starts at 0 because only the value is passed on and the call's own result is dropped.
    uint32_t value = 0;
    s.Configuration().GetRawValue(0x2F0000 + code, value);
    return static_cast<int32_t>(value);
}

// Member codes of the sources.
enum : uint32_t {
    kCur = 0x00,
    kTemp = 0x01,
    kVel = 0x02,
    kVelFb = 0x03,
    kProf = 0x04,
    kPos = 0x05,
    kPosFb = 0x06,
    kBq1 = 0x07,
    kBq5 = 0x0B,
    kAngle = 0x0D,
    kLimit = 0x0E,
    kFlux = 0x0F,
    kDeadband = 0x12,
    // This code and kMode are set in the cases that keep the newer layout, where they stand in for
    // the separate loop sources.
    kCmd = 0x1B,
    kMode = 0x27
};

// Switches to the older layout first and writes the sources afterwards, in that order because the
// switch replaces the block. Sources not listed keep their initial values.
void Sources(CRuleStore& s, std::initializer_list<std::pair<uint32_t, int32_t>> values)
{
    Older(s);
    for (const auto& [code, value] : values)
        SetSource(s, code, value);
}

void HallTolerance(CRuleStore& s, double degrees)
{
    // The tolerance is stored as the eight bytes of a double at offset 160 of a byte buffer.
    // Copying the bytes avoids any demand on how the buffer is aligned.
    std::memcpy(s.autoCommutation.data() + 160, &degrees, sizeof degrees);
}

// Cases repeat this text as often as the group reports the loop, since the line may appear more
// than once for one wrong source.
const char* const kCycle = "The Command Flow's logic is false.\n";

}  // namespace

// In the older layout a source code can name another stage, and the group walks from stage to
// stage until it reaches an input, an invalid code or a stage it has already passed. Among the
// codes used here, 3 leads to the velocity stage, 5 to the profiler, 6 to the position stage, 12
// to bi-quad 5 and 33 to the deadband.
TEST(ProjectRules, ControlLoopsConfiguration)
{
    RunCases(
        ValidateControlLoopsConfiguration, "\n[Control Loops Configuration Section]\n",
        {
            {"initial values, newer layout", Nothing, ""},
            {"initial values, older layout", [](CRuleStore& s) { Older(s); }, ""},
            {"accepted through velocity, profiler and bi-quad 5",
             [](CRuleStore& s) {
                 // The walk runs from the current loop through velocity (3), profiler (5) and
                 // bi-quad 5 (12) to code 20, the first analog input, where it ends well.
                 Sources(s, {{kCur, 3}, {kVel, 5}, {kProf, 12}, {kBq5, 20}});
             },
             ""},
            {"accepted through position, profiler and deadband",
             [](CRuleStore& s) {
                 Sources(s, {{kVel, 6}, {kPos, 5}, {kProf, 33}, {kDeadband, 0}});
             },
             ""},
            {"back to the velocity stage",
             [](CRuleStore& s) {
                 // Velocity leads to position, position to the profiler, the profiler to bi-quad
                 // 5, and its source 3 goes back to velocity. The walk never reaches an input.
                 Sources(s, {{kVel, 6}, {kPos, 5}, {kProf, 12}, {kBq5, 3}});
             },
             std::string(kCycle) + kCycle + kCycle + kCycle},
            {"position loop source 3 is not followed",
             [](CRuleStore& s) {
                 Sources(s, {{kPos, 3}});
             },
             "The Position Loop Source is assigned an invalid value(3).\n"},
            {"bi-quad 1 source 8 returns to itself",
             [](CRuleStore& s) {
                 Sources(s, {{kBq1, 8}});
             },
             kCycle},
            {"shared source named velocity first",
             [](CRuleStore& s) {
                 // Velocity and position both name the first analog input. The pair is reported
                 // once, under the name that comes first in the group's order.
                 Sources(s, {{kCur, 0}, {kVel, 20}, {kPos, 20}});
             },
             "Velocity Loop Source assignment matches Position Loop Source assignment.  Please verify all source "
             "assignments.\n"},
            {"code 27 is never shared",
             [](CRuleStore& s) {
                 Sources(s, {{kCur, 27}, {kVel, 27}, {kPos, 27}});
             },
             ""},
            {"input 4 of two",
             [](CRuleStore& s) {
                 // Analog inputs start at code 20, so 23 is input 4. The temperature feedback is
                 // set to 0, meaning none, so that the current loop source is the one that names a
                 // missing input.
                 Sources(s, {{kCur, 23}, {kTemp, 0}});
                 s.ControlBoard().analogInputs = 2;
             },
             "Current Loop Source is assigned an unavailable analog input(4).\n"},
            {"bi-quad 5 input 0 reached by a walk",
             [](CRuleStore& s) {
                 // The current loop itself has a valid source, bi-quad 5. The fault is found one
                 // step further on, where the bi-quad's own source is 0.
                 Sources(s, {{kCur, 12}, {kBq5, 0}});
             },
             "The Bi-quad 5 Source is assigned an invalid value(0).\n"},
            {"bi-quad 19 only when positioning",
             [](CRuleStore& s) {
                 Sources(s, {{kBq1, 19}});
             },
             "The Bi-quad 1 Source is assigned an invalid value(19).\n"},
            {"bi-quad 19 when positioning",
             [](CRuleStore& s) {
                 Sources(s, {{kBq1, 19}});
                 // The same source 19 was refused in the case before. The only difference is this
                 // flag, which tells the group that the drive is positioning.
                 s.driveModeFlags = 4;
             },
             ""},
            {"profiler 18 needs a position loop source",
             [](CRuleStore& s) {
                 Sources(s, {{kProf, 18}});
             },
             "The Command Profiler Source is assigned an invalid value(18).\n"},
            {"newer layout mode 2 leads to the position stage",
             [](CRuleStore& s) {
                 // The mode sits above the six low bits of its word, so mode 2 is written as 2 <<
                 // 6 = 0x80. It turns the command source into the source of the position stage,
                 // where 3 is not allowed.
                 SetSource(s, kMode, 2 << 6);
                 SetSource(s, kCmd, 3);
             },
             "The Position Loop Source is assigned an invalid value(3).\n"
             "The Position Loop Source is assigned an invalid value(3).\n"},
            {"newer layout mode beyond 3 feeds no loop",
             [](CRuleStore& s) {
                 // 4 << 6 selects a mode that feeds none of the loops, and the source 3 that was
                 // refused for mode 2 is then not looked at.
                 SetSource(s, kMode, 4 << 6);
                 SetSource(s, kCmd, 3);
             },
             ""},
            {"newer layout ignores the bi-quad members", [](CRuleStore& s) { SetSource(s, kBq1, 8); }, ""},
            {"flux reference", [](CRuleStore& s) { SetSource(s, kFlux, 5); },
             "The Flux Reference Current Loop Source is assigned an invalid value(5).\n"},
            {"feedback and limit codes",
             [](CRuleStore& s) {
                 // Several sources carry 40 at once. Each of them is matched only with the next
                 // one holding the same code, temperature with velocity feedback, velocity with
                 // position feedback, position feedback with the limit, and each gets its own line
                 // about the invalid value as well.
                 Sources(s, {{kVelFb, 40}, {kPosFb, 40}, {kAngle, 1}, {kLimit, 40}, {kTemp, 40}, {kDeadband, 24}});
             },
             "Motor Temperature Feedback assignment matches Velocity Loop Feedback assignment.  Please verify all "
             "source assignments.\n"
             "The temperature Feedback is assigned an invalid value(40).\n"
             "The Commutation Angle Source is assigned an invalid value(1).\n"
             "Velocity Loop Feedback assignment matches Position Loop Feedback assignment.  Please verify all source "
             "assignments.\n"
             "The Velocity Loop feedback is assigned an invalid value(40).\n"
             "Position Loop Feedback assignment matches Current Limit Source assignment.  Please verify all source "
             "assignments.\n"
             "The Position Loop feedback is assigned an invalid value(40).\n"
             "The Current Limit Source is assigned an invalid value(40).\n"
             "The deadband Source is assigned an invalid value(24).\n"},
        });
}

// The mask and the table of eight angles must agree: a clear bit asks for a zero angle, and the
// angles whose bits are set must fit the Hall pattern within a tolerance once the mean offset is
// taken out. Angles count 65536 to the turn, so 16384 is 90 degrees.
TEST(ProjectRules, CommutationHallTable)
{
    const std::string hall = "Valid Hall Mask does not coincide with the Hall angles.\n";
    RunCases(ValidateCommutation, "\n[Current Section]\n",
             {
                 {"initial table", Nothing, ""},
                 {"bit 6 clear with angle 7 set", [](CRuleStore& s) { s.Loop().validHallStateMask = 0xBF; }, hall},
                 {"bit 6 clear with angle 7 zero",
                  [](CRuleStore& s) {
                      s.Loop().validHallStateMask = 0xBF;
                      // Bit 6 belongs to element 6, which the messages and case names call angle
                      // 7. With the angle at zero the cleared bit is consistent again.
                      s.Loop().hallAngles[6] = 0;
                  },
                  ""},
                 {"an angle the mean offset does not bring near",
                  [](CRuleStore& s) {
                      s.Loop().validHallStateMask = 0x03;
                      // Clears the whole table first, because each of the six bits left out of the
                      // mask 0x03 requires its angle to be zero.
                      std::fill(std::begin(s.Loop().hallAngles), std::end(s.Loop().hallAngles), 0u);
                      s.Loop().hallAngles[0] = 10923;  // 60 degrees
                      s.Loop().hallAngles[1] = 16384;  // 90 degrees
                  },
                  hall},
                 {"a tolerance of 30 degrees takes it",
                  [](CRuleStore& s) {
                      s.Loop().validHallStateMask = 0x03;
                      std::fill(std::begin(s.Loop().hallAngles), std::end(s.Loop().hallAngles), 0u);
                      s.Loop().hallAngles[0] = 10923;  // 60 degrees
                      s.Loop().hallAngles[1] = 16384;
                      // The table is the one of the case before, 60 and 90 degrees. Only the wider
                      // tolerance makes it acceptable.
                      HallTolerance(s, 30.0);
                  },
                  ""},
                 {"extreme angles and a huge tolerance",
                  [](CRuleStore& s) {
                      for (uint32_t& a : s.Loop().hallAngles)
                          a = 0x80000000u;
                      // Neither the largest angles nor a tolerance beyond any angle may upset the
                      // arithmetic, and with so wide a tolerance the table passes.
                      HallTolerance(s, 1e300);
                  },
                  ""},
                 {"extreme angles and a NaN tolerance",
                  [](CRuleStore& s) {
                      for (uint32_t& a : s.Loop().hallAngles)
                          a = 0x7FFFFFFFu;
                      // No comparison with NaN holds, so no angle can be within this tolerance and
                      // the table is reported.
                      HallTolerance(s, std::numeric_limits<double>::quiet_NaN());
                  },
                  hall},
                 {"the commutation block's table where it lays out Hall_Angle8",
                  [](CRuleStore& s) {
                      // With id 0xB0018 in the layout the group takes the mask from this block and
                      // not from the current loop block. The next line is needed because the new
                      // block has lost the mode the store's constructor set.
                      s.Present<CCommutationParameters>(0x0B, {0xB0018}).validHallStateMask = 0xBF;
                      s.Commutation().commutationMode = 1;
                  },
                  hall},
             });
}

// Halls, encoder and index are worked out from the motor's synchronization counts and feedback
// device, and each combination accepts its own pairs of motor type and synchronization mode. Every
// row gives a valid and an invalid pair, and both are run. Where any pair is valid, the columns
// hold the same numbers twice.
TEST(ProjectRules, CommutationFeedbackCombination)
{
    struct Row {
        bool halls, encoder, index;
        uint32_t goodType, goodSync, badType, badSync;
    };
    const Row rows[] = {
        {false, false, false, 2, 0, 1, 0},   {false, false, false, 3, 64, 3, 8},
        {false, false, true, 1, 99, 1, 99},  // always valid: the bad pair is good too
        {false, true, false, 14, 8, 1, 8},   {false, true, false, 0, 8, 0, 6},
        {false, true, true, 13, 8, 5, 8},    {false, true, true, 13, 16, 13, 64},
        {true, true, false, 99, 99, 99, 99}, {true, false, true, 99, 99, 99, 99},
        {true, false, false, 9, 54, 2, 54},  {true, false, false, 9, 64, 9, 65},
    };
    for (const Row& r : rows) {
        for (const bool good : {true, false}) {
            CRuleStore s;
            // Id 0x30010 is what makes the group judge the motor type. Without it the commutation
            // mode is examined instead, as in the next test.
            CCurrentLoopControlData& loop = s.Present<CCurrentLoopControlData>(0x03, {0x30010});
            loop.motorType = good ? r.goodType : r.badType;
            loop.synchronizationMode = good ? r.goodSync : r.badSync;
            CStoredMotorData2& m = s.Motor2();
            // A clockwise count of -1 means that there are no Halls, even though the other
            // direction stays at 0.
            m.hallsClockwiseSynchronizationCount = r.halls ? 5 : -1;
            m.hallCounterClockwiseSynchronizationCount = 0;
            m.encoderClockwiseSynchronizationCount = 0;
            // The encoder counts tell whether there is an index, and -1 in one direction is enough
            // to say no. The device number in the next line decides about the encoder itself: 1 is
            // one and 2 isn't.
            m.encoderCounterClockwiseSynchronizationCount = r.index ? 7 : -1;
            m.motorFeedbackDevice = r.encoder ? 1 : 2;
            std::string text;
            ValidateCommutation(s, text);
            const bool alwaysValid = !r.halls && !r.encoder && r.index;
            // With Halls only the combination of Halls alone can fail, since an encoder or an
            // index next to them accepts every pair. Without Halls the one combination that
            // accepts everything is the index alone.
            const bool reported = !good && !alwaysValid && (r.halls ? (!r.encoder && !r.index) : true);
            SCOPED_TRACE(std::to_string(r.halls) + std::to_string(r.encoder) + std::to_string(r.index) +
                         (good ? " valid" : " invalid"));
            if (!reported) {
                EXPECT_EQ(text, "");
                continue;
            }
            char line[300];
            std::snprintf(line, sizeof line,
                          "\n[Commutation Section]\nThe Combination of %s-%s-%s: Motor Type (%u) and "
                          "Synchronization Mode (%u) is not valid.\n",
                          r.halls ? "Halls" : "No Halls", r.encoder ? "Encoder" : "No Encoder",
                          r.index ? "Index" : "No Index", r.badType, r.badSync);
            EXPECT_EQ(text, line);
            CorrectCommutation(s);
            // The correction writes the pair 3 and 8 whatever the feedback is. For a motor with no
            // feedback at all that pair is one of the refused ones in the table, so the rule can
            // still report afterwards. The reference is still good because the block was not
            // replaced in between.
            EXPECT_EQ(loop.motorType, 3u);
            EXPECT_EQ(loop.synchronizationMode, 8u);
        }
    }
    // Device 4 is an encoder with index whatever the encoder counts.
    CRuleStore s;
    CCurrentLoopControlData& loop = s.Present<CCurrentLoopControlData>(0x03, {0x30010});
    loop.motorType = 1;
    loop.synchronizationMode = 8;
    s.Motor2().hallsClockwiseSynchronizationCount = -1;
    s.Motor2().encoderClockwiseSynchronizationCount = -1;
    // Both clockwise counts say that nothing is there, yet device 4 alone makes the group report
    // an encoder with index.
    s.Motor2().motorFeedbackDevice = 4;
    std::string text;
    ValidateCommutation(s, text);
    EXPECT_EQ(text, "\n[Commutation Section]\nThe Combination of No Halls-Encoder-Index: Motor Type (1) and "
                    "Synchronization Mode (8) is not valid.\n");
}

// Synchronization mode 0 accepts commutation modes 1 to 7, modes 1 and 2 accept 1 to 4, and mode 3
// accepts none. The cases stand on both sides of these limits. The current loop block has no motor
// type in its layout here, so this rule is the one that applies.
TEST(ProjectRules, CommutationModeAtItsBounds)
{
    const struct {
        uint32_t mode, sync;
        bool valid;
    } cases[] = {{1, 0, true}, {7, 0, true},  {0, 0, false}, {8, 0, false}, {1, 1, true},
                 {4, 1, true}, {5, 1, false}, {4, 2, true},  {0, 2, false}, {1, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.sync));
        CRuleStore s;
        CCommutationParameters& block = s.Present<CCommutationParameters>(0x0B, {0xB0000});
        block.commutationMode = c.mode;
        block.synchronizationMode = c.sync;
        std::string text;
        EXPECT_EQ(ValidateCommutation(s, text), c.valid ? 1 : 0);
        EXPECT_EQ(text, c.valid
                            ? ""
                            : "\n[Current Section]\nThe Combination of Commutation Mode (" + std::to_string(c.mode) +
                                  ") and Synchronization Mode (" + std::to_string(c.sync) + ") is not valid.\n");
        // A mark that shows whether the correction wrote the member. For a valid pair it must
        // survive, for an invalid one it becomes 0 and the current loop's synchronization mode
        // changes from its initial 6 to 1.
        block.packedCommutationMode = 0x55;
        CorrectCommutation(s);
        EXPECT_EQ(block.packedCommutationMode, c.valid ? 0x55u : 0u);
        EXPECT_EQ(block.currentLoopSynchronizationMode, c.valid ? 6u : 1u);
    }
}

TEST(ProjectRules, CorrectCommutationFixesTheHallTable)
{
    CRuleStore s;
    s.Loop().validHallStateMask = 0xBF;
    // Clears angle 8 by hand, since the correction doesn't write it. Without this the corrected
    // mask, which has bit 7 clear, would still disagree with the table.
    s.Loop().hallAngles[7] = 0;
    CorrectCommutation(s);
    // The correction lays the angles out 60 degrees apart: 0x2AAA is a sixth of 65536 and 0x7FFF
    // is half a turn. The mask 0x7C has bits 2 to 6 set, which are exactly the elements that
    // aren't zero.
    const uint32_t fixed[8] = {0, 0, 0x2AAA, 0x5555, 0x7FFF, 0xAAAA, 0xD555, 0};
    EXPECT_EQ(s.Loop().validHallStateMask, 0x7Cu);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(s.Loop().hallAngles[i], fixed[i]) << i;
    std::string text;
    EXPECT_EQ(ValidateCommutation(s, text), 1) << text;
    // Angle 8 is left: the next validation still reports the table.
    CRuleStore eight;
    eight.Loop().validHallStateMask = 0xBF;
    CorrectCommutation(eight);
    // The initial 16380 is still there while bit 7 of the new mask is clear, so the same table is
    // reported again.
    EXPECT_EQ(eight.Loop().hallAngles[7], 16380u);
    EXPECT_EQ(ValidateCommutation(eight, text), 0);
}

// Calls the control loop correction directly, without the other groups. Only the listed codes are
// compared, and a code listed with its old value states that the correction leaves that source
// alone.
TEST(ProjectRules, CorrectControlLoopsConfiguration)
{
    const struct {
        const char* name;
        std::function<void(CRuleStore&)> setUp;
        // An unusable command path takes the velocity, position and profiler sources to 0 and the
        // current loop source to 27. An invalid feedback gets a fixed code instead: 7 for
        // position, 4 for velocity, 2 for the commutation angle.
        std::vector<std::pair<uint32_t, int32_t>> expected;  // sources afterwards
    } cases[] = {
        {"position feedback 40",
         [](CRuleStore& s) {
             Sources(s, {{kPosFb, 40}});
         },
         {{kPosFb, 7}}},
        {"velocity feedback 40",
         [](CRuleStore& s) {
             Sources(s, {{kVelFb, 40}});
         },
         {{kVelFb, 4}}},
        {"commutation angle 1",
         [](CRuleStore& s) {
             Sources(s, {{kAngle, 1}});
         },
         {{kAngle, 2}}},
        {"flux 5", [](CRuleStore& s) { SetSource(s, kFlux, 5); }, {{kFlux, 31}}},
        {"position feedback on a missing input",
         [](CRuleStore& s) {
             // Code 21 is the second analog input and the board is given only one, so the feedback
             // goes to 7. The current loop on code 20, the first input, is listed to show that it
             // stays.
             Sources(s, {{kPosFb, 21}, {kCur, 20}, {kTemp, 0}});
             s.ControlBoard().analogInputs = 1;
         },
         {{kPosFb, 7}, {kCur, 20}}},
        {"velocity source on a missing input",
         [](CRuleStore& s) {
             // Code 22 is the third input of a board with one. The position, profiler and current
             // sources are valid by themselves, but they are reset together with the velocity
             // source.
             Sources(s, {{kVel, 22}, {kPos, 20}, {kProf, 20}, {kCur, 20}, {kTemp, 0}});
             s.ControlBoard().analogInputs = 1;
         },
         {{kVel, 0}, {kPos, 0}, {kProf, 0}, {kCur, 27}}},
        {"velocity source on a missing input with quick stop",
         [](CRuleStore& s) {
             Sources(s, {{kVel, 22}, {kCur, 20}, {kTemp, 0}});
             s.ControlBoard().analogInputs = 1;
             // The digital input block with this id is what the case means by quick stop. It
             // changes the fallback of the current loop source from 27 to 0, and below it lets
             // velocity feedback 8 stand.
             s.Present<CDigitalInputData>(0x12, {0x12000D});
         },
         {{kVel, 0}, {kCur, 0}}},
        {"a cycle through the velocity stage",
         [](CRuleStore& s) {
             // The same loop as in the validation test. Bi-quad 5, which closed it, is reset as
             // well as the four command sources.
             Sources(s, {{kVel, 6}, {kPos, 5}, {kProf, 12}, {kBq5, 3}});
         },
         {{kVel, 0}, {kPos, 0}, {kProf, 0}, {kCur, 27}, {kBq5, 0}}},
        {"bi-quad 1 input 8",
         [](CRuleStore& s) {
             Sources(s, {{kBq1, 8}});
         },
         {{kBq1, 0}, {kVel, 0}, {kPos, 0}, {kProf, 0}, {kCur, 27}}},
        {"position source 9 stays",
         [](CRuleStore& s) {
             Sources(s, {{kPos, 9}});
         },
         {{kPos, 9}, {kCur, 20}}},
        {"current source 17",
         [](CRuleStore& s) {
             Sources(s, {{kCur, 17}});
         },
         {{kCur, 27}}},
        {"the deadband is not followed",
         [](CRuleStore& s) {
             // Source 33 names the deadband, which the validation follows. The correction doesn't
             // walk through it and replaces the source by 27.
             Sources(s, {{kProf, 33}});
         },
         {{kProf, 27}}},
        {"velocity feedback 8 without quick stop",
         [](CRuleStore& s) {
             Sources(s, {{kVelFb, 8}});
         },
         {{kVelFb, 4}}},
        {"velocity feedback 8 with quick stop",
         [](CRuleStore& s) {
             Sources(s, {{kVelFb, 8}});
             s.Present<CDigitalInputData>(0x12, {0x12000D});
         },
         {{kVelFb, 8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRuleStore s;
        c.setUp(s);
        // No validation runs before this, so the correction has to find the wrong sources on its
        // own.
        CorrectControlLoopsConfiguration(s);
        for (const auto& [code, value] : c.expected)
            EXPECT_EQ(Source(s, code), value) << code;
    }
}

namespace {

// A store whose value lock is its own mutex, and which notes every block
// lookup made while another thread could still take that lock.
class CLockingRuleStore : public CRuleStore {
public:
    // The mutex is recursive, so code that already holds the lock may take it again through this
    // call. The returned lock object keeps it held until the caller lets go.
    std::unique_lock<std::recursive_mutex> LockValues() override { return std::unique_lock(values); }
    CParameterData* BlockAt(uint32_t index) override
    {
        ++lookups;
        // The attempt has to come from another thread, because a recursive mutex lets its owner
        // lock it again and would look free from this one. If the attempt succeeds, the lookup was
        // made without the value lock.
        std::thread probe([this] {
            if (values.try_lock()) {
                ++unlocked;
                values.unlock();
            }
        });
        // Joining before anything else runs means that the counter is written only while this
        // thread waits, so it needs no protection of its own.
        probe.join();
        return CRuleStore::BlockAt(index);
    }

    // Built after the base class part. The base constructor looks up blocks too, but it uses its
    // own BlockAt and so doesn't reach this mutex.
    std::recursive_mutex values;
    int lookups = 0;
    int unlocked = 0;
};

}  // namespace

TEST(ProjectRules, CorrectionsRunUnderTheValueLock)
{
    CLockingRuleStore s;
    Sources(s, {{kAngle, 1}});
    // The set-up above looked blocks up without the lock. Both counters start again here so that
    // only the corrections are measured.
    s.lookups = 0;
    s.unlocked = 0;
    CorrectProjectValues(s);
    // Without this check a correction that never looked at a block would satisfy the next one for
    // no reason.
    EXPECT_GT(s.lookups, 0);
    EXPECT_EQ(s.unlocked, 0);
    // Kept last because Source makes an unlocked lookup of its own, which would raise the counter
    // before it was compared.
    EXPECT_EQ(Source(s, kAngle), 2);
}

// Three parts: a store without broken rules isn't changed, each row with one broken rule validates
// after the corrections, and a list of exceptions states which lines remain.
TEST(ProjectRules, CorrectProjectValuesLeavesACleanStoreAndMendsTheControlLoopAndCommutationGroups)
{
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older layout" : "newer layout");
        CRuleStore clean;
        if (older)
            Older(clean);
        std::string text;
        ASSERT_EQ(ValidateProject(clean, text), 1) << text;
        // A copy and not a reference, so the sources can be compared after the corrections have
        // worked on the store.
        const CDriveConfigurationData before = clean.Configuration();
        const uint32_t mask = clean.Loop().validHallStateMask;
        CorrectProjectValues(clean);
        for (uint32_t i = 0; i < CDriveConfigurationData::kSlotCount; ++i)
            EXPECT_EQ(clean.Configuration().slots[i], before.slots[i]) << i;
        EXPECT_EQ(clean.Loop().validHallStateMask, mask);
    }

    // One broken rule at a time, each one the corrections can mend.
    const struct {
        const char* name;
        std::function<void(CRuleStore&)> breakRule;
    } rows[] = {
        {"position feedback",
         [](CRuleStore& s) {
             Sources(s, {{kPosFb, 40}});
         }},
        {"velocity feedback",
         [](CRuleStore& s) {
             Sources(s, {{kVelFb, 40}});
         }},
        {"temperature feedback",
         [](CRuleStore& s) {
             Sources(s, {{kTemp, 40}});
         }},
        {"commutation angle",
         [](CRuleStore& s) {
             Sources(s, {{kAngle, 1}});
         }},
        {"current limit",
         [](CRuleStore& s) {
             Sources(s, {{kLimit, 40}});
         }},
        {"flux reference",
         [](CRuleStore& s) {
             Sources(s, {{kFlux, 5}});
         }},
        {"current loop source",
         [](CRuleStore& s) {
             Sources(s, {{kCur, 40}});
         }},
        {"position loop source",
         [](CRuleStore& s) {
             Sources(s, {{kPos, 3}});
         }},
        {"profiler source 18",
         [](CRuleStore& s) {
             Sources(s, {{kProf, 18}});
         }},
        {"missing input",
         [](CRuleStore& s) {
             // Code 23 is the fourth input and the board gets three. The temperature feedback is
             // taken away so that it can't name an input as well.
             Sources(s, {{kVel, 23}, {kTemp, 0}});
             s.ControlBoard().analogInputs = 3;
         }},
        {"cycle",
         [](CRuleStore& s) {
             Sources(s, {{kVel, 6}, {kPos, 5}, {kProf, 12}, {kBq5, 3}});
         }},
        {"bi-quad cycle",
         [](CRuleStore& s) {
             Sources(s, {{kBq1, 8}});
         }},
        {"hall table",
         [](CRuleStore& s) {
             s.Loop().validHallStateMask = 0xBF;
             // Angle 8 is zeroed because the correction leaves that element as it is. The
             // exception further down keeps the angle and so keeps its line.
             s.Loop().hallAngles[7] = 0;
         }},
        {"feedback combination",
         [](CRuleStore& s) {
             CCurrentLoopControlData& loop = s.Present<CCurrentLoopControlData>(0x03, {0x30010});
             loop.motorType = 1;
             // An encoder without Halls and index doesn't accept type 1 with mode 6. The
             // correction writes 3 and 8, which this feedback accepts.
             loop.synchronizationMode = 6;
             s.Motor2().hallsClockwiseSynchronizationCount = -1;
             s.Motor2().encoderClockwiseSynchronizationCount = -1;
             s.Motor2().motorFeedbackDevice = 1;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CRuleStore s;
        row.breakRule(s);
        std::string text;
        // Confirms that the row really breaks a rule. A row that broke nothing would pass the last
        // check without testing any correction.
        ASSERT_EQ(ValidateProject(s, text), 0);
        CorrectProjectValues(s);
        // The groups append, so the earlier report has to go before the text can show the state
        // after the correction.
        text.clear();
        EXPECT_EQ(ValidateProject(s, text), 1) << text;
    }

    // Exceptions: the correction does not reach what the rule reads.
    const struct {
        const char* name;
        std::function<void(CRuleStore&)> breakRule;
        std::string line;
    } exceptions[] = {
        {"newer layout", [](CRuleStore& s) { SetSource(s, kCmd, 1); },
         "\n[Control Loops Configuration Section]\nThe Current Loop Source is assigned an invalid value(1).\n"},
        {"shared sources",
         [](CRuleStore& s) {
             Sources(s, {{kCur, 0}, {kVel, 21}, {kPos, 21}});
         },
         "\n[Control Loops Configuration Section]\nVelocity Loop Source assignment matches Position Loop Source "
         "assignment.  Please verify all source assignments.\n"},
        {"hall angle 8", [](CRuleStore& s) { s.Loop().validHallStateMask = 0x7F; },
         "\n[Current Section]\nValid Hall Mask does not coincide with the Hall angles.\n"},
        {"no feedback at all",
         [](CRuleStore& s) {
             CCurrentLoopControlData& loop = s.Present<CCurrentLoopControlData>(0x03, {0x30010});
             loop.motorType = 1;
             loop.synchronizationMode = 6;
             s.Motor2().hallsClockwiseSynchronizationCount = -1;
             s.Motor2().encoderClockwiseSynchronizationCount = -1;
             // Device 2 leaves no Halls, no encoder and no index. The expected line names type 3
             // and mode 8 and not the 1 and 6 set above, which shows that the correction ran and
             // that its pair doesn't suit a motor without feedback.
             s.Motor2().motorFeedbackDevice = 2;
         },
         "\n[Commutation Section]\nThe Combination of No Halls-No Encoder-No Index: Motor Type (3) and "
         "Synchronization Mode (8) is not valid.\n"},
        {"commutation mode without Motor_Type",
         [](CRuleStore& s) { s.Present<CCommutationParameters>(0x0B, {0xB0000}).commutationMode = 0; },
         "\n[Current Section]\nThe Combination of Commutation Mode (0) and Synchronization Mode (0) is not "
         "valid.\n"},
    };
    for (const auto& row : exceptions) {
        SCOPED_TRACE(row.name);
        CRuleStore s;
        row.breakRule(s);
        CorrectProjectValues(s);
        std::string text;
        ValidateProject(s, text);
        EXPECT_EQ(text, row.line);
    }
}

// Looks at the values that the corrections write, where the tests above only ask whether a rule is
// still broken. Each check also names a neighbour that must stay, or one that goes along with the
// correction.
TEST(ProjectRules, ValueCorrections)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::function<void(CRuleStore&)> setUp;
        std::function<void(CRuleStore&)> check;
    } cases[] = {
        {"position limits control 5", [](CRuleStore& s) { s.Position().positionLimitsControl = 5; },
         [](CRuleStore& s) { EXPECT_EQ(s.Position().positionLimitsControl, 0); }},
        {"measured limits crossed",
         [](CRuleStore& s) {
             // The crossing is resolved from below: the lower limit takes the value of the upper
             // one, so both end at -5, which the rule accepts as equal.
             s.Position().upperMeasuredPositionLimit = -5;
             s.Position().lowerMeasuredPositionLimit = 7;
         },
         [](CRuleStore& s) { EXPECT_EQ(s.Position().lowerMeasuredPositionLimit, -5); }},
        {"profiler rates",
         [](CRuleStore& s) {
             // 32768 - 1e-10 lies between the largest accepted rate, 32768 - 2^-32, and 32768, so
             // it is just too large. It is replaced by a bound a little lower, 32767.999999994.
             s.Profiler().changeLimits[1] = 32767.9999999999;
             s.Profiler().changeLimits[2] = -40000.0;
             s.Profiler().changeLimits[3] = 100.0;
         },
         [](CRuleStore& s) {
             EXPECT_EQ(s.Profiler().changeLimits[1], 32767.999999994);
             // The rate was -40000 and comes back positive: the correction writes the bound and
             // doesn't keep the sign. The rate of 100 next to it isn't touched.
             EXPECT_EQ(s.Profiler().changeLimits[2], 32767.999999994);
             EXPECT_EQ(s.Profiler().changeLimits[3], 100.0);
         }},
        {"analog output lower half 161", [](CRuleStore& s) { s.Outputs().outputOneSource = (3u << 16) | 161u; },
         [](CRuleStore& s) { EXPECT_EQ(s.Outputs().outputOneSource, 0u); }},
        {"scope selector bytes",
         [](CRuleStore& s) {
             s.Scope().parameterSelectors[0] = 162;
             // The correction starts at 162, so a selector of 161 keeps its value, while 162 and a
             // high byte of 0xA3, which is 163, set the whole word to 0.
             s.Scope().parameterSelectors[1] = 161;
             s.Scope().triggerSelector = 0xA300;
         },
         [](CRuleStore& s) {
             EXPECT_EQ(s.Scope().parameterSelectors[0], 0u);
             EXPECT_EQ(s.Scope().parameterSelectors[1], 161u);
             EXPECT_EQ(s.Scope().triggerSelector, 0u);
         }},
        {"motor maximum current not a number",
         [nan](CRuleStore& s) {
             s.Motor().motorMaximumCurrent = static_cast<float>(nan);
             s.Loop().peakCurrentLimit = 0.0;
             s.Loop().continuousCurrentLimit = 0.0;
         },
         [](CRuleStore& s) {
             EXPECT_EQ(s.Motor().motorMaximumCurrent, -1.0f);
             // The repaired maximum of -1 then acts as the bound for the rated current, which
             // starts above it and is lowered to the same value.
             EXPECT_EQ(s.Motor().motorContinuousRatedCurrent, -1.0f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRuleStore s;
        c.setUp(s);
        CorrectProjectValues(s);
        c.check(s);
    }
}

// The temperature correction moves each offending level to its bound; the
// group then reports nothing, but for the case the correction cannot see:
// it tests the enable level against the disable level it read at its start.
TEST(ProjectRules, TemperatureCorrections)
{
    const struct {
        const char* name;
        std::function<void(CRuleStore&)> setUp;
        // Empty when the correction mends everything. Otherwise the text stands without its
        // header, which the comparison at the end adds.
        const char* remaining;  // what the group still reports afterwards
    } cases[] = {
        {"drive disable above the inhibit value",
         [](CRuleStore& s) {
             DriveLevels(s);
             s.Power().digitalTemperatureSensorInhibitValue = 60;
         },
         ""},
        {"drive enable above disable - 5",
         [](CRuleStore& s) { DriveLevels(s).driveAnalogTemperatureEnableLevel = 0.76; }, ""},
        {"drive enable above the enable value",
         [](CRuleStore& s) {
             DriveLevels(s);
             s.Power().digitalTemperatureSensorEnableValue = 50;
         },
         ""},
        {"drive disable lowered below an enable level moved to the old disable - 5",
         [](CRuleStore& s) {
             // The enable level reads 58.54 and is moved to the old disable value minus 5, 57.78.
             // In the same run the disable level goes from 62.78 down to 60, so only 55 is allowed
             // afterwards and one line is left.
             DriveLevels(s).driveAnalogTemperatureEnableLevel = 0.76;
             s.Power().digitalTemperatureSensorInhibitValue = 60;
         },
         "Drive's Over Temperature Enable value (57.78) exceeds the Disable value - 5.0 degrees (55.00)\n"},
        {"external disable above the motor's maximum",
         [](CRuleStore& s) {
             // 8 and not the 1 used in the validation test, because this runs all corrections and
             // the control loop group would replace a feedback it doesn't accept.
             s.MotorTempFeedback() = 8;
             s.Temperature().externalAnalogTemperatureDisableLevel = 120.0;
         },
         ""},
        {"external enable above disable - 5",
         [](CRuleStore& s) {
             s.MotorTempFeedback() = 8;
             s.Temperature().externalAnalogTemperatureEnableLevel = 61.0;
         },
         ""},
        {"external enable above the motor's maximum - 5",
         [](CRuleStore& s) {
             s.MotorTempFeedback() = 8;
             s.Temperature().externalAnalogTemperatureDisableLevel = 120.0;
             s.Temperature().externalAnalogTemperatureEnableLevel = 100.0;
         },
         ""},
        // The group's disable - 5 lies an ulp below the rounded enable level
        // written for it, unless the correction writes a step lower.
        {"drive enable above a disable value of 10.05 - 5",
         [](CRuleStore& s) {
             // This level reads 106 x 0.302547... - 22.02 = 10.05 degrees, which makes the bound
             // 5.05. The enable level of 0.3 reads 9.78 and has to be moved there.
             DriveLevels(s).driveAnalogTemperatureDisableLevel = 0.30254716981132074;
             s.Temperature().driveAnalogTemperatureEnableLevel = 0.3;
         },
         ""},
        {"external enable above a disable level of 5.01 - 5",
         [](CRuleStore& s) {
             s.MotorTempFeedback() = 8;
             // The bound becomes 5.01 - 5 = 0.01, a difference that a double can't hold exactly.
             // The corrected level has to satisfy the comparison as the group computes it.
             s.Temperature().externalAnalogTemperatureDisableLevel = 5.01;
             s.Temperature().externalAnalogTemperatureEnableLevel = 3.0;
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRuleStore s;
        c.setUp(s);
        std::string before;
        // Only this group is asked, so the case must break one of its rules before the corrections
        // run.
        ASSERT_EQ(ValidateDriveParametersSection(s, before), 0) << "the case breaks no rule";
        // A feedback the control-loop correction keeps: else the external
        // part would not be judged again.
        const uint32_t feedback = s.MotorTempFeedback();
        CorrectProjectValues(s);
        ASSERT_EQ(s.MotorTempFeedback(), feedback);
        std::string after;
        ValidateDriveParametersSection(s, after);
        // The first character tells an empty text from a line, and the header is expected only
        // when there is a line.
        EXPECT_EQ(after, *c.remaining ? std::string("\n[Drive Parameters Section]\n") + c.remaining : "");
    }
}

// The unit correction moves an index beyond its table to the table's first
// unit, high byte first and then the low byte of the result; words the
// group accepts are left as they are.
TEST(ProjectRules, UnitCorrections)
{
    // Indexes beyond a table fall back to 1. On a rotary motor 0x0908 first becomes 0x0108 and
    // then, since 8 is beyond the rotary limit of 7 too, 0x0101. On a linear motor the low index 8
    // is accepted and the result stays 0x0108.
    const struct {
        const char* name;
        uint32_t commutationType;
        int32_t CStoredUserUnits::*word;
        int32_t value;
        int32_t corrected;
    } cases[] = {
        {"rotary distance 0x0908", 1, &CStoredUserUnits::userPositionUnit, 0x0908, 0x0101},
        {"linear distance 0x0908", 3, &CStoredUserUnits::userPositionUnit, 0x0908, 0x0108},
        {"rotary distance high part at its limit", 1, &CStoredUserUnits::userPositionUnit, 0x0706, 0x0106},
        {"rotary distance low byte at its limit", 1, &CStoredUserUnits::userPositionUnit, 0x0607, 0x0601},
        {"commutation type 7 is judged rotary", 7, &CStoredUserUnits::userTorqueDistanceUnit, 0x0808, 0x0101},
        {"mass 4 on a linear motor", 5, &CStoredUserUnits::baseDistanceMass, 0x0804, 0x0801},
        {"temperature 4", 1, &CStoredUserUnits::baseTemperatureTime, 0x0401, 0x0101},
        {"time 5", 3, &CStoredUserUnits::baseTemperatureTime, 0x0305, 0x0301},
        {"velocity time 0x0505", 1, &CStoredUserUnits::userVelocityTimeUnit, 0x0505, 0x0101},
        {"acceleration velocity time 0x0205", 1, &CStoredUserUnits::userAccelerationVelocityTimeUnit, 0x0205, 0x0201},
        {"acceleration time 0x0502", 1, &CStoredUserUnits::userAccelerationTimeUnit, 0x0502, 0x0102},
        {"torque force 0x0404", 3, &CStoredUserUnits::userTorqueForce, 0x0404, 0x0101},
        {"velocity distance 0x0709", 3, &CStoredUserUnits::userVelocityDistanceUnit, 0x0709, 0x0701},
        {"acceleration velocity distance 0x0903", 3, &CStoredUserUnits::userAccelerationVelocityDistanceUnit, 0x0903,
         0x0103},
        {"bits above the two indexes go with a correction", 1, &CStoredUserUnits::userPositionUnit, 0x30108, 0x0101},
        {"a negative word", 1, &CStoredUserUnits::userVelocityTimeUnit, -1, 0x0101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRuleStore s;
        s.Motor2().motorCommutationType = c.commutationType;
        // Accepted words, also beyond 16 bits, stay as they are.
        s.Units().userAccelerationTimeUnit = 0x50202;
        // 0x0808 is acceptable only on a linear motor. It shows that the corrections judge by the
        // type that is set and don't apply the rotary limits to every word.
        if (c.commutationType == 3)
            s.Units().userTorqueDistanceUnit = 0x0808;
        s.Units().*c.word = c.value;
        // Taken after all words are set and before the corrections, so the loop below can tell a
        // word that was changed by mistake from one the case set itself.
        const CStoredUserUnits before = s.Units();
        CorrectProjectValues(s);
        EXPECT_EQ(s.Units().*c.word, c.corrected);
        // Names every unit word of the block, apart from the one under test. A word added to the
        // block has to be added here to be watched.
        for (int32_t CStoredUserUnits::*other :
             {&CStoredUserUnits::baseDistanceMass, &CStoredUserUnits::baseTemperatureTime,
              &CStoredUserUnits::userPositionUnit, &CStoredUserUnits::userVelocityDistanceUnit,
              &CStoredUserUnits::userVelocityTimeUnit, &CStoredUserUnits::userAccelerationVelocityDistanceUnit,
              &CStoredUserUnits::userAccelerationVelocityTimeUnit, &CStoredUserUnits::userAccelerationTimeUnit,
              &CStoredUserUnits::userTorqueForce, &CStoredUserUnits::userTorqueDistanceUnit})
            if (other != c.word) {
                EXPECT_EQ(s.Units().*other, before.*other);
            }
        std::string text;
        EXPECT_EQ(ValidateUnits(s, text), 1) << text;
    }

    // Called on its own, the correction also puts the commutation type to 0
    // first and judges the words as rotary.
    CRuleStore s;
    // Type 9 is unknown and becomes 0. 0x0808 would pass on a linear motor, so its change to
    // 0x0101 shows that the rotary limits were used.
    s.Motor2().motorCommutationType = 9;
    s.Units().userPositionUnit = 0x0808;
    CorrectUnits(s);
    EXPECT_EQ(s.Motor2().motorCommutationType, 0u);
    EXPECT_EQ(s.Units().userPositionUnit, 0x0101);
}

// Each case ends at a particular bound, or shows a value that must stay while another one in its
// group is broken. The check reads the store and not the report.
TEST(ProjectRules, LimitCorrections)
{
    const struct {
        const char* name;
        std::function<void(CRuleStore&)> setUp;
        std::function<void(CRuleStore&)> check;
    } cases[] = {
        {"peak ends as the motor maximum",
         [](CRuleStore& s) {
             // The board allows 15.0 and the motor 18.0, and the peak of 20.0 exceeds both. The
             // stored result is 18.0, so the motor's maximum is the one that lasts.
             s.Power().ratedPeakCurrent = 150;
             s.Power().ratedContinuousCurrent = 100;
             s.Loop().peakCurrentLimit = 20.0;
             s.Loop().continuousCurrentLimit = 10.0;
             s.Motor().motorMaximumCurrent = 18.0f;
             s.Motor().motorContinuousRatedCurrent = 10.0f;
         },
         [](CRuleStore& s) { EXPECT_EQ(s.Loop().peakCurrentLimit, 18.0); }},
        {"no pole pairs leave the rated speed",
         [](CRuleStore& s) {
             CCurrentLoopControlData& loop = Induction(s);
             // The bound of the rated speed is divided by the pole pairs. With none there is no
             // bound, and 60000 must come through the correction unchanged.
             loop.motorPolePairs = 0;
             loop.ratedRotorBaseSpeed = 60000;
             loop.continuousCurrentLimit = 0.00001;  // below the no-load current: the group breaks
         },
         [](CRuleStore& s) { EXPECT_EQ(s.Loop().ratedRotorBaseSpeed, 60000u); }},
        {"rated speed to its bound",
         [](CRuleStore& s) {
             CCurrentLoopControlData& loop = Induction(s);
             // At 60 Hz two pole pairs allow 3600 / 2 = 1800, which replaces the 60000 below.
             loop.motorPolePairs = 2;
             loop.ratedRotorBaseSpeed = 60000;
         },
         [](CRuleStore& s) { EXPECT_EQ(s.Loop().ratedRotorBaseSpeed, 1800u); }},
        {"over-voltage limit 399.2 is left",
         [](CRuleStore& s) {
             s.Power().busOverVoltage = 4000;
             // Judged as 400 V and therefore within the board's 4000 tenths. The value keeps its
             // fraction, since a limit that passes isn't rewritten.
             s.Voltage().overVoltageLimit = 399.2;
             s.Voltage().underVoltageLimit = 5000.0;  // breaks the group
         },
         [](CRuleStore& s) { EXPECT_EQ(s.Voltage().overVoltageLimit, 399.2); }},
        {"external shunt without resistance",
         [](CRuleStore& s) {
             s.Power().shuntConfiguration = 3;
             s.Voltage().shuntRegulatorConfiguration = 2;
             s.Voltage().externalShuntResistance = 0;
         },
         [](CRuleStore& s) { EXPECT_EQ(s.Voltage().externalShuntResistance, 10u); }},
        {"a resistance sum that wraps to 0",
         [](CRuleStore& s) {
             s.Power().busOverVoltage = 4000;
             s.Power().shuntConfiguration = 3;
             s.Power().internalShuntMaximumContinuousCurrent = 10;
             // This is 2^32 - 5, so adding the external resistance of 5 wraps to 0. The correction
             // then falls back to 10 for the external resistance and its inductance, as it does
             // for a missing resistance.
             s.Power().internalShuntResistance = 0u - 5u;
             s.Voltage().shuntRegulatorConfiguration = 3;
             s.Voltage().externalShuntResistance = 5;
         },
         [](CRuleStore& s) {
             EXPECT_EQ(s.Voltage().externalShuntResistance, 10u);
             EXPECT_EQ(s.Voltage().externalShuntInductance, 10u);
         }},
        {"external current above the limit",
         [](CRuleStore& s) {
             s.Power().busOverVoltage = 4000;
             s.Power().shuntConfiguration = 2;
             s.Power().internalShuntMaximumContinuousCurrent = 10;
             s.Voltage().shuntRegulatorConfiguration = 1;
             s.Voltage().externalShuntResistance = 1;
         },
         [](CRuleStore& s) { EXPECT_EQ(s.Voltage().externalShuntResistance, 26u); }},
        {"a negative current limit saturates the resistance at 0",
         [](CRuleStore& s) {
             s.Power().busOverVoltage = 4000;
             s.Power().shuntConfiguration = 2;
             // All bits set are read as -1. The resistance worked out from a negative current
             // would be negative, and the unsigned conversion stores 0.
             s.Power().internalShuntMaximumContinuousCurrent = 0xFFFFFFFFu;
             s.Voltage().shuntRegulatorConfiguration = 1;
             s.Voltage().externalShuntResistance = 1;
         },
         [](CRuleStore& s) { EXPECT_EQ(s.Voltage().externalShuntResistance, 0u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRuleStore s;
        c.setUp(s);
        std::string text;
        // Makes sure that something is broken at all, which matters most for the cases that expect
        // a value to be left alone.
        ASSERT_EQ(ValidateProject(s, text), 0);
        CorrectProjectValues(s);
        c.check(s);
    }
}

// The property check with drawn values: for every rule whose correction sets
// the value to its bound, a seeded generator draws the offending value
// beyond the bound on each clean base store (older and newer control-loop
// layouts, Motor_Type present and absent). A draw counts only when the
// validation reports exactly that rule's line; the corrections must then
// leave nothing to report and change no member but the ones the rule's
// correction writes.
namespace {

// Fixed, so a failing draw comes back on the next run. The generator's numbers are set by the C++
// standard but the distributions built on it aren't, so another standard library may draw other
// values from the same seed.
constexpr uint32_t kPropertySeed = 20261214;

// The ten unit words with their limits (linear, rotary) and lines.
struct UnitWordRow {
    const char* member;
    int32_t CStoredUserUnits::*word;
    // The high limits are kept in the position they have in the word, 0x900 for index 9, and the
    // low limits as plain indexes. Each is the first refused value.
    uint32_t highLinear, highRotary, lowLinear, lowRotary;
    const char* line;
};
const UnitWordRow kUnitWordRows[] = {
    {"baseDistanceMass", &CStoredUserUnits::baseDistanceMass, 0x900, 0x700, 4, 4, "Base Distance/Mass parameter"},
    {"baseTemperatureTime", &CStoredUserUnits::baseTemperatureTime, 0x400, 0x400, 5, 5,
     "Base Temperature/Time parameter"},
    {"userPositionUnit", &CStoredUserUnits::userPositionUnit, 0x900, 0x700, 9, 7, "Motor/Load Distance parameter"},
    {"userVelocityDistanceUnit", &CStoredUserUnits::userVelocityDistanceUnit, 0x900, 0x700, 9, 7,
     "Motor/Load Velocity Distance parameter"},
    {"userVelocityTimeUnit", &CStoredUserUnits::userVelocityTimeUnit, 0x500, 0x500, 5, 5,
     "Motor/Load Velocity Time parameter"},
    {"userAccelerationVelocityDistanceUnit", &CStoredUserUnits::userAccelerationVelocityDistanceUnit, 0x900, 0x700, 9,
     7, "Motor/Load Acceleration Velocity Distance parameter"},
    {"userAccelerationVelocityTimeUnit", &CStoredUserUnits::userAccelerationVelocityTimeUnit, 0x500, 0x500, 5, 5,
     "Motor/Load Acceleration Velocity Time parameter"},
    {"userAccelerationTimeUnit", &CStoredUserUnits::userAccelerationTimeUnit, 0x500, 0x500, 5, 5,
     "Motor/Load Acceleration Time parameter"},
    {"userTorqueForce", &CStoredUserUnits::userTorqueForce, 0x400, 0x400, 4, 4, "Motor/Load Torque Force parameter"},
    {"userTorqueDistanceUnit", &CStoredUserUnits::userTorqueDistanceUnit, 0x900, 0x700, 9, 7,
     "Motor/Load Torque Distance parameter"},
};

// Reads one member as a double, which holds every 32-bit integer and every float exactly, so no
// change is lost in the conversion. The name is the key that DrawnRule::writes uses and has to
// match it letter by letter.
struct Watched {
    std::string name;
    std::function<double(CRuleStore&)> get;
};

// Every member the value corrections write, and the members the drawn
// rules read: a correction that fires on the wrong rule shows here.
std::vector<Watched> WatchedMembers()
{
    // A member missing here can change unnoticed. If it is one that a rule names in its writes,
    // the rule fails instead, because no change of that name is ever seen.
    std::vector<Watched> w = {
        {"motorOverSpeedLimit", [](CRuleStore& s) { return s.Velocity().motorOverSpeedLimit; }},
        {"zeroSpeedLimit", [](CRuleStore& s) { return s.Velocity().zeroSpeedLimit; }},
        {"velocityAtSpeedLimit", [](CRuleStore& s) { return s.Velocity().velocityAtSpeedLimit; }},
        {"velocityLoopFollowingErrorLimit", [](CRuleStore& s) { return s.Velocity().velocityLoopFollowingErrorLimit; }},
        {"positiveVelocityLimit", [](CRuleStore& s) { return s.Velocity().positiveVelocityLimit; }},
        {"negativeVelocityLimit", [](CRuleStore& s) { return s.Velocity().negativeVelocityLimit; }},
        {"acceleration", [](CRuleStore& s) { return s.Homing().acceleration; }},
        {"speedDuringSearchForSwitch", [](CRuleStore& s) { return s.Homing().speedDuringSearchForSwitch; }},
        {"speedDuringSearchForZero", [](CRuleStore& s) { return s.Homing().speedDuringSearchForZero; }},
        {"positionLimitsControl", [](CRuleStore& s) { return double(s.Position().positionLimitsControl); }},
        {"upperMeasuredPositionLimit", [](CRuleStore& s) { return double(s.Position().upperMeasuredPositionLimit); }},
        {"lowerMeasuredPositionLimit", [](CRuleStore& s) { return double(s.Position().lowerMeasuredPositionLimit); }},
        {"upperTargetPositionLimit", [](CRuleStore& s) { return double(s.Position().upperTargetPositionLimit); }},
        {"lowerTargetPositionLimit", [](CRuleStore& s) { return double(s.Position().lowerTargetPositionLimit); }},
        {"peakCurrentLimit", [](CRuleStore& s) { return s.Loop().peakCurrentLimit; }},
        {"continuousCurrentLimit", [](CRuleStore& s) { return s.Loop().continuousCurrentLimit; }},
        {"peakCurrentHoldTime", [](CRuleStore& s) { return double(s.Loop().peakCurrentHoldTime); }},
        {"peakToContinuousTransitionTime",
         [](CRuleStore& s) { return double(s.Loop().peakToContinuousTransitionTime); }},
        {"noLoadMagnetizationCurrent", [](CRuleStore& s) { return double(s.Loop().noLoadMagnetizationCurrent); }},
        {"ratedRotorBaseSpeed", [](CRuleStore& s) { return double(s.Loop().ratedRotorBaseSpeed); }},
        {"motorType", [](CRuleStore& s) { return double(s.Loop().motorType); }},
        {"synchronizationMode", [](CRuleStore& s) { return double(s.Loop().synchronizationMode); }},
        {"validHallStateMask", [](CRuleStore& s) { return double(s.Loop().validHallStateMask); }},
        {"overVoltageLimit", [](CRuleStore& s) { return s.Voltage().overVoltageLimit; }},
        {"underVoltageLimit", [](CRuleStore& s) { return s.Voltage().underVoltageLimit; }},
        {"externalShuntResistance", [](CRuleStore& s) { return double(s.Voltage().externalShuntResistance); }},
        {"externalShuntInductance", [](CRuleStore& s) { return double(s.Voltage().externalShuntInductance); }},
        {"driveAnalogTemperatureDisableLevel",
         [](CRuleStore& s) { return double(s.Temperature().driveAnalogTemperatureDisableLevel); }},
        {"driveAnalogTemperatureEnableLevel",
         [](CRuleStore& s) { return double(s.Temperature().driveAnalogTemperatureEnableLevel); }},
        {"externalAnalogTemperatureDisableLevel",
         [](CRuleStore& s) { return double(s.Temperature().externalAnalogTemperatureDisableLevel); }},
        {"externalAnalogTemperatureEnableLevel",
         [](CRuleStore& s) { return double(s.Temperature().externalAnalogTemperatureEnableLevel); }},
        {"motorMaximumCurrent", [](CRuleStore& s) { return double(s.Motor().motorMaximumCurrent); }},
        {"motorContinuousRatedCurrent", [](CRuleStore& s) { return double(s.Motor().motorContinuousRatedCurrent); }},
        {"maximumPhaseDetectionCurrent", [](CRuleStore& s) { return s.Feedback().maximumPhaseDetectionCurrent; }},
        {"outputOneSource", [](CRuleStore& s) { return double(s.Outputs().outputOneSource); }},
        {"outputTwoSource", [](CRuleStore& s) { return double(s.Outputs().outputTwoSource); }},
        {"triggerSelector", [](CRuleStore& s) { return double(s.Scope().triggerSelector); }},
        {"commutationMode", [](CRuleStore& s) { return double(s.Commutation().commutationMode); }},
    };
    for (uint32_t i = 0; i < CCommandProfilerParameters::kChangeLimitCount; ++i)
        w.push_back(
            {"changeLimits[" + std::to_string(i) + "]", [i](CRuleStore& s) { return s.Profiler().changeLimits[i]; }});
    for (uint32_t i = 0; i < 8; ++i)
        w.push_back({"parameterSelectors[" + std::to_string(i) + "]",
                     [i](CRuleStore& s) { return double(s.Scope().parameterSelectors[i]); }});
    for (uint32_t i = 0; i < CDriveConfigurationData::kSlotCount; ++i)
        w.push_back({"configuration slot " + std::to_string(i),
                     [i](CRuleStore& s) { return double(s.Configuration().slots[i]); }});
    w.push_back({"motorCommutationType", [](CRuleStore& s) { return double(s.Motor2().motorCommutationType); }});
    // Takes only the pointer to the member and copies it into the function, so the list doesn't
    // depend on the loop variable.
    for (const UnitWordRow& unit : kUnitWordRows)
        w.push_back({unit.member, [word = unit.word](CRuleStore& s) { return double(s.Units().*word); }});
    return w;
}

// Compared bit for bit, so that a NaN left as it was counts as unchanged.
uint64_t Bits(double value)
{
    // The copied bits also tell 0.0 from -0.0, which an ordinary comparison would call equal.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A value above `bound` (positive): the next double, a little or far above.
double Beyond(std::mt19937& rng, double bound)
{
    // The next double tests the comparison itself, the other branches the correction of ordinary
    // and very large values. The default branch takes two of the four numbers and so half of the
    // draws.
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0:
        return std::nextafter(bound, std::numeric_limits<double>::infinity());
    case 1:
        // The share of the bound is added because the uniform draw can be 0. For a bound of 100
        // the result lies between 100.0001 and 101.0001.
        return bound + std::uniform_real_distribution<double>(0.0, 1.0)(rng) + 1e-6 * bound;
    default:
        return bound * (1.0 + std::pow(10.0, std::uniform_real_distribution<double>(-9.0, 3.0)(rng)));
    }
}

// A value below `bound`: the next double down, a little or far below.
double Below(std::mt19937& rng, double bound)
{
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0:
        return std::nextafter(bound, -std::numeric_limits<double>::infinity());
    case 1:
        return bound - std::uniform_real_distribution<double>(0.0, 1.0)(rng) - 1e-6 * std::fabs(bound);
    default:
        // The distance is taken from the size of the bound, so the result also lies below a bound
        // that is negative.
        return bound - std::fabs(bound) * std::pow(10.0, std::uniform_real_distribution<double>(-9.0, 3.0)(rng));
    }
}

int64_t Between(std::mt19937& rng, int64_t low, int64_t high)
{
    // Both ends can be drawn. The 64-bit type lets callers pass limits such as a 32-bit maximum
    // plus 1 without overflow, but low must not exceed high.
    return std::uniform_int_distribution<int64_t>(low, high)(rng);
}

// One rule with the way to break it and the trace it leaves. The needle has to tell its line from
// the others of the group, and the listed members are the only ones that may change during the
// corrections.
struct DrawnRule {
    std::string name;
    std::string section;              // the group's header
    std::string needle;               // text only that rule's line holds
    // At least one of these must change in every draw that counts, and nothing else that is
    // watched may change.
    std::vector<std::string> writes;  // the members its correction writes
    // Breaks the rule on the store and returns the drawn value.
    std::function<double(CRuleStore&, std::mt19937&)> draw;
    // Empty for most rules, and an empty text is found in any line, so it then asks for nothing.
    std::string alsoNeedle = {};  // a second text the line must hold
};

double Vmax(CRuleStore& s)
{
    // The formula behind the velocity bound. A frequency of 1 gives the 16383999.9924 of the
    // velocity test, and the initial 20 gives about 327679999.85.
    return (32768.0 - 0x1p-16) * (s.Power().outputSwitchingFrequency * 1000.0 * 0.5);
}
double HomingFrequency(CRuleStore& s)
{
    return s.Power().outputSwitchingFrequency * 500.0;
}

// A motor temperature feedback the control-loop rules accept.
uint32_t TemperatureSource(std::mt19937& rng)
{
    // Spreads 0 to 11 over the two accepted runs: 0 to 3 become 8 to 11, and 4 to 11 become 20 to
    // 27.
    const int64_t code = Between(rng, 0, 11);
    return static_cast<uint32_t>(code < 4 ? 8 + code : 20 + (code - 4));
}

// The draws work on the initial values of a base store and are not required to succeed. A draw
// that brings no line, or a second one, is dropped by the test, so a bound here may be a little
// generous. Every function captures by value because the local tables are gone when it runs.
std::vector<DrawnRule> DrawnRules()
{
    std::vector<DrawnRule> rules;
    const struct {
        const char* member;
        const char* line;
        double CVelocityIndicationData::*field;
        bool withoutVelocityLoop;  // else the over-speed rule reports too
    } velocity[] = {
        {"motorOverSpeedLimit", "Motor Over Speed (", &CVelocityIndicationData::motorOverSpeedLimit, false},
        {"zeroSpeedLimit", "Zero Speed Limit (", &CVelocityIndicationData::zeroSpeedLimit, false},
        {"velocityAtSpeedLimit", "Velocity At Speed Limit (", &CVelocityIndicationData::velocityAtSpeedLimit, false},
        {"velocityLoopFollowingErrorLimit", "Velocity Loop following Error Limit (",
         &CVelocityIndicationData::velocityLoopFollowingErrorLimit, false},
        {"positiveVelocityLimit", "Positive Velocity Limit (", &CVelocityIndicationData::positiveVelocityLimit, true},
        {"negativeVelocityLimit", "Negative Velocity Limit (", &CVelocityIndicationData::negativeVelocityLimit, true},
    };
    for (const auto& v : velocity)
        rules.push_back({v.member, "Velocity Section", v.line, {v.member}, [v](CRuleStore& s, std::mt19937& rng) {
                             // With a velocity loop a limit beyond VMAX is also above the over
                             // speed limit and brings a second line, and the draw would never
                             // count.
                             if (v.withoutVelocityLoop)
                                 s.VelocityLoopSource() = 0;
                             return s.Velocity().*v.field = Beyond(rng, Vmax(s));
                         }});

    const struct {
        const char* member;
        const char* line;
        double CHomingConfigurationParameters::*field;
        bool speed;
    } homing[] = {
        {"acceleration", "Homing Acceleration exceeded", &CHomingConfigurationParameters::acceleration, false},
        {"speedDuringSearchForSwitch", "Homing speed during search for switch",
         &CHomingConfigurationParameters::speedDuringSearchForSwitch, true},
        {"speedDuringSearchForZero", "Homing speed during search for Zero",
         &CHomingConfigurationParameters::speedDuringSearchForZero, true},
    };
    for (const auto& h : homing)
        rules.push_back({h.member, "Position Section", h.line, {h.member}, [h](CRuleStore& s, std::mt19937& rng) {
                             const double f = HomingFrequency(s);
                             // The same bounds as in the position test, 655359999.84741 for the
                             // speeds and 99999999.97672 for the acceleration at the initial
                             // frequency.
                             const double bound = h.speed ? (65536.0 - 0x1p-16) * f : (1.0 - 0x1p-32) * f * f;
                             return s.Homing().*h.field = Beyond(rng, bound);
                         }});
    rules.push_back({"positionLimitsControl",
                     "Position Section",
                     "Position Limits Control exceeded",
                     {"positionLimitsControl"},
                     [](CRuleStore& s, std::mt19937& rng) {
                         return s.Position().positionLimitsControl =
                                    static_cast<int32_t>(Between(rng, 4, std::numeric_limits<int32_t>::max()));
                     }});
    rules.push_back({"measured limits",
                     "Position Section",
                     "Max Measured Position Limit(",
                     {"lowerMeasuredPositionLimit"},
                     [](CRuleStore& s, std::mt19937& rng) {
                         CPositionIndicationData& p = s.Position();
                         // Adding 1 in 64 bits keeps the start of the range from overflowing. The
                         // upper limit must lie below the 32-bit maximum, or the range would be
                         // empty.
                         return p.lowerMeasuredPositionLimit = static_cast<int32_t>(
                                    Between(rng, int64_t{p.upperMeasuredPositionLimit} + 1, INT32_MAX));
                     }});
    rules.push_back({"command limits",
                     "Position Section",
                     "Max Position Command Limit(",
                     {"lowerTargetPositionLimit"},
                     [](CRuleStore& s, std::mt19937& rng) {
                         CPositionIndicationData& p = s.Position();
                         return p.lowerTargetPositionLimit = static_cast<int32_t>(
                                    Between(rng, int64_t{p.upperTargetPositionLimit} + 1, INT32_MAX));
                     }});

    // The times are read as signed thousandths of a second.
    const struct {
        // Each member appears twice, once for its range above 65000 and once for the negative
        // range, so that both bounds get draws of their own.
        const char* member;
        const char* line;
        uint32_t CCurrentLoopControlData::*field;
        int64_t low, high;
    } times[] = {
        {"peakCurrentHoldTime", "Peak Current Time (", &CCurrentLoopControlData::peakCurrentHoldTime, 65001, INT32_MAX},
        {"peakCurrentHoldTime", "Peak Current Time (", &CCurrentLoopControlData::peakCurrentHoldTime, INT32_MIN, -1},
        {"peakToContinuousTransitionTime", "Foldback Time (", &CCurrentLoopControlData::peakToContinuousTransitionTime,
         65001, INT32_MAX},
        {"peakToContinuousTransitionTime", "Foldback Time (", &CCurrentLoopControlData::peakToContinuousTransitionTime,
         INT32_MIN, -1},
    };
    for (const auto& t : times)
        rules.push_back({std::string(t.member) + (t.low < 0 ? " below" : " above"),
                         "Current Section",
                         t.line,
                         {t.member},
                         [t](CRuleStore& s, std::mt19937& rng) {
                             const int64_t drawn = Between(rng, t.low, t.high);
                             // The conversion keeps the bits: -1 is stored as 0xFFFFFFFF, and the
                             // rule reads it back as -0.001 seconds.
                             s.Loop().*t.field = static_cast<uint32_t>(drawn);
                             return static_cast<double>(drawn);
                         }});

    // The motor ratings: the limit above the motor's, or the motor's below the limit.
    rules.push_back({"peak above the motor maximum",
                     "Current Section",
                     "is greater than Motor Max Current",
                     {"peakCurrentLimit"},
                     [](CRuleStore& s, std::mt19937& rng) {
                         const double motorMax = s.Motor().motorMaximumCurrent;
                         // The rating counts in tenths. Drawing no higher than the board's peak
                         // keeps rule 1 quiet, so the motor's maximum is the only bound exceeded.
                         const double absPeak = 0.1 * static_cast<int32_t>(s.Power().ratedPeakCurrent);
                         return s.Loop().peakCurrentLimit =
                                    std::uniform_real_distribution<double>(motorMax, absPeak)(rng);
                     }});
    rules.push_back({"motor rated current below the continuous limit",
                     "Current Section",
                     "is greater than Motor Rated Current",
                     {"continuousCurrentLimit"},
                     [](CRuleStore& s, std::mt19937& rng) {
                         const double cont = s.Loop().continuousCurrentLimit;
                         // Here the motor's rating is lowered and the limit stays, so the
                         // correction has to write the continuous limit and not the value that was
                         // drawn.
                         return s.Motor().motorContinuousRatedCurrent =
                                    static_cast<float>(std::uniform_real_distribution<double>(0.0, cont)(rng));
                     }});
    rules.push_back({"motor rated current above the motor maximum",
                     "Motor Parameters Section",
                     "Motor Rated Current (",
                     {"motorContinuousRatedCurrent"},
                     [](CRuleStore& s, std::mt19937& rng) {
                         return s.Motor().motorContinuousRatedCurrent =
                                    static_cast<float>(Beyond(rng, s.Motor().motorMaximumCurrent));
                     }});
    rules.push_back({"phase detection current above the motor maximum",
                     "Motor Parameters Section",
                     "Maximum Phase Detection Current (",
                     {"maximumPhaseDetectionCurrent"},
                     [](CRuleStore& s, std::mt19937& rng) {
                         return s.Feedback().maximumPhaseDetectionCurrent = Beyond(rng, s.Motor().motorMaximumCurrent);
                     }});

    // The four rates the basic layout checks, either sign.
    const char* rateNames[] = {"Positive Target Increase", "Positive Target Decrease", "Negative Target Increase",
                               "Negative Target Decrease"};
    // The rates are drawn without a mode rate in the layout, since rates 0 to 3 aren't checked
    // otherwise.
    for (uint32_t i = 0; i < 4; ++i)
        rules.push_back({"changeLimits[" + std::to_string(i) + "]",
                         "Command Profiler Section",
                         std::string(rateNames[i]) + " (",
                         {"changeLimits[" + std::to_string(i) + "]"},
                         [i](CRuleStore& s, std::mt19937& rng) {
                             const double magnitude = Beyond(rng, 32768.0 - 0x1p-32);
                             return s.Profiler().changeLimits[i] = (rng() & 1) != 0 ? magnitude : -magnitude;
                         }});

    for (const bool two : {false, true})
        for (const bool upper : {false, true}) {
            const std::string member = two ? "outputTwoSource" : "outputOneSource";
            rules.push_back(
                {member + (upper ? " upper" : " lower"),
                 "I/O Section",
                 std::string("AnalogOutput ") + (two ? "Two" : "One") + " Source enum - " + (upper ? "upper" : "lower"),
                 {member},
                 [two, upper](CRuleStore& s, std::mt19937& rng) {
                     // 161 is the first refused number. The other half is drawn from the accepted
                     // range, so only the half under test is reported, although the correction
                     // clears both.
                     const uint32_t bad = static_cast<uint32_t>(Between(rng, 161, 0xFFFF));
                     const uint32_t good = static_cast<uint32_t>(Between(rng, 0, 160));
                     const uint32_t word = upper ? (bad << 16) | good : (good << 16) | bad;
                     (two ? s.Outputs().outputTwoSource : s.Outputs().outputOneSource) = word;
                     return static_cast<double>(word);
                 }});
        }

    // Scope selector bytes above 161 (161 itself is an exception of its own).
    for (int n = 0; n <= 8; ++n)
        for (const bool high : {false, true}) {
            // Number 0 stands for the trigger. The parameters count from 1 in the messages and
            // from 0 in the array, so parameter 3 is parameterSelectors[2].
            const std::string member = n == 0 ? "triggerSelector" : "parameterSelectors[" + std::to_string(n - 1) + "]";
            const std::string line =
                (n == 0 ? std::string("Trigger selector's ") : "Parameter " + std::to_string(n) + " selector's ") +
                (high ? "high" : "low") + " BYTE(";
            rules.push_back({member + (high ? " high" : " low"),
                             "Scope Data Section",
                             line,
                             {member},
                             [n, high](CRuleStore& s, std::mt19937& rng) {
                                 const uint32_t bad = static_cast<uint32_t>(Between(rng, 162, 255));
                                 const uint32_t good = static_cast<uint32_t>(Between(rng, 0, 160));
                                 // The bits above the two bytes are filled at random. The rule
                                 // doesn't look at them, and the draw has to bring the same single
                                 // line with them.
                                 const uint32_t rest = static_cast<uint32_t>(Between(rng, 0, 0xFFFF)) << 16;
                                 const uint32_t word = rest | (high ? (bad << 8) | good : (good << 8) | bad);
                                 (n == 0 ? s.Scope().triggerSelector : s.Scope().parameterSelectors[n - 1]) = word;
                                 return static_cast<double>(word);
                             }});
        }
    // The sixteen mode rates, tested when the layout holds the custom or the
    // configuration 0 rates (either key), either sign.
    const char* groupSuffixes[] = {" Custom (", " Torque (", " Velocity (", " Position ("};
    for (uint32_t i = 4; i < CCommandProfilerParameters::kChangeLimitCount; ++i)
        rules.push_back({"changeLimits[" + std::to_string(i) + "] with mode rates",
                         "Command Profiler Section",
                         std::string(rateNames[i % 4]) + groupSuffixes[i / 4 - 1],
                         {"changeLimits[" + std::to_string(i) + "]"},
                         [i](CRuleStore& s, std::mt19937& rng) {
                             const uint32_t key = (rng() & 1) != 0 ? 0x370006 : 0x37001C;
                             // Puts in a fresh block, so the other rates are at their initial
                             // values and the drawn one is the only one out of range.
                             CCommandProfilerParameters& p = s.Present<CCommandProfilerParameters>(0x37, {key});
                             const double magnitude = Beyond(rng, 32768.0 - 0x1p-32);
                             return p.changeLimits[i] = (rng() & 1) != 0 ? magnitude : -magnitude;
                         }});

    // Voltage limits (bus 65 to 385 V): an over-voltage limit above the bus
    // maximum, an under-voltage limit below the bus minimum or above a
    // whole-volt over-voltage limit. (The limits that cannot break alone, an
    // over-voltage limit below the bus minimum and an under-voltage limit
    // above the bus maximum, always bring a second line.)
    rules.push_back({"over-voltage limit above the bus maximum",
                     "Voltage Section",
                     "Over Voltage Limit(",
                     {"overVoltageLimit"},
                     [](CRuleStore& s, std::mt19937& rng) {
                         // At a bus maximum of 385 V the draws start above 385.6, which comes out
                         // as 386 whole volts. A smaller margin could still be judged as 385 and
                         // pass.
                         return s.Voltage().overVoltageLimit = Beyond(rng, 0.1 * s.Power().busOverVoltage + 0.6);
                     },
                     ") can not exceed "});
    rules.push_back({"under-voltage limit below the bus minimum",
                     "Voltage Section",
                     "Under Voltage Limit(",
                     {"underVoltageLimit"},
                     [](CRuleStore& s, std::mt19937& rng) {
                         return s.Voltage().underVoltageLimit = Below(rng, 0.1 * s.Power().busUnderVoltage - 0.9);
                     },
                     "can not drop below"});
    rules.push_back({"under-voltage limit above the over-voltage limit",
                     "Voltage Section",
                     "Under Voltage Limit(",
                     {"underVoltageLimit"},
                     [](CRuleStore& s, std::mt19937& rng) {
                         // A whole number of volts is compared as it stands. The under-voltage
                         // limit is drawn above it but no higher than 385.1, so that the bus
                         // maximum doesn't add a line of its own.
                         const double over = static_cast<double>(Between(rng, 66, 384));
                         s.Voltage().overVoltageLimit = over;
                         return s.Voltage().underVoltageLimit =
                                    std::uniform_real_distribution<double>(over + 0.1, 385.1)(rng);
                     },
                     "can not exceed Over Voltage Limit"});

    // The drive's temperature levels (sensor gain 21.2, offset -22.02: a
    // level l reads 106 l - 22.02 degrees, 62.78 and 52.18 at first) beyond
    // the inhibit value, beyond the disable value - 5, or beyond the enable
    // value; each limit drawn where the other level stays clear of it.
    const auto degrees = [](CRuleStore& s, double t) {
        // Turns degrees into a level with the board's own constants. With the initial ones that is
        // (t + 22.02) / 106, so 62.78 degrees give 0.8.
        const double g5 = 5 * 0.01 * static_cast<int32_t>(s.Power().analogTemperatureGainConstant);
        return (t - 0.01 * s.Power().analogTemperatureOffsetConstant) / g5;
    };
    rules.push_back({"drive disable level above the inhibit value",
                     "Drive Parameters Section",
                     "Drive's Over Temperature Disable value (",
                     {"driveAnalogTemperatureDisableLevel"},
                     [degrees](CRuleStore& s, std::mt19937& rng) {
                         DriveLevels(s);
                         // Not below 58: the corrected disable level less 5 degrees must stay
                         // above the enable level of 52.18, or mending this rule would break the
                         // next one.
                         const int64_t inhibit = Between(rng, 58, 150);
                         s.Power().digitalTemperatureSensorInhibitValue = static_cast<uint32_t>(inhibit);
                         return s.Temperature().driveAnalogTemperatureDisableLevel =
                                    Beyond(rng, degrees(s, static_cast<double>(inhibit) + 0.0001));
                     }});
    rules.push_back({"drive enable level above the disable value - 5",
                     "Drive Parameters Section",
                     "exceeds the Disable value - 5.0 degrees",
                     {"driveAnalogTemperatureEnableLevel"},
                     [degrees](CRuleStore& s, std::mt19937& rng) {
                         CAmplifierTemperatureData& levels = DriveLevels(s);
                         // The disable value is drawn between 10 and 100 degrees. It can't pass
                         // the inhibit value of 100 that DriveLevels sets, so only the distance
                         // between the two levels is at fault.
                         levels.driveAnalogTemperatureDisableLevel =
                             std::uniform_real_distribution<double>(degrees(s, 10.0), degrees(s, 100.0))(rng);
                         const double disable = levels.driveAnalogTemperatureDisableLevel * 106.0 - 22.02;
                         return levels.driveAnalogTemperatureEnableLevel =
                                    Beyond(rng, degrees(s, disable - 5 + 0.0001));
                     }});
    rules.push_back({"drive enable level above the enable value",
                     "Drive Parameters Section",
                     "Drive's Over Temperature Enable value (",
                     {"driveAnalogTemperatureEnableLevel"},
                     [degrees](CRuleStore& s, std::mt19937& rng) {
                         DriveLevels(s);
                         // Up to 57, which is below the 57.78 that the initial disable value
                         // allows, so the enable value of the board is reached first.
                         const int64_t limit = Between(rng, 1, 57);
                         s.Power().digitalTemperatureSensorEnableValue = static_cast<uint32_t>(limit);
                         return s.Temperature().driveAnalogTemperatureEnableLevel =
                                    Beyond(rng, degrees(s, static_cast<double>(limit) + 0.0001));
                     },
                     "exceeds internal limit"});
    // The external levels, with motor temperature feedback, against a motor
    // maximum of 100 degrees.
    rules.push_back({"external disable level above the motor maximum",
                     "Drive Parameters Section",
                     "External Disable level (",
                     {"externalAnalogTemperatureDisableLevel"},
                     [](CRuleStore& s, std::mt19937& rng) {
                         s.MotorTempFeedback() = TemperatureSource(rng);
                         return s.Temperature().externalAnalogTemperatureDisableLevel = Beyond(rng, 100.005);
                     }});
    rules.push_back({"external enable level above the disable level - 5",
                     "Drive Parameters Section",
                     "External Enable level (",
                     {"externalAnalogTemperatureEnableLevel"},
                     [](CRuleStore& s, std::mt19937& rng) {
                         s.MotorTempFeedback() = TemperatureSource(rng);
                         // Two whole decimals from 5.00 to 100.00. The disable level stays within
                         // the motor's maximum, and the bound for the enable level is never
                         // negative.
                         const double disable = static_cast<double>(Between(rng, 500, 10000)) / 100;
                         s.Temperature().externalAnalogTemperatureDisableLevel = disable;
                         return s.Temperature().externalAnalogTemperatureEnableLevel = Beyond(rng, disable - 5 + 0.005);
                     },
                     "exceeds the disable value - 5.0 degrees"});

    // Unit words with an index at or beyond its table's end, on a linear or
    // a rotary motor, with any bits above the two indexes.
    for (const UnitWordRow& unit : kUnitWordRows)
        for (const bool high : {false, true})
            rules.push_back({std::string(unit.member) + (high ? " high" : " low"),
                             "Software Parameters Section",
                             unit.line,
                             {unit.member},
                             [unit, high](CRuleStore& s, std::mt19937& rng) {
                                 const uint32_t type = static_cast<uint32_t>(Between(rng, 0, 5));
                                 s.Motor2().motorCommutationType = type;
                                 const bool linear = type == 3 || type == 5;
                                 // Brings 0x900 back to the index 9, so the draws can work with
                                 // plain indexes. For a high fault the index runs from there to
                                 // 0xFF while the low one stays acceptable, and the other way
                                 // round for a low fault.
                                 const int64_t highIndex = (linear ? unit.highLinear : unit.highRotary) >> 8;
                                 const int64_t lowLimit = linear ? unit.lowLinear : unit.lowRotary;
                                 const uint32_t hi = static_cast<uint32_t>(high ? Between(rng, highIndex, 0xFF)
                                                                                : Between(rng, 0, highIndex - 1));
                                 const uint32_t lo = static_cast<uint32_t>(high ? Between(rng, 0, lowLimit - 1)
                                                                                : Between(rng, lowLimit, 0xFF));
                                 const uint32_t rest = static_cast<uint32_t>(Between(rng, 0, 0xFFFF)) << 16;
                                 // With the top bit drawn the word is negative. The rule has to
                                 // judge its two low bytes all the same.
                                 const int32_t word = static_cast<int32_t>(rest | (hi << 8) | lo);
                                 s.Units().*unit.word = word;
                                 return static_cast<double>(word);
                             }});
    return rules;
}

// The clean base stores: bit 0 the older control-loop layout, bit 1 a
// Motor_Type in the current loop block's layout (with a feedback
// combination that suits it).
void MakeBase(CRuleStore& s, int base)
{
    // Calls that replace a block come first, and the values are set on the new block. The four
    // numbers 0 to 3 give every combination of the two bits, and each must validate without a
    // line, which the test checks before it draws.
    if ((base & 1) != 0)
        Older(s);
    if ((base & 2) != 0) {
        CCurrentLoopControlData& loop = s.Present<CCurrentLoopControlData>(0x03, {0x30010});
        // Type 13 with mode 8 is a valid pair for an encoder with index and no Halls, which is
        // what the counts and the device below describe.
        loop.motorType = 13;
        loop.synchronizationMode = 8;
        CStoredMotorData2& m = s.Motor2();
        m.hallsClockwiseSynchronizationCount = -1;
        m.hallCounterClockwiseSynchronizationCount = 0;
        m.encoderClockwiseSynchronizationCount = 0;
        m.encoderCounterClockwiseSynchronizationCount = 7;
        m.motorFeedbackDevice = 1;
    }
}

// Exactly one line, under the rule's header, holding the rule's text.
bool ReportsOnly(const std::string& text, const DrawnRule& rule)
{
    const std::string header = "\n[" + rule.section + "]\n";
    if (text.compare(0, header.size(), header) != 0)
        return false;
    const std::string line = text.substr(header.size());
    // The count is tested first, so back() is never reached with an empty line. A second group
    // would add a header and with it more line breaks, which also makes the count differ.
    return std::count(line.begin(), line.end(), '\n') == 1 && line.back() == '\n' &&
           line.find(rule.needle) != std::string::npos && line.find(rule.alsoNeedle) != std::string::npos;
}

}  // namespace

TEST(ProjectRules, CorrectionsMendDrawnValuesBeyondTheirBoundsAndTouchNothingElse)
{
    // Both lists are built once. Their functions take the store as an argument, so they serve
    // every store of the test.
    const std::vector<Watched> watched = WatchedMembers();
    const std::vector<DrawnRule> rules = DrawnRules();
    // A clean store is saved as it is. (The profiler correction once lowered
    // every rate at the largest limit the drive holds, which the rule
    // accepts: each of the first draws changed all twenty rates.)
    for (int base = 0; base < 4; ++base) {
        SCOPED_TRACE("clean base " + std::to_string(base));
        CRuleStore clean;
        MakeBase(clean, base);
        std::string text;
        ASSERT_EQ(ValidateProject(clean, text), 1) << text;
        std::vector<uint64_t> before;
        // The order of the list is the index here: before[i] belongs to watched[i], as in the
        // comparison after the correction.
        for (const Watched& w : watched)
            before.push_back(Bits(w.get(clean)));
        CorrectProjectValues(clean);
        for (size_t i = 0; i < watched.size(); ++i)
            EXPECT_EQ(Bits(watched[i].get(clean)), before[i]) << watched[i].name;
    }
    // One generator runs through all rules, so a rule added in the middle changes the draws of
    // those behind it. The trace names seed, draw and value to find a failure again.
    std::mt19937 rng(kPropertySeed);
    // Counted in the head of the inner loop, so draws that are dropped with continue are numbered
    // too and the numbers stay in step with the generator.
    int draw = 0;
    for (const DrawnRule& rule : rules) {
        int kept = 0;
        for (int base = 0; base < 4; ++base)
            for (int k = 0; k < 3; ++k, ++draw) {
                CRuleStore s;
                MakeBase(s, base);
                const double value = rule.draw(s, rng);
                char trace[200];
                std::snprintf(trace, sizeof trace, "seed %u, draw %d, base %d, drawn value %.17g", kPropertySeed, draw,
                              base, value);
                SCOPED_TRACE(rule.name + ": " + trace);
                std::string text;
                ValidateProject(s, text);
                // More than one line means that another rule broke as well, and its correction
                // would write members this rule doesn't name. Only the draws that isolate the rule
                // are judged.
                if (!ReportsOnly(text, rule))
                    continue;
                ++kept;
                // Taken after the validation and not before it, because validating can itself
                // repair a value and that must not count as a change made by the correction.
                std::vector<uint64_t> before;
                for (const Watched& w : watched)
                    before.push_back(Bits(w.get(s)));
                CorrectProjectValues(s);
                text.clear();
                EXPECT_EQ(ValidateProject(s, text), 1) << text;
                bool written = false;
                for (size_t i = 0; i < watched.size(); ++i) {
                    const bool changed = Bits(watched[i].get(s)) != before[i];
                    // Changes of named members are collected, since one of them is enough. Any
                    // change of another member fails at once, under its name.
                    const bool named =
                        std::find(rule.writes.begin(), rule.writes.end(), watched[i].name) != rule.writes.end();
                    if (named)
                        written = written || changed;
                    else
                        EXPECT_FALSE(changed) << watched[i].name << " changed";
                }
                EXPECT_TRUE(written) << "the correction wrote none of its members";
            }
        // A rule no draw could break alone would check nothing.
        EXPECT_GT(kept, 0) << rule.name;
    }
}
