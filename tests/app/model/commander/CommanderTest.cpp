/*
 * Exercises the drive commanders against a fake drive adapter and judges them by their answers and
 * by the journal, an ordered text list of what they had the adapter do. A test presets parameters,
 * mode, events or connection, builds a commander on the rig's base and clock, acts, and compares
 * the journal, often just the entries after a mark taken beforehand. Whole lists are compared, so
 * an added, dropped or reordered command fails the test. The fake clock counts sleeps, which lets
 * polling be checked in exact numbers.
 */
#include "CommanderRig.h"

#include "app/model/commander/AutoCommCommander.h"
#include "app/model/commander/HomeCommander.h"
#include "app/model/commander/JogCommander.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/commander/PVTCommander.h"
#include "app/model/commander/PhaseDetectCommander.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/ProgramImage.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/transfer/ProgramImageRegistry.h"

#include <algorithm>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

// The history words and reset words of the events, so that resets can be
// written and latches read.
void DefineEventWords(qvx_test::FakeParamTransfer& params)
{
    // Define also makes a code available. The fake refuses a plain code it does not know, so
    // setting a reset word would fail without this. A word carries sixteen events: bit 15 of
    // 0x270003 is event 15, bit 12 of 0x270004 is 28, bit 5 of 0x270002 is 53 and bit 0 of
    // 0x0D0000 is 80. Call this before defining single words, since it sets them to zero.
    for (int code : {0x1C0000, 0x1C0001, 0x1C0002, 0x1C0003, 0x1C0004, 0x1C0005, 0x270000, 0x270001, 0x270002, 0x270003,
                     0x270004, 0x270005, 0x0D0000, 0x0D0001, 0x0D0002, 0x0D0003, 0x0D0004, 0x0D0005, 0x0D0007})
        params.Define(code, 0);
}

// --- Auto-commutation -------------------------------------------------------

class AutoCommTest : public CommanderRig {
protected:
    void SetUp() override
    {
        CommanderRig::SetUp();
        // These are the values Restore has to bring back, and the journal prints them in decimal:
        // 0x2D appears as 45 and 0x3F as 63. They differ from what Start writes, so a value left
        // unrestored would show.
        adapter.params.Define(0x30012, 1);
        adapter.params.Define(0x30010, 0x2D);
        adapter.params.Define(0x3002C, 2);
        adapter.params.Define(0x3001E, 0x3F);
        adapter.params.Define(0x420000, 0);
        adapter.params.Define(0x420007, 2);
        // Unlike the parameters above, this one is not returned to its earlier value: Restore
        // writes 0, not 0.5.
        adapter.params.Define(0x340003, 0.5);
        // Start switches this to 0 but keeps GainSet at 1, so nonzero values here tell a saved
        // mode from an all-zero record.
        adapter.motion.mode.LoopConfiguration = static_cast<LoopConfigurations>(1);
        SetMode(0, 3);
        adapter.motion.mode.GainSet = static_cast<ActiveConfigurationStatuses>(1);
    }

    // The order counts. The bridge goes off before a parameter changes, a group write such as
    // 0x40030000 follows the values set in that group, and the mode comes back last. Restore does
    // not switch the bridge on again.
    const std::vector<std::string> kRestore = {"Bridge 0",         "SetDouble 0x340003=0.000000",
                                               "Write 0x340003",   "Set 0x420000=0",
                                               "Set 0x420007=2",   "Write 0x40420000",
                                               "Set 0x30012=1",    "Set 0x30010=45",
                                               "Set 0x3002C=2",    "Set 0x3001E=63",
                                               "Write 0x40030000", "SetMode source 0 loops 3 option 2"};
};

TEST_F(AutoCommTest, StartSwitchesToAutoCommutationAndRestoreGivesEverythingBack)
{
    AutoCommCommander commander(base, &clock);
    EXPECT_FALSE(commander.IsAutoCommActive());
    EXPECT_TRUE(commander.Start());
    // The bridge is off while the parameters and the mode change and comes on as the very last
    // entry. Switching it on earlier would drive the motor with half-changed settings.
    const std::vector<std::string> start = {"Bridge 0",
                                            "Set 0x30012=3",
                                            "Set 0x30010=44",
                                            "Set 0x3002C=65",
                                            "Set 0x3001E=255",
                                            "Write 0x40030000",
                                            "SetMode source 15 loops 1 option 2",
                                            "Set 0x420000=1",
                                            "Set 0x420007=6",
                                            "Write 0x40420000",
                                            "Directions 11",
                                            "Bridge 1"};
    EXPECT_EQ(adapter.journal, start) << Lines(adapter.journal);
    // The journal line shows just source, loops and option, so the other fields are checked on the
    // record handed to the adapter.
    const ActiveDriveMode& set = adapter.motion.written.back();
    EXPECT_EQ(set.LoopConfiguration, 0);
    EXPECT_EQ(set.CommandProfilerSelection, 1);
    EXPECT_EQ(set.SourceModifierSelection, 1);
    EXPECT_EQ(set.LoopOffsetSourceSelection, 1);
    EXPECT_EQ(set.GainSet, 1);
    EXPECT_TRUE(commander.IsAutoCommActive());

    // A second Start while auto-commutation runs changes nothing, and keeps
    // the mode saved by the first.
    std::size_t mark = adapter.journal.size();
    EXPECT_TRUE(commander.Start());
    EXPECT_EQ(JournalFrom(mark), std::vector<std::string>{});

    mark = adapter.journal.size();
    EXPECT_TRUE(commander.Restore());
    EXPECT_EQ(JournalFrom(mark), kRestore) << Lines(JournalFrom(mark));
    EXPECT_EQ(adapter.motion.mode.LoopConfiguration, 1);
    EXPECT_EQ(adapter.motion.mode.GainSet, 1);
}

