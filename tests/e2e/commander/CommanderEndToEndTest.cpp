// The drive commanders end to end: auto-commutation, phase detection,
// homing, jogging and the commanders' Can tests through the program's drive
// adapter and the real server object, against the simulated drive's
// procedures over a pty.

#include "CommanderRig.h"

#include "app/model/commander/AutoCommCommander.h"
#include "app/model/commander/HomeCommander.h"
#include "app/model/commander/JogCommander.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/commander/PVTCommander.h"
#include "app/model/commander/PhaseDetectCommander.h"

namespace {

using namespace commanderrig;
using namespace qvx_drive;

// Drives the program's commanders against a simulated drive and checks the outcome on the drive's
// side. A test puts the drive in a known mode, notes the journal position with a mark, calls a
// commander, and then examines the writes since the mark, the drive's block images and the
// simulated procedures. Commanders share the adapter base and a virtual clock, and several checks
// need an Execute first, since that is where a commander refreshes its view of the drive. The
// order of writes matters as much as their content, so sequences are matched step by step.
constexpr std::uint32_t kCommutationBlock = 0x40030000;
// Parameter numbers repeat the block's digits: 0x420007 is read through block 0x40420000, as
// 0x30012 is through 0x40030000.
constexpr std::uint32_t kPhaseDetectBlock = 0x40420000;
constexpr std::uint32_t kCurrentLoopValues = 0x40340000;
// Unlike the block numbers above, this is the 16-bit index under which the simulator keeps the
// block's image.
constexpr std::uint16_t kDynamicProgram = 0xCA;

using CommanderEndToEnd = CommanderRig;

// A write of Drive_Control switching the bridge on (bit 0, the bridge
// disable, clear) or off (set).
bool BridgeWrite(const Write& w, bool on)
{
    // Tests one bit and ignores the rest of the word: 0x0004 counts as switching on, 0x0005 as
    // switching off. A write made for another control bit can therefore match too.
    return w.index == kAmplifierEnable && (Word(w.data, 0) & 1) == (on ? 0u : 1u);
}

// --- Auto-commutation ---------------------------------------------------------

class AutoCommEndToEnd : public CommanderRig {
protected:
    void SetUp() override
    {
        CommanderRig::SetUp();
        // The drive's own values before the procedure, different from
        // every value it sets.
        kv_drive::COMDriveAdapter& a = *rig.adapter;
        // Both blocks are read before single values are changed, because they are written back
        // whole and their other parameters should keep what the drive holds.
        ASSERT_TRUE(rig.ReadFromDrive(kCommutationBlock));
        ASSERT_TRUE(rig.ReadFromDrive(kPhaseDetectBlock));
        ASSERT_TRUE(a.SetParameterValueInt(0x30012, 1));
        ASSERT_TRUE(a.SetParameterValueInt(0x30010, 7));
        ASSERT_TRUE(a.SetParameterValueInt(0x3002C, 2));
        ASSERT_TRUE(a.SetParameterValueInt(0x3001E, 0x3F));
        ASSERT_TRUE(rig.WriteToDrive(kCommutationBlock));
        ASSERT_TRUE(a.SetParameterValueInt(0x420000, 0));
        ASSERT_TRUE(a.SetParameterValueInt(0x420007, 2));
        ASSERT_TRUE(rig.WriteToDrive(kPhaseDetectBlock));
        // Position around velocity around torque, configuration 1, fed by
        // command source 0.
        SetDriveMode(1 | 3 << 1, 0, 0);
    }
    // The drive holds the values it had before the procedure.
    void ExpectOwnValues()
    {
        // These are the numbers SetUp wrote, one for one. With two arguments DriveValue looks at
        // the drive's present block; with a third it decodes the data of a captured write.
        EXPECT_EQ(DriveValue(kCommutationBlock, 0x30012), 1);
        EXPECT_EQ(DriveValue(kCommutationBlock, 0x30010), 7);
        EXPECT_EQ(DriveValue(kCommutationBlock, 0x3002C), 2);
        EXPECT_EQ(DriveValue(kCommutationBlock, 0x3001E), 0x3F);
        EXPECT_EQ(DriveValue(kPhaseDetectBlock, 0x420000), 0);
        EXPECT_EQ(DriveValue(kPhaseDetectBlock, 0x420007), 2);
    }
    // Captured writes carry the serial index, so a block number has to be translated before it can
    // be compared with one.
    std::uint16_t Serial(std::uint32_t block) { return rig.SerialIndexOf(block); }
};

TEST_F(AutoCommEndToEnd, StartSetsTheDriveUpAndRestoreGivesEverythingBack)
{
    // The commander picks up the drive's own values when it is constructed, so it has to be
    // created after SetUp has written them and before anything else changes them.
    AutoCommCommander commander(base, &clock);
    std::size_t mark = Mark();
    ASSERT_TRUE(commander.Start());
    std::vector<Write> writes = WritesSince(mark);
    std::string missing;
    // The bridge goes off before any setting changes and comes on again as the last step, after
    // both blocks and the mode are in place.
    EXPECT_TRUE(InOrder(writes,
                        {[](const Write& w) { return BridgeWrite(w, false); },
                         [&](const Write& w) {
                             // All four values must be in the same write. Each differs from
                             // SetUp's: 1 becomes 3, 7 becomes 4, 2 becomes 65 and 0x3F becomes
                             // 255, so a write of the old block cannot match.
                             return w.index == Serial(kCommutationBlock) &&
                                    DriveValue(kCommutationBlock, 0x30012, w.data) == 3 &&
                                    DriveValue(kCommutationBlock, 0x30010, w.data) == 4 &&
                                    DriveValue(kCommutationBlock, 0x3002C, w.data) == 65 &&
                                    DriveValue(kCommutationBlock, 0x3001E, w.data) == 255;
                         },
                         [](const Write& w) { return w.index == kSelectionRequest && Word(w.data, 1) == 15; },
                         [&](const Write& w) {
                             // Here 0 becomes 1 and 2 becomes 6, again unlike the drive's own
                             // values.
                             return w.index == Serial(kPhaseDetectBlock) &&
                                    DriveValue(kPhaseDetectBlock, 0x420000, w.data) == 1 &&
                                    DriveValue(kPhaseDetectBlock, 0x420007, w.data) == 6;
                         },
                         [](const Write& w) { return BridgeWrite(w, true); }},
                        &missing))
        << missing;
    // The mode the drive runs now: configuration 0, current loop only,
    // profiler, modifier and offset source 1, auto-commutation.
    const Bytes request = rig.Sim().GetBlockImage(kSelectionRequest).value_or(Bytes{});
    // The sum is 0x2112: bit 0 is the configuration, the loop code starts at bit 1, and the three
    // sources of 1 sit at bits 4, 8 and 13. SetUp's word was 7, with configuration 1 and loop code
    // 3.
    EXPECT_EQ(Word(request, 0), 0u | 1 << 1 | 1 << 4 | 1 << 8 | 1 << 13);
    EXPECT_EQ(Word(request, 1), 15u);
    EXPECT_TRUE(rig.adapter->GetBridgeState());

    // A second Start while auto-commutation runs writes nothing.
    commander.Execute();
    // The drive now holds the procedure's values. A second Start that saved them as the drive's
    // own would make Restore write back 3, 4, 65 and 255, and ExpectOwnValues below would fail.
    mark = Mark();
    EXPECT_TRUE(commander.Start());
    for (const Write& w : WritesSince(mark))
        ADD_FAILURE() << "second Start wrote block 0x" << std::hex << w.index;

    mark = Mark();
    EXPECT_TRUE(commander.Restore());
    writes = WritesSince(mark);
    // Restore also begins with the bridge off, and it gives the mode back last, when the blocks
    // that go with it are already restored.
    EXPECT_TRUE(InOrder(writes,
                        {[](const Write& w) { return BridgeWrite(w, false); },
                         [&](const Write& w) { return w.index == Serial(kCurrentLoopValues); },
                         [&](const Write& w) { return w.index == Serial(kPhaseDetectBlock); },
                         [&](const Write& w) { return w.index == Serial(kCommutationBlock); },
                         [](const Write& w) { return w.index == kSelectionRequest; }},
                        &missing))
        << missing;
    ExpectOwnValues();
    // The mode from before the first Start.
    const Bytes restored = rig.Sim().GetBlockImage(kSelectionRequest).value_or(Bytes{});
    // 1 | 3 << 1 is 7, the word SetUp chose, with command source 0.
    EXPECT_EQ(Word(restored, 0), 1u | 3 << 1);
    EXPECT_EQ(Word(restored, 1), 0u);
}

// Covers Restore on a commander that never started: the block values come from its construction,
// while the mode, which Start saves, has nothing to come from.
TEST_F(AutoCommEndToEnd, RestoreWithoutStartWritesBackTheDrivesOwnValues)
{
    AutoCommCommander commander(base, &clock);
    // Something else changes the server's values after the commander read
    // them; Restore writes what it read.
    ASSERT_TRUE(rig.adapter->SetParameterValueInt(0x30012, 3));
    // One value is changed in each block, so that both blocks show whether Restore used the
    // commander's copy or the server's present values.
    ASSERT_TRUE(rig.adapter->SetParameterValueInt(0x420007, 6));
    EXPECT_TRUE(commander.Restore());
    Settle();
    ExpectOwnValues();
    // No mode was saved: the all-zero record.
    const Bytes request = rig.Sim().GetBlockImage(kSelectionRequest).value_or(Bytes{});
    // SetUp left 7 here, so the zero shows that Restore does write the mode record even when none
    // was saved.
    EXPECT_EQ(Word(request, 0), 0u);
    EXPECT_EQ(Word(request, 1), 0u);
}

// --- Phase detection ----------------------------------------------------------

class PhaseDetectEndToEnd : public CommanderRig {
protected:
    void SetUp() override
    {
        CommanderRig::SetUp();
        // A serial encoder (type 2), the bridge on.
        kv_drive::COMDriveAdapter& a = *rig.adapter;
        ASSERT_TRUE(rig.ReadFromDrive(kPhaseDetectBlock));
        ASSERT_TRUE(a.SetParameterValueInt(0x420006, 2));
        ASSERT_TRUE(rig.WriteToDrive(kPhaseDetectBlock));
        ASSERT_TRUE(a.SetBridgeState(true));
        SetDriveMode(3 << 1, 0, 0);
        // The simulated run ends on the third read, which is where the expected poll count of 3 in
        // the tests comes from.
        procedures.SetPhaseDetectReads(3);
    }
    // Polls as a pane does; the number of polls until HasFinished.
    int PollsUntilFinished(PhaseDetectCommander& commander)
    {
        // Counting starts at 1, so two false answers followed by a true one give 3. After ten
        // polls the result is -1, and a run that never ends fails the test instead of hanging it.
        for (int polls = 1; polls <= 10; ++polls)
            if (commander.HasFinished())
                return polls;
        return -1;
    }
};

TEST_F(PhaseDetectEndToEnd, StartRunsTheDrivesPhaseDetectionAndStopSwitchesTheBridgeBackOn)
{
    // Latches of an earlier run.
    for (int event : {15, 53, 54})
        SetLatched(event, true);
    // The latches are set before the commander exists, so it finds them as leftovers and Start has
    // to clear them.
    PhaseDetectCommander commander(base, &clock);
    commander.Execute();
    EXPECT_TRUE(commander.CanStart());

    std::size_t mark = Mark();
    EXPECT_TRUE(commander.Start());
    std::vector<Write> writes = WritesSince(mark);
    std::string missing;
    // The bridge goes off, then block 0x03 resets the latched events, and bit 2 of the control
    // word requests the run last. A reset after the request could wipe out the events of the new
    // run.
    EXPECT_TRUE(
        InOrder(writes,
                {[](const Write& w) { return BridgeWrite(w, false); }, [](const Write& w) { return w.index == 0x03; },
                 [](const Write& w) { return w.index == kAmplifierEnable && (Word(w.data, 0) & 0x4); }},
                &missing))
        << missing;
    // The run has not finished yet, so a latch still set here would be the old one and could be
    // mistaken for this run's result.
    for (int event : {15, 53, 54})
        EXPECT_FALSE(Latched(event)) << event;
    EXPECT_EQ(procedures.PhaseDetectRuns(), 1);
    // CanStart must turn false together with this, so that a pane cannot start a second run on top
    // of the first.
    EXPECT_TRUE(commander.IsRunning());
    EXPECT_FALSE(commander.CanStart());

    EXPECT_EQ(PollsUntilFinished(commander), 3);
    EXPECT_FALSE(commander.HasError());
    EXPECT_FALSE(commander.IsRunning());

    mark = Mark();
    EXPECT_TRUE(commander.Stop());
    writes = WritesSince(mark);
    // Stop both switches the bridge on, which Start had switched off, and takes back the run
    // request in bit 2.
    EXPECT_TRUE(InOrder(writes,
                        {[](const Write& w) { return BridgeWrite(w, true); },
                         [](const Write& w) { return w.index == kAmplifierEnable && !(Word(w.data, 0) & 0x4); }},
                        &missing))
        << missing;
    EXPECT_TRUE(rig.adapter->GetBridgeState());
}

TEST_F(PhaseDetectEndToEnd, AFailedRunReportsTheErrorEvents)
{
    PhaseDetectCommander commander(base, &clock);
    commander.Execute();
    // Set before Start, so that the run about to begin is the one that fails.
    procedures.SetPhaseDetectFails(true);
    EXPECT_TRUE(commander.Start());
    // A failed run finishes after as many polls as a good one. HasFinished says that the run is
    // over and not how it went; HasError has to be asked for that.
    EXPECT_EQ(PollsUntilFinished(commander), 3);
    EXPECT_TRUE(commander.HasError());
    EXPECT_TRUE(Latched(53));
    EXPECT_TRUE(Latched(54));
    EXPECT_FALSE(Latched(15));
    // Stop must succeed after a failure too, since Start leaves the bridge off.
    EXPECT_TRUE(commander.Stop());
}

// --- Homing -------------------------------------------------------------------

TEST_F(CommanderEndToEnd, HomingEntersTheModeAndFollowsTheDrivesHomeDoneEvent)
{
    SetDriveMode(3 << 1, 0, 0);
    procedures.SetHomingReads(3);
    // Both events are latched beforehand, so that the reset by Home has something to clear.
    SetLatched(28, true);
    SetLatched(30, true);
    HomeCommander commander(base, &clock);
    commander.Execute();
    EXPECT_TRUE(commander.CanHome());

    std::size_t mark = Mark();
    ASSERT_TRUE(commander.Home());
    // The expected reset word follows from the event numbers: 28 - 16 is bit 12, or 0x1000, and 30
    // - 16 is bit 14, or 0x4000, together 0x5000. The reset comes before the mode entry and the
    // homing request in bit 5.
    std::vector<Write> writes = WritesSince(mark);
    std::string missing;
    // The reset words name events 28 and 30 (bits 12 and 14 of the word of
    // events 16 to 31, the fifth on the wire).
    EXPECT_TRUE(InOrder(writes,
                        {[](const Write& w) { return w.index == 0x03 && Word(w.data, 4) == 0x5000; },
                         [](const Write& w) { return w.index == kSelectionRequest; },
                         [](const Write& w) { return w.index == kAmplifierEnable && (Word(w.data, 0) & 0x20); }},
                        &missing))
        << missing;
    // A stale Home Done would let the commander report the drive as homed before it has moved.
    EXPECT_FALSE(Latched(30));
    EXPECT_FALSE(commander.IsMotionEngineHoming());
    EXPECT_TRUE(procedures.Homing());
    // The drive is already homing at this point; the commander's own answer is checked after a
    // refresh.
    commander.Execute();
    EXPECT_TRUE(commander.IsHoming());

    // Home while homing answers false and resets nothing.
    SetLatched(28, true);
    // Latched again so that an unwanted reset by the refused call would be visible in the event as
    // well as in the journal.
    mark = Mark();
    EXPECT_FALSE(commander.Home());
    EXPECT_TRUE(WritesSince(mark).empty());
    EXPECT_TRUE(Latched(28));

    // Home Done latches again when the drive's homing ends.
    int polls = 1;
    // Each pass asks once more and counts from 1, so an answer on the third question leaves polls
    // at 3. The limit of 10 ends the loop if the event never comes, and the check after it then
    // fails.
    while (!commander.IsHomed() && polls < 10)
        ++polls;
    EXPECT_LE(polls, 3);
    EXPECT_TRUE(Latched(30));
    EXPECT_FALSE(procedures.Homing());

    // Halt releases the homing request; Abort leaves the mode.
    mark = Mark();
    // Halt and Abort are separate steps: the first clears bit 5 of the control word, and only the
    // second brings back source 0 with the loops from before Home, 3 << 1.
    EXPECT_TRUE(commander.Halt());
    writes = WritesSince(mark);
    EXPECT_TRUE(
        InOrder(writes, {[](const Write& w) { return w.index == kAmplifierEnable && !(Word(w.data, 0) & 0x20); }}));
    EXPECT_TRUE(commander.Abort());
    Settle();
    const Bytes request = rig.Sim().GetBlockImage(kSelectionRequest).value_or(Bytes{});
    EXPECT_EQ(Word(request, 1), 0u);
    EXPECT_EQ(Word(request, 0), 3u << 1);
}

// With an engine commander attached and its engine active, Home, Halt and Abort take another
// route: engine commands and a program image in place of the control word's homing bit.
TEST_F(CommanderEndToEnd, HomingUnderTheMotionEngineGoesThroughTheEngine)
{
    // The engine active (Drive_Control bit 4) and executing a program.
    SetDriveMode(3 << 1, 0, 0);
    MotionEngineCommander engine(base, &clock);
    HomeCommander commander(base, &clock);
    commander.SetMotionEngineCommander(&engine);
    ASSERT_TRUE(engine.EnterMode(true));
    // Long enough for the program to be still executing through the refreshes below; Halt is meant
    // to meet a running engine.
    procedures.SetRunReads(100);
    ASSERT_TRUE(engine.Run());
    engine.Execute();
    commander.Execute();
    ASSERT_TRUE(commander.IsMotionEngineActive());

    // The home step goes into the engine's dynamic program and the engine
    // starts it.
    kv_drive::CreateProgramImageMap();
    // Run has already sent commands, so the checks compare with this count rather than with zero.
    const std::size_t started = procedures.EngineCommands().size();
    EXPECT_TRUE(commander.Home());
    EXPECT_TRUE(commander.IsMotionEngineHoming());
    // The whole image is compared: a first byte of 0x10 and 55 zero bytes. A leftover step or an
    // image of another length fails.
    Bytes homeStep(56, 0);
    homeStep[0] = 0x10;
    EXPECT_EQ(rig.Sim().GetBlockImage(kDynamicProgram).value_or(Bytes{}), homeStep);
    const auto startCommands = procedures.EngineCommands();
    // Exactly one command may be added, which rules out a second start of the same step.
    ASSERT_EQ(startCommands.size(), started + 1);
    EXPECT_EQ(startCommands.back(), (std::pair<int, int>{4, 0}));

    Settle();
    // Two refreshes are needed because one shows what the one before it asked the drive for.
    engine.Execute();
    engine.Execute();
    ASSERT_TRUE(engine.GetMotionEngineSettings().IsExecuting());
    const std::size_t before = procedures.EngineCommands().size();
    EXPECT_TRUE(commander.Halt());
    const auto commands = procedures.EngineCommands();
    // Halt adds a single engine command, {2, 0}, distinct from the {4, 0} that started the step.
    ASSERT_EQ(commands.size(), before + 1);
    EXPECT_EQ(commands.back(), (std::pair<int, int>{2, 0}));
    // Abort through the engine sends nothing.
    const std::size_t mark = Mark();
    EXPECT_TRUE(commander.Abort());
    EXPECT_TRUE(WritesSince(mark).empty());
    EXPECT_FALSE(commander.IsDone());
}

// --- Jogging ------------------------------------------------------------------

TEST_F(CommanderEndToEnd, JogEntersJogModeOnceAndStopJogLeavesIt)
{
    using Jog = drivesim::DriveProcedures::JogRequest;
    // 4 << 1 is 8, the velocity loops with configuration 0. The end of the test expects the same
    // word back.
    SetDriveMode(4 << 1, 0, 0);
    JogCommander commander(base, &clock);
    commander.Execute();
    EXPECT_TRUE(commander.CanJog());

    std::size_t mark = Mark();
    EXPECT_TRUE(commander.Jog(1, true));
    std::vector<Write> writes = WritesSince(mark);
    // The mode entry writes the drive's mode with its configuration; the
    // drive takes its jog module on the jog request.
    std::string missing;
    // The mode has to be written first and the jog request, bit 3 of the second control word,
    // after it.
    EXPECT_TRUE(InOrder(writes,
                        {[](const Write& w) { return w.index == kSelectionRequest; },
                         [](const Write& w) { return w.index == kAmplifierEnable && (Word(w.data, 1) & 0x08); }},
                        &missing))
        << missing;
    // The first number is the one passed to Jog. The second is the direction: true arrives as 1
    // and false, in the next call, as 2.
    EXPECT_EQ(procedures.JogRequests(), (std::vector<Jog>{{1, 1}}));

    // The jog module commands now: no second mode entry.
    commander.Execute();
    // The refresh before this mark lets the commander see that the jog module is already in
    // command; the second Jog then goes out as a bare request.
    mark = Mark();
    EXPECT_TRUE(commander.Jog(2, false));
    for (const Write& w : WritesSince(mark))
        EXPECT_NE(w.index, kSelectionRequest);
    EXPECT_EQ(procedures.JogRequests(), (std::vector<Jog>{{1, 1}, {2, 2}}));

    EXPECT_TRUE(commander.StopJog());
    Settle();
    // Stopping is itself a request, {0, 0}, so the list grows to three entries.
    EXPECT_EQ(procedures.JogRequests(), (std::vector<Jog>{{1, 1}, {2, 2}, {0, 0}}));
    const Bytes request = rig.Sim().GetBlockImage(kSelectionRequest).value_or(Bytes{});
    // Besides ending the motion, StopJog returns the command source to 0.
    EXPECT_EQ(Word(request, 1), 0u);
    EXPECT_EQ(Word(request, 0), 4u << 1);
}

// --- The Can tests ------------------------------------------------------------

TEST_F(CommanderEndToEnd, TheCanTestsFollowTheDrivesModeAndItsStopEvent)
{
    // The first fields are what the drive is set to, and the last four bools are the answers
    // expected from the engine, home, jog and PVT commanders.
    struct Case {
        const char* name;
        std::uint32_t modeWord;
        std::uint32_t source;
        std::uint32_t status;
        bool stopActive;
        bool motionEngine, home, jog, pvt;
    };
    // Some rows differ in one input to show what decides the answer. Source 16 allows the engine
    // with status 3 but not with status 1, and source 18 allows jogging with the velocity loops, 4
    // << 1, but not with the current loop alone, 1 << 1.
    const Case cases[] = {
        {"position loops, source 0", 3 << 1, 0, 0, false, true, true, true, true},
        {"velocity loops, source 0", 4 << 1, 0, 0, false, true, true, true, true},
        {"current loop only", 1 << 1, 0, 0, false, false, false, false, false},
        {"waveform generator", 3 << 1, 1, 0, false, false, false, false, false},
        {"interpolated (PVT)", 3 << 1, 3, 0, false, false, false, false, true},
        {"flux tuning", 3 << 1, 14, 0, false, false, false, false, false},
        {"auto-commutation", 3 << 1, 15, 0, false, false, false, false, false},
        {"homing module", 3 << 1, 16, 1, false, false, false, false, false},
        {"homing module under the engine", 3 << 1, 16, 3, false, true, false, false, false},
        {"motion engine, idle", 3 << 1, 17, 3, false, true, true, false, false},
        {"jog module", 4 << 1, 18, 2, false, false, false, true, false},
        {"jog module, current loop", 1 << 1, 18, 2, false, false, false, false, false},
        {"stop active", 3 << 1, 0, 0, true, false, false, false, false},
    };
    MotionEngineCommander engine(base, &clock);
    HomeCommander home(base, &clock);
    JogCommander jog(base, &clock);
    PVTCommander pvt(base, &clock);
    // With a point loaded, a false from the PVT commander comes from the drive's state and not
    // from an empty list.
    ASSERT_EQ(pvt.AddPoint({100.0, 0.0, 10}), PVTCommander::kAdded);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The engine on where the drive's mode status says so (3), as the
        // program turns it on; a refresh shows what the one before it asked
        // the drive for.
        ASSERT_TRUE(engine.EnterMode(c.status == 3));
        // Comes after EnterMode, so the row's own mode is the last one set before the refreshes.
        SetDriveMode(c.modeWord, c.source, c.status);
        // Written for each row, whether true or false, so no row depends on the stop state of the
        // one before.
        procedures.SetEvent(82, c.stopActive);
        engine.Execute();
        engine.Execute();
        // The home, jog and PVT commanders get no Execute of their own in this loop, yet their
        // answers have to follow the drive's new mode.
        EXPECT_EQ(engine.CanStartMotionEngine(), c.motionEngine);
        EXPECT_EQ(home.CanHome(), c.home);
        EXPECT_EQ(jog.CanJog(), c.jog);
        EXPECT_EQ(pvt.CanRunPvt(), c.pvt);
    }
}

}  // namespace
