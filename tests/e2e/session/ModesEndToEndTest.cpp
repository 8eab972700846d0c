// Control-loop modes through the session: the mode change of each generation
// of the control-loop configuration block on a serial link and on CAN, the
// stored drive mode configurations and the active drive mode against the
// simulated drive, and the mode the cached configuration describes.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "server/store/DriveParameterStore.h"
#include "tests/e2e/session/BlockSession.h"
#include "tests/e2e/session/CanSessionRig.h"

namespace {

using namespace sessionrig;

// Checks the session's control-loop mode calls against simulated drives, looking at both the
// cached values and what reached the drive. Case tables seed the store's cache by id, one session
// call follows, and after WaitForIdle the result is read back from the cache and from the
// simulator: its journal on serial, the heard frames and stored objects on CAN. Code that touches
// the store directly holds StoreLock, because the session works on the same store. The last group
// connects to no drive and works out the mode from seeded cache values alone.
constexpr std::uint8_t kNode = 5;
constexpr std::uint16_t kConfigurationObject = 0x20D0;
constexpr std::uint16_t kModesOfOperation = 0x6060;
constexpr std::uint16_t kConfigurationIndex = 0xD0;
constexpr std::uint8_t kWrite = 2;

using Values = std::map<std::uint32_t, std::int32_t>;

// A drive of the level with CANopen firmware (variant 1), whose CANopen
// settings address the modes of operation.
drivesim::DriveProfile CanOpenProfileOfLevel(std::uint32_t level)
{
    // The last character of the firmware text and the variant word both carry the variant, so the
    // two are changed together to keep the profile consistent.
    drivesim::DriveProfile profile = ProfileOfLevel(level);
    profile.firmwareText.back() = '1';
    profile.variantWord = 1;
    return profile;
}

// Cached values of the control-loop configuration, by id.
void SetValues(CDriveParameterStore& store, const Values& values)
{
    // The lock covers the whole loop, so the session never sees half of a seeded set. A failed
    // ASSERT leaves just this helper; the calling test carries on with whatever was stored up to
    // then.
    std::lock_guard guard(store.StoreLock());
    for (const auto& [id, value] : values)
        ASSERT_EQ(store.driveConfigurationData.SetRawValue(id, static_cast<std::uint32_t>(value), UnitScalingTable{}),
                  kBlockOk)
            << std::hex << id;
}

// The result of GetRawValue is not checked. The value starts as all ones, so an id the call leaves
// untouched compares as -1 and not as a plausible 0.
std::int32_t ValueOf(CDriveParameterStore& store, std::uint32_t id)
{
    // Taken here for a single value, so a caller must not already hold the store lock.
    std::lock_guard guard(store.StoreLock());
    std::uint32_t value = 0xFFFFFFFF;
    store.driveConfigurationData.GetRawValue(id, value);
    return static_cast<std::int32_t>(value);
}

// Compares the listed ids and ignores the rest, so a table row names just the values it cares
// about. The lock is taken afresh for each value, which is why callers let the session go idle
// first.
void ExpectValues(CDriveParameterStore& store, const Values& values)
{
    for (const auto& [id, expected] : values)
        EXPECT_EQ(ValueOf(store, id), expected) << "id 0x" << std::hex << id;
}

// ---- SetDriveControlLoopMode ------------------------------------------------

struct LoopModeCase {
    const char* name;
    // A mode number is a sum of parts. The second newest serial row passes 1045: 16 for PVT, 1024
    // for cyclic sync and 5 for position and velocity.
    std::uint32_t mode;
    // Seeded into the cache before the call. An empty map, as in the newest CAN row, leaves the
    // cache as connecting filled it.
    Values before;
    std::int32_t result;
    // Expected cache contents after the call. A refused mode has them too: 517 on the middle
    // generation keeps the loop word 0x1234 but zeroes the code, the source and both offsets.
    Values after;
    // On CAN: the modes of operation written (as a signed byte) and whether
    // the configuration block followed it. On serial: whether the block was
    // written (always).
    int modeOfOperation;
    // Read for CAN rows alone, as is modeOfOperation; the serial branch expects exactly one block
    // write whatever stands here.
    bool blockWritten;
};

// One simulated drive of the given level on one link. Its cases run in order on the same
// connection, so values a case does not seed carry over from the case before it.
struct Generation {
    const char* name;
    std::uint32_t level;
    bool can;
    std::vector<LoopModeCase> cases;
};

// Packed selections of configuration 0, laid out as Mode() below takes them apart. Mode 264 turns
// 0x2112 into 0x2322: the profiler goes from 1 to 2 and the modifier from 1 to 3, while loops 1
// and offset source 1 stay.
constexpr std::uint32_t kWord0 = 0x2F0047;    // D_C_M_C0
constexpr std::uint32_t kSource0 = 0x2F004D;  // C_S_C0
constexpr std::uint32_t kTorqueOffset0 = 0x2F005D;
// Bits 4 and 5 follow the command source and the low four bits are kept. With PVT source 19, 0x3F
// becomes 0x0F.
constexpr std::uint32_t kInputSwitches = 0x2F0011;  // P_H_A
constexpr std::uint32_t kLoopWord = 0x2F0027;       // D_C_M
constexpr std::uint32_t kCode = 0x2F0041;           // the profiler and modifier code
constexpr std::uint32_t kOlderSource = 0x2F001B;    // C_S_C
constexpr std::uint32_t kTorqueOffset = 0x2F0045;
constexpr std::uint32_t kVelocityOffset = 0x2F0046;
constexpr std::uint32_t kCls = 0x2F0000, kVls = 0x2F0002, kPls = 0x2F0005, kTgs = 0x2F0004, kSc = 0x2F0010,
                        kDb = 0x2F0012;

// The loop word starts with all of its 16 bits set, so cleared bits show: mode 13 gives 0xC0FF and
// mode 21 gives 0xC0EF, differing in bit 4. The other values are nonzero, so a field reset to 0
// can be told from one left alone.
const Values kMiddleBefore = {
    {kLoopWord, 0xFFFF}, {kCode, 9}, {kOlderSource, 5}, {kTorqueOffset, 7}, {kVelocityOffset, 8}};
// Nonzero everywhere, so that a refused mode can be shown to leave the six words alone and an
// accepted one to clear those it does not use.
const Values kOldestBefore = {{kCls, 11}, {kVls, 11}, {kPls, 11}, {kTgs, 9}, {kSc, 11}, {kDb, 11}};

// Levels 52, 30, 20 and 10 select the generations; 20 and 10 differ in whether mode 66 is
// accepted, as that needs the dead band source. Refused modes still expect the configuration block
// to be written. On CAN, a mode with a CiA 402 counterpart (13 gives 1, 1026 gives 10) goes out as
// the modes of operation alone on the middle and oldest generations, while the others write -1 and
// then the block.
const std::vector<Generation> kGenerations = {
    {"newest, serial",
     52,
     false,
     {
         {"264: torque only, rate limiter, gearing",
          264,
          {{kWord0, 0x2112}},
          PARAMETER_OK,
          {{kWord0, 0x2322}},
          0,
          true},
         {"PVT, cyclic sync, position and velocity: modifier kept",
          16 + 1024 + 5,
          {{kWord0, 0x2322}, {kInputSwitches, 0x3F}},
          PARAMETER_OK,
          {{kWord0, 0x2318}, {kSource0, 19}, {kTorqueOffset0, 36}, {kInputSwitches, 0x0F}},
          0,
          true},
     }},
    {"newest, CAN", 52, true, {{"264", 264, {}, PARAMETER_OK, {{kWord0, 0x0322}}, -1, true}}},
    {"middle, serial",
     30,
     false,
     {
         {"517 is not taken",
          517,
          {{kLoopWord, 0x1234}, {kCode, 9}, {kOlderSource, 5}, {kTorqueOffset, 7}, {kVelocityOffset, 8}},
          INVALID_PARAMETER,
          {{kLoopWord, 0x1234}, {kCode, 0}, {kOlderSource, 0}, {kTorqueOffset, 0}, {kVelocityOffset, 0}},
          0,
          true},
         {"519: position around torque",
          519,
          kMiddleBefore,
          PARAMETER_OK,
          {{kLoopWord, 0xC0AF}, {kCode, 16}, {kOlderSource, 0}, {kTorqueOffset, 0}, {kVelocityOffset, 0}},
          0,
          true},
         {"13: position and velocity keeps bit 4",
          13,
          kMiddleBefore,
          PARAMETER_OK,
          {{kLoopWord, 0xC0FF}, {kCode, 2}},
          0,
          true},
         {"21: PVT clears bit 4",
          21,
          kMiddleBefore,
          PARAMETER_OK,
          {{kLoopWord, 0xC0EF}, {kCode, 0}, {kOlderSource, 19}},
          0,
          true},
         {"326: position", 326, kMiddleBefore, PARAMETER_OK, {{kLoopWord, 0xC0AF}, {kCode, 9}}, 0, true},
         {"1025: cyclic velocity",
          1025,
          kMiddleBefore,
          PARAMETER_OK,
          {{kLoopWord, 0xC06F}, {kCode, 0}, {kOlderSource, 28}, {kTorqueOffset, 36}, {kVelocityOffset, 37}},
          0,
          true},
         {"1026: cyclic torque",
          1026,
          kMiddleBefore,
          PARAMETER_OK,
          {{kLoopWord, 0xC02F}, {kOlderSource, 28}, {kTorqueOffset, 36}, {kVelocityOffset, 0}},
          0,
          true},
         {"1029: cyclic position",
          1029,
          kMiddleBefore,
          PARAMETER_OK,
          {{kLoopWord, 0xC0EF}, {kOlderSource, 28}, {kTorqueOffset, 36}, {kVelocityOffset, 37}},
          0,
          true},
         {"777: summation node", 777, kMiddleBefore, PARAMETER_OK, {{kLoopWord, 0xC06F}, {kCode, 26}}, 0, true},
     }},
    {"middle, CAN",
     30,
     true,
     {
         {"13: profile position only", 13, kMiddleBefore, PARAMETER_OK, {{kCode, 2}}, 1, false},
         {"1026", 1026, kMiddleBefore, PARAMETER_OK, {{kOlderSource, 28}}, 10, false},
         {"519: no mode of its own", 519, kMiddleBefore, PARAMETER_OK, {{kCode, 16}}, -1, true},
         {"517", 517, kMiddleBefore, INVALID_PARAMETER, {{kCode, 0}}, -1, true},
     }},
    {"oldest with the dead band source, serial",
     20,
     false,
     {
         {"13",
          13,
          kOldestBefore,
          PARAMETER_OK,
          {{kCls, 3}, {kVls, 6}, {kPls, 5}, {kTgs, 0}, {kSc, 0}, {kDb, 0}},
          0,
          true},
         {"37 keeps the trajectory source",
          37,
          kOldestBefore,
          PARAMETER_OK,
          {{kCls, 3}, {kVls, 6}, {kPls, 32}, {kTgs, 9}, {kSc, 0}},
          0,
          true},
         {"66 with the dead band", 66, kOldestBefore, PARAMETER_OK, {{kCls, 33}, {kVls, 0}}, 0, true},
         {"16 is not taken", 16, kOldestBefore, INVALID_PARAMETER, kOldestBefore, 0, true},
     }},
    {"oldest without the dead band source, serial",
     10,
     false,
     {
         {"66 needs the dead band", 66, kOldestBefore, INVALID_PARAMETER, kOldestBefore, 0, true},
         {"9", 9, kOldestBefore, PARAMETER_OK, {{kCls, 3}, {kVls, 5}, {kPls, 0}, {kDb, 0}}, 0, true},
     }},
    {"oldest, CAN",
     10,
     true,
     {
         {"13 writes the modes of operation only", 13, kOldestBefore, PARAMETER_OK, {{kCls, 3}, {kPls, 5}}, 1, false},
         {"2", 2, kOldestBefore, PARAMETER_OK, {{kCls, 0}}, -1, true},
         {"66 without the dead band", 66, kOldestBefore, INVALID_PARAMETER, kOldestBefore, -1, true},
     }},
};

// The objects downloaded to the node since the last clear, in order.
std::vector<std::uint16_t> Downloads(drivesim::CanOpenNode& node)
{
    std::vector<std::uint16_t> downloads;
    // Requests to the node use CAN id 0x600 plus the node number, here 0x605. The top three bits
    // of the command byte are 001 when a download starts, so later segments of a long transfer are
    // not counted again. The index follows low byte first: D0 20 is 0x20D0.
    for (const drivesim::CanFrameRecord& frame : node.HeardFrames())
        if (frame.id == 0x600u + kNode && frame.data.size() == 8 && (frame.data[0] & 0xE0) == 0x20)
            downloads.push_back(static_cast<std::uint16_t>(frame.data[1] | frame.data[2] << 8));
    return downloads;
}

// Counts journal entries since the last ClearJournal. The mask 0xC3 drops bits 2 to 5 of the
// operation before the comparison, so those bits may hold anything in a write that counts.
std::size_t ConfigurationWrites(drivesim::DriveSimulator& sim)
{
    std::size_t writes = 0;
    for (const drivesim::JournalEntry& e : sim.Journal())
        if (e.request.index == kConfigurationIndex && (e.request.operation & 0xC3) == kWrite)
            ++writes;
    return writes;
}

// Seeds the cache, makes the call, then waits until queued work is done before comparing, because
// a write may still be under way when the call returns. The caller clears the journal or the heard
// frames beforehand and checks the traffic afterwards.
void RunCase(CDriveSession& session, CDriveParameterStore& store, const LoopModeCase& c)
{
    SetValues(store, c.before);
    EXPECT_EQ(session.SetDriveControlLoopMode(c.mode), c.result);
    ASSERT_TRUE(session.Manager().WaitForIdle(20s));
    ExpectValues(store, c.after);
}

TEST(ControlLoopMode, EachGenerationOnEachLink)
{
    for (const Generation& g : kGenerations) {
        SCOPED_TRACE(g.name);
        if (g.can) {
            CanSessionRig rig(CanOpenProfileOfLevel(g.level), kNode);
            ASSERT_TRUE(rig.Connect());
            for (const LoopModeCase& c : g.cases) {
                SCOPED_TRACE(c.name);
                // Must come before the call, so that the downloads compared below belong to this
                // case alone.
                rig.Node().ClearHeard();
                RunCase(rig.Session(), rig.Store(), c);
                // The modes of operation are expected in each CAN case, refused ones included. The
                // vectors are compared whole, so the order counts too: the mode first, the block
                // after it.
                std::vector<std::uint16_t> expected = {kModesOfOperation};
                if (c.blockWritten)
                    expected.push_back(kConfigurationObject);
                EXPECT_EQ(Downloads(rig.Node()), expected);
                // Read from the simulated node itself, so this proves what arrived and not just
                // what was cached. The byte is unsigned in the object and needs the cast: 255 is
                // -1.
                const auto stored = rig.Node().GetObject(kModesOfOperation, 0);
                ASSERT_TRUE(stored.has_value());
                EXPECT_EQ(static_cast<std::int8_t>((*stored)[0]), c.modeOfOperation);
            }
        } else {
            SessionRig rig(ProfileOfLevel(g.level));
            ASSERT_TRUE(rig.Connect());
            for (const LoopModeCase& c : g.cases) {
                SCOPED_TRACE(c.name);
                rig.Sim().ClearJournal();
                RunCase(rig.Session(), rig.Store(), c);
                // Holds for refused modes as well, and also catches a block that is written twice.
                EXPECT_EQ(ConfigurationWrites(rig.Sim()), 1u);
            }
        }
    }
}

// ---- Drive mode configurations ----------------------------------------------

EnableBiquadStage Stages(unsigned bits)
{
    // Bit n of the mask switches stage n, and the braces fill the record in declaration order. For
    // example, 0x24 enables stages 2 and 5.
    auto b = [&](unsigned n) { return static_cast<BiquadStates>((bits >> n) & 1); };
    return {b(0), b(1), b(2), b(3), b(4), b(5)};
}

// Gives the nine sources the values seed + 1 to seed + 9 and the six filters different masks, so
// that two swapped fields or one dropped field show up in a comparison. Seed 40 yields sources 41
// to 49.
DriveModeConfiguration DistinctConfiguration(int seed)
{
    auto source = [&](int n) { return static_cast<COMMAND_SOURCE_INPUT>(seed + n); };
    DriveModeConfiguration c{};
    c.StoredDriveMode = {
        PositionAroundTorque, CommandProfilerSelectAccelDecel, SourceModifierGearingIntoSummationNode, 1, 0, 1};
    c.MotorOverTemperatureSource = source(1);
    c.DQCurrentLimitScalingSource = source(2);
    c.VelocityFeedbackSource = source(3);
    c.PositionFeedbackSource = source(4);
    c.CommandSource = source(5);
    c.VelocityFeedbackFilterSelect = Stages(0x01);
    c.PositionFeedbackFilterSelect = Stages(0x02);
    c.CommandSourceFilterSelect = Stages(0x24);
    c.CurentLoopInputFilter = Stages(0x18);
    c.VelocityLoopInputFilter = Stages(0x3F);
    c.PositionLoopInputFilter = Stages(0x20);
    c.SummationNodeOffsetSource = source(6);
    c.TorqueCurrentLoopOffsetSource = source(7);
    c.VelocityLoopOffsetSource = source(8);
    c.PositionLoopOffsetSource = source(9);
    return c;
}

// The record holds 32-bit fields only.
bool Same(const DriveModeConfiguration& a, const DriveModeConfiguration& b)
{
    // Comparing bytes works because equal 32-bit fields leave no padding. A narrower field added
    // to the record could bring padding with arbitrary content, and equal records might then
    // differ.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(DriveModeConfiguration, ConfigurationOneTravelsWholeAndConfigurationZeroStays)
{
    SessionRig rig(ProfileOfLevel(52));
    ASSERT_TRUE(rig.Connect());
    CDriveSession& session = rig.Session();

    DriveModeConfiguration zeroBefore{};
    // Taken from the drive before configuration 1 is written, as the baseline that configuration 0
    // is held against later.
    ASSERT_EQ(session.GetDriveModeConfiguration(ReadValuesFromTheDrive, Configuration0, &zeroBefore), 1);
    const DriveModeConfiguration one = DistinctConfiguration(40);
    ASSERT_EQ(session.SetDriveModeConfiguration(Configuration1, one, WriteValuesToTheDrive), 1);

    // The cache forgets configuration 1; the drive gives it back whole.
    EXPECT_EQ(session.SetDriveModeConfiguration(Configuration1, DriveModeConfiguration{}, UseCurrentValues), 0);
    // The cache-only set above returns 0 although it did change the cache; the cached read that
    // follows shows this by no longer matching what was written.
    DriveModeConfiguration back{};
    ASSERT_EQ(session.GetDriveModeConfiguration(UseCurrentValues, Configuration1, &back), 1);
    EXPECT_FALSE(Same(back, one));
    ASSERT_EQ(session.GetDriveModeConfiguration(ReadValuesFromTheDrive, Configuration1, &back), 1);
    EXPECT_TRUE(Same(back, one));

    DriveModeConfiguration zeroAfter{};
    ASSERT_EQ(session.GetDriveModeConfiguration(ReadValuesFromTheDrive, Configuration0, &zeroAfter), 1);
    // Writing configuration 1 also changes these two fields as seen through configuration 0, so
    // the baseline takes them over before the comparison. The remaining fields must be as they
    // were.
    zeroBefore.MotorOverTemperatureSource = one.MotorOverTemperatureSource;  // shared by both
    zeroBefore.DQCurrentLimitScalingSource = one.DQCurrentLimitScalingSource;
    EXPECT_TRUE(Same(zeroAfter, zeroBefore));

    // A configuration other than 0 and 1 fills the shared fields only.
    DriveModeConfiguration other = DistinctConfiguration(1);
    // The record goes in filled with nonzero values, so the match with a zeroed record below
    // proves that the call clears the other fields and does not merely skip them.
    ASSERT_EQ(session.GetDriveModeConfiguration(UseCurrentValues, static_cast<LoopConfigurations>(2), &other), 1);
    DriveModeConfiguration shared{};
    shared.MotorOverTemperatureSource = one.MotorOverTemperatureSource;
    shared.DQCurrentLimitScalingSource = one.DQCurrentLimitScalingSource;
    EXPECT_TRUE(Same(other, shared));

    // The PWM input switches follow the command source.
    struct Switches {
        // Source 16 sets bit 4 and clears bit 5 (0x2F to 0x1F), source 17 sets both (0x0F to
        // 0x3F), and the other two sources clear both. The low four bits stay.
        std::int32_t source, before, after;
    };
    for (const Switches& s :
         {Switches{16, 0x2F, 0x1F}, Switches{17, 0x0F, 0x3F}, Switches{19, 0x3F, 0x0F}, Switches{0, 0x10, 0x00}}) {
        SCOPED_TRACE(s.source);
        SetValues(rig.Store(), {{kInputSwitches, s.before}});
        DriveModeConfiguration c = one;
        c.CommandSource = static_cast<COMMAND_SOURCE_INPUT>(s.source);
        EXPECT_EQ(session.SetDriveModeConfiguration(Configuration0, c, WriteValuesToTheDriveDoNotVerify), 1);
        // The write is not verified, so the call may return before its work is finished.
        ASSERT_TRUE(session.Manager().WaitForIdle(20s));
        ExpectValues(rig.Store(), {{kInputSwitches, s.after}});
    }

    // A verified write needs a drive.
    ASSERT_EQ(session.Disconnect(), 1);
    EXPECT_EQ(session.SetDriveModeConfiguration(Configuration1, one, WriteValuesToTheDrive), 0);
    // The unverified write and the read from the drive report 0 without a connection as well.
    EXPECT_EQ(session.SetDriveModeConfiguration(Configuration1, one, WriteValuesToTheDriveDoNotVerify), 0);
    EXPECT_EQ(session.GetDriveModeConfiguration(ReadValuesFromTheDrive, Configuration1, &back), 0);
}

// ---- Active drive mode -----------------------------------------------------

ActiveDriveMode Mode(std::uint32_t word, CommandSourceControls control)
{
    ActiveDriveMode m{};
    // Bit 0 is the configuration, bits 1 to 3 the loops, 4 to 7 the profiler, 8 to 12 the
    // modifier, 13 and 14 the offset source; bit 15 is dropped. 0x2124 gives configuration 0,
    // loops 2, profiler 2, modifier 1, offset source 1. The gain and parameter sets stay zero.
    m.LoopConfiguration = static_cast<LoopConfigurations>(word & 1);
    m.ControlLoopConfiguration = static_cast<ControlLoopConfigurations>((word >> 1) & 7);
    m.CommandProfilerSelection = static_cast<CommandProfilerSelect>((word >> 4) & 0xF);
    m.SourceModifierSelection = static_cast<SourceModifierSelect>((word >> 8) & 0x1F);
    m.LoopOffsetSourceSelection = static_cast<LoopOffsetSourceSelect>((word >> 13) & 3);
    m.CommandSourceControl = control;
    return m;
}

// The inverse of Mode() for 15-bit words. Fields are not masked, so one beyond its range would
// spill into its neighbour. The command source control and the parameter sets have no place in the
// word and are compared separately.
std::uint32_t WordOf(const ActiveDriveMode& m)
{
    return static_cast<std::uint32_t>(m.LoopConfiguration) |
           static_cast<std::uint32_t>(m.ControlLoopConfiguration) << 1 |
           static_cast<std::uint32_t>(m.CommandProfilerSelection) << 4 |
           static_cast<std::uint32_t>(m.SourceModifierSelection) << 8 |
           static_cast<std::uint32_t>(m.LoopOffsetSourceSelection) << 13;
}

// Zeroes the cached status words and the cached modes of operation, so that a following read can
// match only if it fetches the values from the drive.
void ForgetActiveMode(CDriveParameterStore& store)
{
    std::lock_guard guard(store.StoreLock());
    store.activeModeStatus.activeModeWord = 0;
    store.activeModeStatus.commandSourceWord = 0;
    store.activeModeStatus.parameterSetWord = 0;
    store.canOpenParameters.modeOfOperation = 0;
}

TEST(ActiveDriveMode, WhatIsSetIsReadBackFromTheDrivesStatusOverSerial)
{
    SessionRig rig(ProfileOfLevel(50));
    ASSERT_TRUE(rig.Connect());
    CDriveSession& session = rig.Session();

    struct Case {
        std::uint32_t word;
        CommandSourceControls control;
        ActiveConfigurationStatuses gainSet;
        DriveUpdateOptions option;
    };
    for (const Case& c : {Case{0x2147, UseInterpolatedCommandGenerator, OneActive, WriteValuesToTheDrive},
                          Case{0x4138, UseCommunicationChannelSuppliedCommand, ZeroActive, WriteValuesToTheDrive},
                          Case{0x2124, MotionEngineOutput, OneActive, WriteValuesToTheDriveDoNotVerify}}) {
        SCOPED_TRACE(c.word);
        ActiveDriveMode set = Mode(c.word, c.control);
        // The word has no bits for the gain set, so it is set by hand and checked by itself.
        set.GainSet = c.gainSet;
        ASSERT_EQ(session.SetActiveDriveMode(set, c.option), 1);
        ASSERT_TRUE(session.Manager().WaitForIdle(20s));
        // Has to follow the wait, or work still pending could fill the cache again after it was
        // cleared.
        ForgetActiveMode(rig.Store());
        ActiveDriveMode back{};
        ASSERT_EQ(session.GetActiveDriveMode(&back, ReadValuesFromTheDrive), 1);
        EXPECT_EQ(WordOf(back), c.word);
        EXPECT_EQ(back.CommandSourceControl, c.control);
        EXPECT_EQ(back.GainSet, c.gainSet);
        EXPECT_EQ(back.ProfilerParameterSet, ZeroActive);
        EXPECT_EQ(back.SourceModifierParameterSet, ZeroActive);
    }

    // The cached values only: nothing reaches the drive's request.
    const auto requestBefore = rig.Sim().GetBlockImage(0xD1);
    EXPECT_EQ(session.SetActiveDriveMode(Mode(0x2112, UseDrivesWaveformGenerator), UseCurrentValues), 1);
    ASSERT_TRUE(session.Manager().WaitForIdle(20s));
    // The wait comes first, so that a write wrongly queued would have arrived by the time the
    // images are compared.
    EXPECT_EQ(rig.Sim().GetBlockImage(0xD1), requestBefore);
}

// A selection without a mode of its own whose configuration the drive
// refuses: the call fails and the drive keeps the mode it ran.
TEST(ActiveDriveMode, OnCanARefusedConfigurationLeavesTheModeAsItWas)
{
    CanSessionRig rig(CanOpenProfileOfLevel(50), kNode);
    ASSERT_TRUE(rig.Connect());
    CDriveSession& session = rig.Session();
    // Puts a known mode into the drive first; its byte 163 is what has to survive the refused
    // change.
    ASSERT_EQ(session.SetActiveDriveMode(Mode(0x2124, UseDrivesWaveformGenerator), WriteValuesToTheDrive), 1);
    // Makes the node refuse the configuration block. The same selection is accepted in the next
    // test, where it ends as mode 158.
    rig.Node().AbortWrites(kConfigurationObject, drivesim::CanOpenNode::kAbortNotStored);

    ActiveDriveMode unlisted = Mode(0, UseCommandSourceInConfiguration);
    unlisted.LoopConfiguration = Configuration1;
    unlisted.ControlLoopConfiguration = VelocityAroundTorque;
    unlisted.CommandProfilerSelection = CommandProfilerSelectAccelDecel;
    unlisted.SourceModifierSelection = SourceModifierNone;
    EXPECT_EQ(session.SetActiveDriveMode(unlisted, WriteValuesToTheDrive), 0);
    ASSERT_TRUE(session.Manager().WaitForIdle(20s));
    const auto value = rig.Node().GetObject(kModesOfOperation, 0);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ((*value)[0], 163) << "-93 still";
    std::lock_guard guard(rig.Store().StoreLock());
    // The cache must agree with the drive: the failed call may not leave the new mode behind in
    // it.
    EXPECT_EQ(rig.Store().canOpenParameters.modeOfOperation, 163u);
}

TEST(ActiveDriveMode, OnCanTheModesOfOperationCarryTheMode)
{
    CanSessionRig rig(CanOpenProfileOfLevel(50), kNode);
    ASSERT_TRUE(rig.Connect());
    CDriveSession& session = rig.Session();
    // Returns the stored byte unsigned, 0 to 255, so -1 is free to mean that the object is absent.
    auto modeInDrive = [&] {
        const auto value = rig.Node().GetObject(kModesOfOperation, 0);
        return value ? static_cast<int>((*value)[0]) : -1;
    };

    // A word of the table: -93, stored as 163, read back as the word.
    ASSERT_EQ(session.SetActiveDriveMode(Mode(0x2124, UseDrivesWaveformGenerator), WriteValuesToTheDrive), 1);
    EXPECT_EQ(modeInDrive(), 163);
    {
        std::lock_guard guard(rig.Store().StoreLock());
        EXPECT_EQ(rig.Store().canOpenParameters.modeOfOperation, 163u);
    }
    ForgetActiveMode(rig.Store());
    ActiveDriveMode back{};
    ASSERT_EQ(session.GetActiveDriveMode(&back, ReadValuesFromTheDrive), 1);
    EXPECT_EQ(WordOf(back), 0x2124u);

    // A selection without a mode of its own runs as configuration 0, made
    // from the configuration the record names.
    DriveModeConfiguration one = DistinctConfiguration(10);
    // Has to come before the mode change below, which builds configuration 0 from configuration 1.
    ASSERT_EQ(session.SetDriveModeConfiguration(Configuration1, one, WriteValuesToTheDrive), 1);
    ActiveDriveMode unlisted = Mode(0, UseCommandSourceInConfiguration);
    unlisted.LoopConfiguration = Configuration1;
    unlisted.ControlLoopConfiguration = VelocityAroundTorque;
    unlisted.CommandProfilerSelection = CommandProfilerSelectAccelDecel;
    unlisted.SourceModifierSelection = SourceModifierNone;
    ASSERT_EQ(session.SetActiveDriveMode(unlisted, WriteValuesToTheDrive), 1);
    EXPECT_EQ(modeInDrive(), 158);  // -98
    // Clears the cached word of configuration 0, so the selections compared below have to come
    // from the drive.
    SetValues(rig.Store(), {{kWord0, 0}});
    DriveModeConfiguration zero{};
    ASSERT_EQ(session.GetDriveModeConfiguration(ReadValuesFromTheDrive, Configuration0, &zero), 1);
    // Configuration 0 becomes a copy of configuration 1 in which just the loops, profiler and
    // modifier come from the requested mode; sources, filters and the other stored selections
    // carry over.
    DriveModeConfiguration expected = one;
    expected.StoredDriveMode.ActiveModeSelect = VelocityAroundTorque;
    expected.StoredDriveMode.CommandProfilerSelection = CommandProfilerSelectAccelDecel;
    expected.StoredDriveMode.SourceModifierSelection = SourceModifierNone;
    EXPECT_TRUE(Same(zero, expected));

    // A mode the table does not know: the drive's configuration word tells
    // the mode, that of configuration 1 for -18.
    rig.Node().SetObject(kModesOfOperation, 0, {238});
    ASSERT_EQ(session.GetActiveDriveMode(&back, ReadValuesFromTheDrive), 1);
    // The word of configuration 1, read after the call that refreshed it. Bit 15 is masked off
    // because WordOf() builds 15 bits, and the nonzero check keeps two empty words from passing as
    // a match.
    const std::int32_t word1 = ValueOf(rig.Store(), 0x2F0048);
    EXPECT_EQ(WordOf(back), static_cast<std::uint32_t>(word1) & 0x7FFF);
    EXPECT_NE(word1, 0);

    // Without a drive: the verified writes fail.
    ASSERT_EQ(session.Disconnect(), 1);
    EXPECT_EQ(session.SetActiveDriveMode(Mode(0x2124, UseDrivesWaveformGenerator), WriteValuesToTheDrive), 0);
    EXPECT_EQ(session.GetActiveDriveMode(&back, ReadValuesFromTheDrive), 0);
}

// ---- GetDriveModeState ------------------------------------------------------

struct StateCase {
    const char* name;
    std::int32_t link;
    std::uint32_t level;
    // Ids not listed keep what a new session holds after its firmware version is applied.
    Values values;
    int modeOfOperation;  // the cached modes of operation, as a signed byte
    // A field of 0 in the active word falls back to the configuration that bit 0 names. In the row
    // with word 1 | 2 << 1 | 3 << 8, loops 2 give 1, the missing profiler comes from configuration
    // 1 as 5 and gives 128, modifier 3 gives 256 and source 19 gives 16: 401 in all. The torque
    // offset 36 belongs to configuration 0 and adds no 1024.
    std::uint32_t activeWord, commandSourceControl;
    std::int32_t expected;
};

// The rows pair up to isolate one influence. On the oldest generation, the same source words give
// 13 without the dead band and 77 with it, so it adds 64, yet with PVT source 19 the result stays
// 21. On CAN those words give 1029 for modes of operation 8 but 13 for 2.
const StateCase kStates[] = {
    // The CiA 402 modes of the oldest generation on CAN, whatever the loops.
    {"CAN mode 8", CAN_KVASER, 10, {{kCls, 3}, {kVls, 6}, {kPls, 5}}, 8, 0, 0, 1029},
    {"CAN mode 1", CAN_KVASER, 10, {{kCls, 2}}, 1, 0, 0, 13},
    // Any other mode (and none) is told by the source words, never by the
    // raw velocity loop source.
    {"CAN mode 2", CAN_KVASER, 10, {{kCls, 3}, {kVls, 6}, {kPls, 5}}, 2, 0, 0, 13},
    {"CAN mode 6", CAN_KVASER, 10, {{kCls, 6}, {kVls, 7}, {kPls, 32}}, 6, 0, 0, 38},
    {"CAN no mode", CAN_KVASER, 10, {{kCls, 5}, {kVls, 9}}, -1, 0, 0, 10},
    {"Powerlink", POWER_LINK, 10, {{kCls, 3}, {kVls, 5}, {kPls, 0}}, 0, 0, 0, 9},
    // The source words of the oldest generation, with and without the dead band.
    {"position by profiler", RS_232, 20, {{kCls, 3}, {kVls, 6}, {kPls, 5}, {kDb, 0}}, 0, 0, 0, 13},
    {"position by profiler, dead band", RS_232, 20, {{kCls, 3}, {kVls, 6}, {kPls, 5}, {kDb, 1}}, 0, 0, 0, 77},
    {"PVT ignores the dead band", RS_232, 20, {{kCls, 3}, {kVls, 6}, {kPls, 19}, {kDb, 1}}, 0, 0, 0, 21},
    {"S-curve, dead band", RS_232, 20, {{kCls, 3}, {kVls, 6}, {kPls, 32}, {kDb, 1}}, 0, 0, 0, 101},
    {"position and velocity", RS_232, 20, {{kCls, 3}, {kVls, 6}, {kPls, 0}, {kDb, 0}}, 0, 0, 0, 5},
    {"velocity", RS_232, 20, {{kCls, 3}, {kVls, 0}, {kDb, 1}}, 0, 0, 0, 65},
    {"position around torque", RS_232, 20, {{kCls, 6}, {kPls, 32}, {kDb, 0}}, 0, 0, 0, 38},
    {"position around torque by another source", RS_232, 20, {{kCls, 6}, {kPls, 33}, {kDb, 0}}, 0, 0, 0, 68},
    {"profiled torque", RS_232, 20, {{kCls, 5}, {kDb, 0}}, 0, 0, 0, 10},
    {"torque", RS_232, 20, {{kCls, 20}, {kDb, 1}}, 0, 0, 0, 66},
    // The middle generation's words.
    {"code 13",
     RS_232,
     30,
     {{kLoopWord, 0xC0}, {kCode, 13}, {kOlderSource, 0}, {kTorqueOffset, 0}},
     0,
     0,
     0,
     5 + 64 + 32 + 256},
    {"velocity, profiler, PVT source, IQ offset",
     RS_232,
     30,
     {{kLoopWord, 0xC07F}, {kCode, 2}, {kOlderSource, 19}, {kTorqueOffset, 36}},
     0,
     0,
     0,
     1 + 8 + 16 + 1024},
    {"camming, summation code bits ignored",
     RS_232,
     30,
     {{kLoopWord, 0x80}, {kCode, 0x16}, {kOlderSource, 0}, {kTorqueOffset, 0}},
     0,
     0,
     0,
     4 + 128},
    // The newest: the active mode, or configuration's fields where it says 0.
    {"all from configuration 0",
     RS_232,
     52,
     {{kWord0, 4 << 1 | 2 << 4 | 8 << 8}, {kSource0, 3}, {kTorqueOffset0, 36}},
     0,
     0,
     UseInterpolatedCommandGenerator,
     5 + 8 + 64 + 512 + 256 + 16 + 1024},
    {"active loops, configuration 1's profiler and source",
     RS_232,
     52,
     {{0x2F0048, 1 << 1 | 5 << 4 | 1 << 8}, {0x2F004E, 19}, {0x2F005E, 0}, {kTorqueOffset0, 36}},
     0,
     1 | 2 << 1 | 0 << 4 | 3 << 8,
     UseCommandSourceInConfiguration,
     1 + 128 + 256 + 16},
    {"the waveform generator is no PVT source",
     RS_232,
     52,
     {{kWord0, 1 << 1 | 1 << 4 | 1 << 8}, {kSource0, 19}, {kTorqueOffset0, 0}},
     0,
     0,
     UseDrivesWaveformGenerator,
     2},
};

TEST(DriveModeState, FromTheCachedConfiguration)
{
    // Declared before the settings and the sessions that depend on it, so it is destroyed after
    // them.
    enginerig::TempFolder folder;
    enginerig::FixedSettings settings(folder.Prefix());
    for (const StateCase& c : kStates) {
        SCOPED_TRACE(c.name);
        // A new session per case, so no cached value leaks from one row into the next. It is never
        // connected; the state must come from the cache alone.
        CDriveSession session(settings);
        // Serial rows run on the link a new session starts with.
        if (c.link != RS_232) {
            ASSERT_EQ(session.SetDriveCommunicationInterface(c.link), INTERFACE_OK);
        }
        CDriveParameterStore& store = session.Store();
        // The level in the firmware text decides which generation's words are read, so it is
        // applied before the values are seeded.
        ASSERT_EQ(store.ApplyFirmwareVersion(ProfileOfLevel(c.level).firmwareText, false), 1);
        SetValues(store, c.values);
        {
            std::lock_guard guard(store.StoreLock());
            // Stored as a raw byte, so -1 becomes 255.
            store.canOpenParameters.modeOfOperation = static_cast<std::uint8_t>(c.modeOfOperation);
            store.activeModeStatus.activeModeWord = c.activeWord;
            store.activeModeStatus.commandSourceWord = c.commandSourceControl;
        }
        // Called once the block above has released the store lock.
        EXPECT_EQ(session.GetDriveModeState(), c.expected);
    }
}

}  // namespace