TEST_F(AutoCommTest, RestoreWithoutStartWritesTheDrivesOwnValues)
{
    AutoCommCommander commander(base, &clock);
    EXPECT_TRUE(commander.Restore());
    // Without a Start the drive still holds the values from SetUp, so the parameter entries equal
    // those of kRestore. Just the mode line differs, with loops 0 where a saved mode gives 3.
    std::vector<std::string> expected = kRestore;
    // No mode was saved: the all-zero record.
    expected.back() = "SetMode source 0 loops 0 option 2";
    EXPECT_EQ(adapter.journal, expected) << Lines(adapter.journal);
}

// --- Phase detection --------------------------------------------------------

class PhaseDetectTest : public CommanderRig {
protected:
    void SetUp() override
    {
        CommanderRig::SetUp();
        DefineEventWords(adapter.params);
        // With 2 here Start switches the bridge off and Stop switches it on again. With 1 neither
        // touches it, even though event 80 reports the bridge as on.
        adapter.params.Define(0x420006, 2);
        adapter.params.Define(0x130000, 0);
        adapter.params.Define(0x130002, 0);
        adapter.params.Define(0x0D0000, 0x0001);  // event 80: bridge on
        adapter.params.Define(0x270003, 0x8000);  // 15 latched
        adapter.params.Define(0x270002, 0x0060);  // 53 and 54 latched
    }
};

TEST_F(PhaseDetectTest, RunFromStartToStop)
{
    PhaseDetectCommander commander(base, &clock);
    commander.Execute();
    EXPECT_TRUE(commander.CanStart());
    SetMode(16, 3);
    EXPECT_FALSE(commander.CanStart());
    SetMode(0, 3);

    const std::size_t mark = adapter.journal.size();
    EXPECT_TRUE(commander.Start());
    // The reset writes the latched bits back, word by word: 0x8000 from 0x270003 goes to 0x1C0003
    // as -32768, its value as a signed sixteen-bit number, and 0x0060 from 0x270002 goes to
    // 0x1C0002 as 96. It goes out before 0x130002 is set, because a done or failure bit left from
    // an earlier run would make HasFinished true at once.
    const std::vector<std::string> start = {
        "Bridge 0",        "Set 0x1C0003=-32768",     "Set 0x1C0004=0", "Set 0x1C0005=0",
        "Set 0x1C0002=96", "Set 0x1C0001=0",          "Set 0x1C0000=0", "WriteVerified 0x401C0000",
        "Set 0x130002=1",  "WriteVerified 0x10130000"};
    EXPECT_EQ(JournalFrom(mark), start) << Lines(JournalFrom(mark));

    // The drive runs: nothing latched yet.
    adapter.params.Define(0x270003, 0);
    adapter.params.Define(0x270002, 0);
    adapter.params.Define(0x130002, 1);
    EXPECT_TRUE(commander.IsRunning());
    EXPECT_FALSE(commander.CanStart());
    EXPECT_FALSE(commander.HasFinished());
    // Done latches.
    adapter.params.Define(0x270003, 0x8000);
    EXPECT_TRUE(commander.HasFinished());
    EXPECT_FALSE(commander.HasError());
    // A failure latches 53 and 54.
    adapter.params.Define(0x270003, 0);
    adapter.params.Define(0x270002, 0x0060);
    EXPECT_TRUE(commander.HasFinished());
    EXPECT_TRUE(commander.HasError());
    // A failed read of the events is not an end.
    adapter.params.Fail(0x400D0000, qvx_test::FakeParamTransfer::kRead);
    // Events 53 and 54 are still set in the parameters, so the false shows that a failed read is
    // not answered from older values.
    EXPECT_FALSE(commander.HasFinished());

    const std::size_t stopMark = adapter.journal.size();
    EXPECT_TRUE(commander.Stop());
    EXPECT_EQ(JournalFrom(stopMark),
              (std::vector<std::string>{"Bridge 1", "Set 0x130002=0", "WriteVerified 0x10130000"}));

    // Unlike one failed read, a lost connection ends the run, and ends it as an error. A caller
    // polling HasFinished would otherwise wait for events that can no longer arrive.
    adapter.connector.connected = false;
    EXPECT_TRUE(commander.HasFinished());
    EXPECT_TRUE(commander.HasError());
}

TEST_F(PhaseDetectTest, OtherEncodersKeepTheBridge)
{
    adapter.params.Define(0x420006, 1);
    PhaseDetectCommander commander(base, &clock);
    commander.Execute();
    commander.Start();
    commander.Stop();
    // With position 0, rfind matches at the start of the line alone, so npos means the entry is
    // not a bridge command.
    for (const std::string& line : adapter.journal)
        EXPECT_EQ(line.rfind("Bridge", 0), std::string::npos) << line;
}

// --- Motion engine ----------------------------------------------------------

// A program image whose step offsets and dynamic steps the test decides.
class TestImage : public ProgramImage {
public:
    explicit TestImage(IDataRequester* adapter) : ProgramImage(adapter) {}
    bool ReadFromDrive() override { return true; }
    int GetStepOffset(int, int, Step*) override { return offset; }
    bool SendDynamicStep(Step* step) override
    {
        // A null step is recorded as -1, so it shows up in the comparison instead of crashing the
        // test.
        sentKinds.push_back(step ? static_cast<int>(step->GetMotionKind()) : -1);
        if (onSend)
            onSend(step);
        return true;
    }
    // Static, because the factory makes the images and a test holds no object to set these on.
    // They outlive a test: SetUp resets offset and sentKinds, while a test that sets onSend has to
    // clear it itself.
    static inline int offset = 40;
    static inline std::vector<int> sentKinds;
    static inline std::function<void(Step*)> onSend;
};

class MotionEngineTest : public CommanderRig {
protected:
    void SetUp() override
    {
        CommanderRig::SetUp();
        DefineEventWords(adapter.params);
        adapter.params.Define(0x270003, 0x1000);  // event 12 latched
        for (int code : {0x6E0000, 0x6E0007, 0x6F0000, 0x6F0001, 0x6F0005, 0x6F0006})
            adapter.params.Define(code, 0);
        adapter.params.Define(0x6F0005, 1);
        // Plays the loading state at each read of the engine group. With loadingReads at 3, the
        // first three reads put 3 (loading) into 0x6F0005 and the fourth puts 1, which ends the
        // poll. Reads are counted from one, so failRead at 0 matches none of them; at 3 it arms a
        // failure at the third read, and the next read clears it.
        adapter.params.onRead = [this](int code) {
            if (code != 0x406F0000)
                return;
            ++engineReads;
            if (failRead == engineReads)
                adapter.params.Fail(0x406F0000, qvx_test::FakeParamTransfer::kRead);
            else
                adapter.params.Fail(0x406F0000, qvx_test::FakeParamTransfer::kRead, false);
            adapter.params.Define(0x6F0005, loadingReads-- > 0 ? 3 : 1);
        };
        TestImage::sentKinds.clear();
        TestImage::offset = 40;
        // The factory has to be in place before the image map is created, so that the map's images
        // are TestImages. The former factory is kept for TearDown.
        previousFactory =
            SetProgramImageFactory([](IDataRequester* requester) { return std::make_unique<TestImage>(requester); });
        kv_drive::CreateProgramImageMap();
    }
    void TearDown() override
    {
        // The map with its test images goes before the former factory returns. The motion cache is
        // dropped as well, since breakpoints and steps added by one test would otherwise be there
        // for the next user of this base.
        kv_drive::DestroyProgramImageMap();
        SetProgramImageFactory(previousFactory);
        RemoveMotionCache(base);
        CommanderRig::TearDown();
    }
    // The engine commands in the journal from `from` on, as "command(argument)",
    // with the resets of events as "reset".
    std::vector<std::string> Commands(std::size_t from) const
    {
        std::vector<std::string> commands;
        std::string argument;
        for (const std::string& line : JournalFrom(from)) {
            // The argument word is set before the command word, so it is held until the command
            // arrives: 0x6E0007=1 followed by 0x6E0000=5 becomes 5(1). The prefix is 13 characters
            // long, hence substr(13). An argument with no command after it adds nothing.
            if (line.rfind("Set 0x6E0007=", 0) == 0)
                argument = line.substr(13);
            else if (line.rfind("Set 0x6E0000=", 0) == 0)
                commands.push_back(line.substr(13) + "(" + argument + ")");
            else if (line == "WriteVerified 0x401C0000")
                commands.push_back("reset");
        }
        return commands;
    }

    int engineReads = 0;
    int loadingReads = 0;
    int failRead = 0;
    ProgramImageFactory previousFactory;
};

TEST_F(MotionEngineTest, ExecuteProgramLoadsSetsBreakpointsAndRuns)
{
    MotionEngineCommander commander(base, &clock);
    commander.Execute();
    loadingReads = 3;
    // Taken after Execute, so that reads made there stay out of the difference.
    const int readsBefore = engineReads;
    EXPECT_TRUE(commander.ExecuteProgram(1, 5));
    // 5(1) opens the series and 5(0) closes it. Loading (6) and breakpoints (9) come before the
    // start of sequence 5, and the events are reset directly before that start, so that older
    // latches are not taken for events of the new run.
    EXPECT_EQ(Commands(0), (std::vector<std::string>{"5(1)", "6(1)", "9(0)", "9(1)", "reset", "1(5)", "5(0)"}));
    // Polled through the loading reads, then the final refresh.
    EXPECT_EQ(engineReads - readsBefore, 4 + 1);
    // One sleep for each of the four polls: three that find the program loading and one that finds
    // it loaded. The final refresh adds no wait.
    EXPECT_EQ(clock.sleeps, 4);

    // A start the drive refused shows in the engine word's high byte.
    adapter.params.Define(0x6F0000, 0xFF02);
    // Without the hook 0x6F0005 stays at the 1 left by the last read, so loading ends normally and
    // the false comes from the engine word.
    adapter.params.onRead = nullptr;
    EXPECT_FALSE(commander.ExecuteProgram(1, 0));
}

TEST_F(MotionEngineTest, Breakpoints)
{
    MotionEngineCommander commander(base, &clock);
    // Program 0 has no breakpoints to send, and that counts as success. For program 1 both
    // breakpoints go out even when neither is set.
    EXPECT_TRUE(commander.SendBreakpoints(0));
    EXPECT_TRUE(adapter.journal.empty());
    EXPECT_TRUE(commander.SendBreakpoints(1));
    EXPECT_EQ(Commands(0), (std::vector<std::string>{"9(0)", "9(1)"}));

    SequenceArea& area = *GetMotionCache(base)->GetArea(1);
    Sequence& sequence = *area.GetSequence(3);
    sequence.AppendStep(std::make_unique<Step>(2));
    sequence.AppendStep(std::make_unique<Step>(2));
    ASSERT_TRUE(area.SetBreakpoint(3, sequence.GetStep(0), 1));
    ASSERT_TRUE(area.SetBreakpoint(3, sequence.GetStep(1), 1));
    std::size_t mark = adapter.journal.size();
    EXPECT_TRUE(commander.RefreshBreakpoints());
    // Both steps lie at offset 40, because TestImage gives one answer for all steps. The location
    // words are 40 * 64 + 12 = 2572 and 40 * 64 + 13 = 2573: the offset sits above the low six
    // bits, and the last bit tells the two breakpoints apart. Command 9 then carries the
    // breakpoint number plus 4, where the plain number stands for one that is not set.
    EXPECT_EQ(Commands(mark), (std::vector<std::string>{"5(1)", "8(2572)", "9(4)", "8(2573)", "9(5)", "5(0)"}));

    // An offset beyond the location word's ten bits cannot be named.
    TestImage::offset = 1024;
    mark = adapter.journal.size();
    EXPECT_FALSE(commander.SendBreakpoints(1));
    // 1024 needs an eleventh bit; cut to ten it would be 0 and name another step. So no location
    // is sent, both breakpoints go out as not set, and the call returns false.
    EXPECT_EQ(Commands(mark), (std::vector<std::string>{"9(0)", "9(1)"}));
}

TEST_F(MotionEngineTest, StopSequenceByTheMaximumRecoveriesParameter)
{
    for (bool available : {true, false}) {
        SCOPED_TRACE(available);
        if (available)
            adapter.params.Define(0x2B0033, 0);
        else
            adapter.params.SetAvailable(0x2B0033, false);
        // Drops the transfer manager, so that the second round does not work with one that has
        // seen the parameter as available.
        kv_drive::ReleaseTransferManager(base);
        MotionEngineCommander commander(base, &clock);
        const std::size_t mark = adapter.journal.size();
        EXPECT_TRUE(commander.StopSequence());
        // Availability alone decides between the two commands: the parameter's value is 0 when
        // command 2 is expected.
        EXPECT_EQ(Commands(mark), std::vector<std::string>{available ? "2(0)" : "3(0)"});
    }
}

TEST_F(MotionEngineTest, LoadingEndsAtTheBound)
{
    MotionEngineCommander commander(base, &clock);
    // Far more loading reads than the poll can make, so the time limit is what ends it.
    loadingReads = 1 << 30;
    // A refresh whose read fails does not end the poll.
    failRead = 3;
    const int64_t start = clock.now;
    EXPECT_FALSE(commander.LoadProgram(1));
    EXPECT_EQ(clock.now - start, MotionEngineCommander::kLoadLimitMilliseconds);
    EXPECT_EQ(clock.sleeps,
              MotionEngineCommander::kLoadLimitMilliseconds / MotionEngineCommander::kLoadPollMilliseconds);

    // Every read failing: the model stays at loading, the bound still ends it.
    adapter.params.onRead = nullptr;
    adapter.params.Fail(0x406F0000, qvx_test::FakeParamTransfer::kRead);
    // Zeroed so that the sleeps of the second call are counted alone. The 300 is the load limit
    // divided by the poll interval.
    clock.sleeps = 0;
    EXPECT_FALSE(commander.LoadProgram(0));
    EXPECT_EQ(clock.sleeps, 300);

    // Loading that ends in time, and a drive that goes away, end it with true.
    adapter.params.Fail(0x406F0000, qvx_test::FakeParamTransfer::kRead, false);
    adapter.params.Define(0x6F0005, 1);
    EXPECT_TRUE(commander.LoadProgram(0));
    adapter.params.Define(0x6F0005, 3);
    adapter.connector.connected = false;
    EXPECT_TRUE(commander.LoadProgram(0));
}

TEST_F(MotionEngineTest, IndexMovesAndHomeStepsGoAsTheDynamicStep)
{
    MotionEngineCommander commander(base, &clock);
    RelativeIndex move(4);
    move.SetDistance(10.0);
    move.SetAcceleration(1.0);
    move.SetDeceleration(1.0);
    move.SetName("Feed");
    EXPECT_FALSE(commander.StoreIndexMove(move)) << "no speed";
    EXPECT_TRUE(TestImage::sentKinds.empty());
    move.SetVelocity(5.0);
    // The step carries its own copy of the index, equal to it.
    bool copied = false;
    // The step must own a copy, since the caller may change or destroy its move after the call. A
    // failing ASSERT leaves just the lambda, so the test learns of it through copied staying
    // false.
    TestImage::onSend = [&](Step* step) {
        auto* moveStep = dynamic_cast<MoveStep*>(step);
        ASSERT_NE(moveStep, nullptr);
        ASSERT_NE(moveStep->GetMove(), nullptr);
        EXPECT_NE(moveStep->GetMove(), &move);
        EXPECT_TRUE(moveStep->OwnsMove());
        copied = moveStep->GetMove()->Equals(move);
    };
    EXPECT_TRUE(commander.StoreIndexMove(move));
    // The lambda refers to locals of this test, and the static onSend would outlive them.
    TestImage::onSend = nullptr;
    EXPECT_TRUE(copied);
    EXPECT_EQ(TestImage::sentKinds, std::vector<int>{MoveStep::kMoveKind});

    const std::size_t mark = adapter.journal.size();
    EXPECT_TRUE(commander.StartIndexMotion());
    EXPECT_EQ(Commands(mark), std::vector<std::string>{"4(0)"});
    // Event 12 latched.
    EXPECT_TRUE(commander.IsIndexDone());
}

// --- Homing -----------------------------------------------------------------

class HomeTest : public MotionEngineTest {};

TEST_F(HomeTest, HomeThroughTheHomingMode)
{
    // Event 12 from SetUp is cleared, so the reset below carries 28 and 30 alone: 0x5000 appears
    // as 20480 in 0x1C0004.
    adapter.params.Define(0x270003, 0x0000);
    adapter.params.Define(0x270004, 0x5000);  // 28 and 30 latched
    MotionEngineCommander engine(base, &clock);
    HomeCommander commander(base, &clock);
    commander.SetMotionEngineCommander(&engine);
    commander.Execute();

    SetMode(0, 3, 1);  // already homing
    EXPECT_FALSE(commander.Home());
    EXPECT_TRUE(adapter.journal.empty()) << Lines(adapter.journal);

    SetMode(0, 3, 0);
    EXPECT_TRUE(commander.Home());
    // The old events are reset before the mode is entered and homing starts. Otherwise event 30
    // from an earlier homing would let IsHomed answer true while the new one is still under way.
    EXPECT_EQ(adapter.journal, (std::vector<std::string>{"Set 0x1C0003=0", "Set 0x1C0004=20480", "Set 0x1C0005=0",
                                                         "Set 0x1C0002=0", "Set 0x1C0001=0", "Set 0x1C0000=0",
                                                         "WriteVerified 0x401C0000", "EnterMode 1 1", "Homing 1"}))
        << Lines(adapter.journal);
    EXPECT_FALSE(commander.IsMotionEngineHoming());

    // IsHomed follows event 30.
    adapter.params.Define(0x270004, 0);
    EXPECT_FALSE(commander.IsHomed());
    adapter.params.Define(0x270004, 0x4000);
    EXPECT_TRUE(commander.IsHomed());

    std::size_t mark = adapter.journal.size();
    EXPECT_TRUE(commander.Halt());
    EXPECT_TRUE(commander.Abort());
    // Halt ends the homing move but stays in the mode; leaving the mode is the part of Abort.
    EXPECT_EQ(JournalFrom(mark), (std::vector<std::string>{"Homing 0", "EnterMode 1 0"}));
}

TEST_F(HomeTest, HomeUnderTheMotionEngine)
{
    adapter.params.Define(0x270004, 0x5000);  // 28 and 30 latched
    MotionEngineCommander engine(base, &clock);
    HomeCommander commander(base, &clock);
    commander.SetMotionEngineCommander(&engine);
    SetMode(17, 3, 3);
    EXPECT_TRUE(commander.Home());
    EXPECT_TRUE(commander.IsMotionEngineHoming());
    // Under source 17 the same Home call sends a dynamic step of kind 1 and starts it with 4(0),
    // the command that StartIndexMotion uses too.
    EXPECT_EQ(TestImage::sentKinds, std::vector<int>{1});
    EXPECT_EQ(Commands(0), (std::vector<std::string>{"reset", "4(0)"}));

    // Halt sends the engine's halt only while it executes; Abort is nothing.
    std::size_t mark = adapter.journal.size();
    Drive().GetMotion().GetMotionEngine().SetStatus(1);
    EXPECT_TRUE(commander.Halt());
    EXPECT_TRUE(commander.Abort());
    EXPECT_TRUE(JournalFrom(mark).empty());
    Drive().GetMotion().GetMotionEngine().SetStatus(2);
    EXPECT_TRUE(commander.Halt());
    EXPECT_EQ(Commands(mark), std::vector<std::string>{"2(0)"});

    // Done once the engine is no longer active.
    EXPECT_FALSE(commander.IsDone());
    SetMode(17, 3, 0);
    EXPECT_TRUE(commander.IsDone());
}

// --- Jogging ----------------------------------------------------------------

TEST_F(CommanderRig, JogEntersTheModeOnlyWhenNeeded)
{
    JogCommander commander(base, &clock);
    SetMode(0, 3);
    EXPECT_TRUE(commander.Jog(1, true));
    SetMode(18, 3);
    EXPECT_TRUE(commander.Jog(0, false));
    EXPECT_TRUE(commander.StopJog());
    // Source 18 is the jog mode already, so the second Jog sends no EnterMode. Its direction 0
    // goes out as 2, because 0 is the stop: StopJog sends Jog 0 0 and then leaves the mode.
    EXPECT_EQ(adapter.journal,
              (std::vector<std::string>{"EnterMode 0 1", "Jog 1 1", "Jog 2 0", "Jog 0 0", "EnterMode 0 0"}));
}

// A stop the drive refuses in either step is no stop: the drive may still
// jog. Both steps go whatever the first answers.
TEST_F(CommanderRig, StopJogFailsWhenTheDriveRefusesEitherStep)
{
    struct Row {
        bool jogTaken;
        bool leaveTaken;
    };
    for (const Row row : {Row{false, true}, Row{true, false}, Row{false, false}}) {
        SCOPED_TRACE(std::to_string(row.jogTaken) + " " + std::to_string(row.leaveTaken));
        JogCommander commander(base, &clock);
        adapter.journal.clear();
        adapter.motion.jogSucceeds = row.jogTaken;
        adapter.motion.enterSucceeds = row.leaveTaken;
        EXPECT_FALSE(commander.StopJog());
        EXPECT_EQ(adapter.journal, (std::vector<std::string>{"Jog 0 0", "EnterMode 0 0"}));
    }
    adapter.motion.jogSucceeds = adapter.motion.enterSucceeds = true;
}

// --- What may start ---------------------------------------------------------

TEST_F(CommanderRig, CanStartByModeAndEvents)
{
    struct Case {
        int source;
        int loops;
        int status;
        bool stopActive;
        bool connected;
        bool engine, home, jog, pvt;
    };
    // Loop kinds 3 and 4 may start, 1 and 2 may not, and an active stop or a lost connection
    // forbids all four actions. With the loops right, sources 0 and 2 allow everything, 3 just
    // PVT, 18 just jogging and 17 just the motion engine. Source 16 allows the motion engine at
    // status 3 but not at status 1.
    const Case cases[] = {
        {0, 3, 0, false, true, true, true, true, true},      {0, 4, 0, false, true, true, true, true, true},
        {0, 2, 0, false, true, false, false, false, false},  {0, 3, 0, true, true, false, false, false, false},
        {0, 3, 0, false, false, false, false, false, false}, {1, 3, 0, false, true, false, false, false, false},
        {2, 3, 0, false, true, true, true, true, true},      {3, 3, 0, false, true, false, false, false, true},
        {14, 3, 0, false, true, false, false, false, false}, {15, 3, 0, false, true, false, false, false, false},
        {16, 3, 3, false, true, true, false, false, false},  {16, 3, 1, false, true, false, false, false, false},
        {17, 3, 0, false, true, true, false, false, false},  {18, 3, 0, false, true, false, false, true, false},
        {18, 1, 0, false, true, false, false, false, false},
    };
    JogCommander jog(base, &clock);
    HomeCommander home(base, &clock);
    PVTCommander pvt(base, &clock);
    // At velocity 0 the point is accepted although no switching frequency is given here; a moving
    // point would be refused.
    pvt.AddPoint({0.0, 0.0, 10});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + "/" + std::to_string(c.loops) + "/" + std::to_string(c.status) +
                     (c.stopActive ? " stop" : "") + (c.connected ? "" : " offline"));
        SetMode(c.source, c.loops, c.status);
        Drive().GetMonitoring().GetEvents().GetEntry(82)->SetActive(c.stopActive);
        adapter.connector.connected = c.connected;
        // 17 with an idle engine may home.
        Drive().GetMotion().GetMotionEngine().SetStatus(c.source == 17 ? 2 : 1);
        EXPECT_EQ(jog.CanStartMotionEngine(), c.engine);
        EXPECT_EQ(home.CanHome(), c.home);
        EXPECT_EQ(jog.CanJog(), c.jog);
        EXPECT_EQ(pvt.CanRunPvt(), c.pvt);
    }
    // A mode that leaves the loops to the configuration takes the loop kind
    // of the configuration it names; a number the model does not have names
    // the first.
    adapter.connector.connected = true;
    Drive().GetMonitoring().GetEvents().GetEntry(82)->SetActive(false);
    DriveConfigurationSettings& configurations = Drive().GetControl().GetDriveConfiguration();
    configurations.GetConfiguration(0)->SetLoopKind(3);
    configurations.GetConfiguration(1)->SetLoopKind(2);
    struct Named {
        int configuration;
        bool canJog;
    };
    // Configurations 5 and -1 fall back to configuration 0, whose loop kind 3 may jog, while
    // configuration 1 has kind 2 and may not.
    for (const Named& named : {Named{0, true}, Named{1, false}, Named{5, true}, Named{-1, true}}) {
        SCOPED_TRACE(named.configuration);
        SetMode(0, 0);
        adapter.motion.mode.LoopConfiguration = static_cast<LoopConfigurations>(named.configuration);
        EXPECT_EQ(jog.CanJog(), named.canJog);
        ActiveDriveMode mode{};
        EXPECT_TRUE(jog.GetActiveDriveMode(mode));
        // The mode is reported with the loop kind already resolved, not with the 0 that was set.
        EXPECT_EQ(mode.ControlLoopConfiguration, named.canJog ? 3 : 2);
    }
}

// --- PVT --------------------------------------------------------------------

class PvtTest : public CommanderRig {
protected:
    void GiveFrequency(double hertz) { Drive().GetPowerStage().GetPowerBoard().SetSwitchingFrequency(hertz); }
};

TEST_F(PvtTest, PointLimitsOnASerialLink)
{
    GiveFrequency(20000.0);
    PVTCommander pvt(base, &clock);
    // The update rate is half the switching frequency. The time limit follows from it: 6553 ms are
    // 65530 updates, while 6554 ms would be 65540, more than sixteen bits hold. The first velocity
    // refused is 32768 * 10000 = 327680000.
    EXPECT_EQ(pvt.GetUpdateRate(), 10000);
    EXPECT_EQ(pvt.GetTimeMaximum(), 6553);
    EXPECT_EQ(pvt.GetTimeMinimum(), 1);
    EXPECT_DOUBLE_EQ(pvt.GetVelocityMaximum(), 327679999.9);
    struct Case {
        double position;
        double velocity;
        int time;
        int result;
    };
    // Result 0 accepts the point; 1, 2 and 3 refuse its position, velocity or time. The position
    // has the range of a signed 32-bit number, so -2147483648 passes and 2147483648 does not,
    // while the velocity limit is the same in both directions. A point with velocity 0 escapes the
    // time limit, as the row with 100000 shows. NaN is refused, though a plain greater-than
    // comparison would let it through.
    const Case cases[] = {
        {0.0, 1.0, 1, 0},           {0.0, 1.0, 6553, 0},         {0.0, 1.0, 0, 3},           {0.0, 1.0, 6554, 3},
        {0.0, 0.0, 100000, 0},      {0.0, 327679999.9, 10, 0},   {0.0, 327680000.0, 10, 2},  {0.0, -327680000.0, 10, 2},
        {2147483648.0, 0.0, 10, 1}, {-2147483648.0, 0.0, 10, 0}, {0.0, std::nan(""), 10, 2}, {std::nan(""), 0.0, 10, 1},
    };
    int added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.velocity) + " " + std::to_string(c.time));
        EXPECT_EQ(pvt.AddPoint({c.position, c.velocity, c.time}), c.result);
        added += c.result == 0 ? 1 : 0;
    }
    // A refused point must not enter the list: five of the twelve rows are accepted.
    EXPECT_EQ(pvt.GetPointCount(), added);
}

TEST_F(PvtTest, WithoutAnUpdateRateMovingPointsAreRefused)
{
    PVTCommander pvt(base, &clock);
    EXPECT_EQ(pvt.GetUpdateRate(), 0);
    // An update rate of 0 leaves no permitted velocity other than 0, so the moving point fails on
    // velocity and the resting one passes.
    EXPECT_EQ(pvt.AddPoint({0.0, 1.0, 10}), 2);
    EXPECT_EQ(pvt.AddPoint({5.0, 0.0, 10}), 0);
}

TEST_F(PvtTest, PositionLimitOnCan)
{
    adapter.connector.can = true;
    PVTCommander pvt(base, &clock);
    // On CAN the first position refused is 2^23 = 8388608, and a time of 256 is already too long,
    // where the serial link above takes 6553.
    EXPECT_EQ(pvt.AddPoint({8388608.0, 0.0, 10}), 1);
    EXPECT_EQ(pvt.AddPoint({8388607.0, 0.0, 10}), 0);
    EXPECT_EQ(pvt.AddPoint({0.0, 1.0, 256}), 3);
}

TEST_F(PvtTest, ARunSendsEveryPointOnceAndEndsWithTheEndPoint)
{
    GiveFrequency(20000.0);
    PVTCommander pvt(base, &clock);
    for (int i = 0; i < 120; ++i)
        ASSERT_EQ(pvt.AddPoint({static_cast<double>(i), 1.0, 10}), 0);
    ASSERT_TRUE(pvt.Start());
    adapter.motion.spooled = 10;
    // Ends when Refill returns false, which here has to mean that the last point is out, as the
    // total below checks. At no more than 50 points a batch, 120 points take at least three
    // batches.
    while (pvt.Refill(100.0)) {
    }
    std::vector<PvtDataStruct> all;
    for (const auto& batch : adapter.motion.batches) {
        EXPECT_LE(batch.size(), 50u);
        all.insert(all.end(), batch.begin(), batch.end());
    }
    ASSERT_EQ(all.size(), 120u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].Position_Abs, static_cast<double>(i));
        // Points are given in milliseconds and sent in seconds, so 10 becomes 0.01. State 3 marks
        // the end point and 5 the points before it.
        EXPECT_DOUBLE_EQ(all[i].Time, 0.01);
        EXPECT_EQ(all[i].PvtState, i + 1 == all.size() ? 3 : 5);
    }
    EXPECT_EQ(pvt.GetPointsSent(), 120);
}

TEST_F(PvtTest, ARepeatingRunSendsFullBatchesWithoutAnEndPoint)
{
    GiveFrequency(20000.0);
    PVTCommander pvt(base, &clock);
    // Seven points on six positions: the last lies at 0 like the first, which closes the path.
    // Going on with the second point avoids sending position 0 twice in a row. The expected index
    // therefore runs from 0 to 6 and then from 1 to 6 again.
    for (int i = 0; i < 7; ++i)
        pvt.AddPoint({static_cast<double>(i % 6), 1.0, 10});
    pvt.SetRepeat(true);
    ASSERT_TRUE(pvt.Start());
    adapter.motion.spooled = 3;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pvt.Refill(100.0));
    // One batch comes from Start and one from each of the four refills. With seven points in the
    // list, a batch of 50 goes round it several times.
    ASSERT_EQ(adapter.motion.batches.size(), 5u);
    int index = 0;
    for (const auto& batch : adapter.motion.batches) {
        EXPECT_EQ(batch.size(), 50u);
        for (const PvtDataStruct& record : batch) {
            EXPECT_EQ(record.PvtState, 5);
            EXPECT_EQ(record.Position_Abs, static_cast<double>(index % 6));
            // After the last point the run continues with the second.
            index = index == 6 ? 1 : index + 1;
        }
    }
}

TEST_F(PvtTest, RefillWaitsWhileTheSpoolerHoldsTheList)
{
    GiveFrequency(20000.0);
    PVTCommander pvt(base, &clock);
    for (int i = 0; i < 60; ++i)
        pvt.AddPoint({static_cast<double>(i), 1.0, 10});
    ASSERT_TRUE(pvt.Start());
    // The spooler reports as many points as the whole list has, so Refill sends nothing. A batch
    // holds at most 50 of the 60 points, so false does not prove that the run is complete.
    adapter.motion.spooled = 60;
    EXPECT_FALSE(pvt.Refill(100.0));
    EXPECT_EQ(adapter.motion.batches.size(), 1u);
}

TEST_F(PvtTest, ARepeatingRunOfOnePointIsRefused)
{
    GiveFrequency(20000.0);
    PVTCommander pvt(base, &clock);
    pvt.AddPoint({0.0, 1.0, 10});
    pvt.SetRepeat(true);
    // This mode allows PVT, so the refusal comes from the list: with one point there is no second
    // to go on with.
    SetMode(0, 3);
    EXPECT_FALSE(pvt.CanRunPvt());
    const std::size_t mark = adapter.journal.size();
    EXPECT_FALSE(pvt.Start());
    EXPECT_TRUE(JournalFrom(mark).empty()) << Lines(JournalFrom(mark));
    EXPECT_FALSE(pvt.Refill(100.0));
}

TEST_F(PvtTest, StopUsesTheQuickStopWhilePvtRuns)
{
    DefineEventWords(adapter.params);
    PVTCommander pvt(base, &clock);
    SetMode(3, 3);
    // Bit 0x8000 puts the quick stop ahead of leaving PVT. The mode stays at source 3 in the
    // second half too, so this status and not the mode decides.
    adapter.motion.quickStatus = 0x8000;
    EXPECT_TRUE(pvt.IsPvtActive());
    std::size_t mark = adapter.journal.size();
    EXPECT_TRUE(pvt.StopPvt());
    EXPECT_EQ(JournalFrom(mark), (std::vector<std::string>{"QuickStop 1", "PreparePvt 0"}));

    adapter.motion.quickStatus = 0;
    mark = adapter.journal.size();
    EXPECT_TRUE(pvt.StopPvt());
    EXPECT_EQ(JournalFrom(mark), std::vector<std::string>{"PreparePvt 0"});
}

}  // namespace
