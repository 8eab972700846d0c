// The motion-engine commander end to end: the engine off until the program
// turns it on, the command protocol on the drive's engine command block,
// the program load and its bounded poll,
// breakpoints, the start and its failure, the stop by event 60's settings;
// and the load poll against a server whose reads all fail.

#include "CommanderRig.h"

#include "FakePellix.h"

#include "app/model/DriveModel.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/ProgramImage.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/transfer/ProgramImageRegistry.h"

#include <atomic>

namespace {

using namespace commanderrig;
using namespace qvx_drive;
using Commands = std::vector<std::pair<int, int>>;
constexpr std::uint16_t kDynamicProgram = 0xCA;

// A program image whose step offsets the test decides (the program image
// that computes them comes with the motion programs).
class OffsetImage : public ProgramImage {
public:
    explicit OffsetImage(IDataRequester* adapter) : ProgramImage(adapter) {}
    bool ReadFromDrive() override { return true; }
    int GetStepOffset(int, int, Step*) override { return 40; }
};

class MotionEngineEndToEnd : public CommanderRig {
protected:
    void SetUp() override
    {
        CommanderRig::SetUp();
        SetDriveMode(3 << 1, 0, 0);
        // The motion engine on, as the program turns it on.
        ASSERT_TRUE(MotionEngineCommander(base, &clock).EnterMode(true));
    }
    void TearDown() override
    {
        if (kv_drive::HasProgramImageMap())
            kv_drive::DestroyProgramImageMap();
        SetProgramImageFactory(previousFactory);
        CommanderRig::TearDown();
    }
    Commands CommandsFrom(std::size_t from) const
    {
        const Commands all = procedures.EngineCommands();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }

    ProgramImageFactory previousFactory;
};

TEST_F(MotionEngineEndToEnd, TheEngineIsDisabledUntilTheProgramTurnsItOn)
{
    // Off: "Disabled" (0), and not active; on: "Ready" (1) and active.
    MotionEngineCommander commander(base, &clock);
    for (const bool on : {false, true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        ASSERT_TRUE(commander.EnterMode(on));
        // A refresh shows what the refresh before it asked the drive for.
        commander.Execute();
        commander.Execute();
        EXPECT_EQ(commander.GetMotionEngineSettings().GetStatus(), on ? 1 : 0);
        EXPECT_EQ(commander.IsMotionEngineActive(), on);
    }
}

TEST_F(MotionEngineEndToEnd, ExecuteProgramLoadsSetsTheBreakpointsResetsAndRuns)
{
    procedures.SetLoadReads(3);
    procedures.SetRunReads(6);
    SetLatched(12, true);
    MotionEngineCommander commander(base, &clock);
    commander.Execute();
    const std::size_t mark = Mark();

    EXPECT_TRUE(commander.ExecuteProgram(1, 3));
    EXPECT_EQ(procedures.EngineCommands(), (Commands{{5, 1}, {6, 1}, {9, 0}, {9, 1}, {1, 3}, {5, 0}}));
    // The reset of event 12 (bit 12 of the word of events 0 to 15, the
    // fourth on the wire) leaves between the breakpoints and the start.
    std::vector<Write> writes = WritesSince(mark);
    std::string missing;
    EXPECT_TRUE(InOrder(writes,
                        {[](const Write& w) { return w.index == kEngineCommands && Word(w.data, 0) == 9; },
                         [](const Write& w) { return w.index == 0x03 && Word(w.data, 3) == 0x1000; },
                         [](const Write& w) { return w.index == kEngineCommands && Word(w.data, 0) == 1; }},
                        &missing))
        << missing;
    EXPECT_FALSE(Latched(12));
    // The load was polled on the commander's clock, every 100 ms.
    const std::vector<int> pauses = clock.Pauses();
    ASSERT_FALSE(pauses.empty());
    for (int pause : pauses)
        EXPECT_EQ(pause, MotionEngineCommander::kLoadPollMilliseconds);
    // Class 24 was refreshed: the program runs.
    EXPECT_TRUE(commander.GetMotionEngineSettings().IsExecuting());
    EXPECT_EQ(commander.GetMotionEngineSettings().GetEngineWordHigh(), 1);

    // The run ends with event 12 latched.
    int polls = 1;
    while (!commander.IsIndexDone() && polls < 20) {
        commander.Execute();
        ++polls;
    }
    EXPECT_LT(polls, 20);
    EXPECT_TRUE(Latched(12));
    commander.Execute();
    commander.Execute();
    EXPECT_TRUE(commander.GetMotionEngineSettings().IsIdle());
    EXPECT_EQ(commander.GetMotionEngineSettings().GetEngineWordHigh(), 0);
}

TEST_F(MotionEngineEndToEnd, AStartTheDriveRefusesMakesExecuteProgramFail)
{
    procedures.SetStartFails(true);
    MotionEngineCommander commander(base, &clock);
    commander.Execute();
    EXPECT_FALSE(commander.ExecuteProgram(0, 0));
    EXPECT_EQ(procedures.EngineCommands(), (Commands{{5, 1}, {6, 0}, {1, 0}, {5, 0}}));
    EXPECT_EQ(commander.GetMotionEngineSettings().GetEngineWordHigh(), 255);
}

TEST_F(MotionEngineEndToEnd, TheDriveReportsTheScriptedProgramPositionInItsEngineWords)
{
    // (how the program was started, scripted position, break step) ->
    // (0x6F0000, 0x6F0001, the engine's status) as the commander reads them
    // after more reads than a run lasts: a paused program is still there,
    // an ended one not. The drive (level 54) reports single step and break
    // point in its own codes, which the model shows as 12 and 13.
    struct Row {
        const char* name;
        bool singleStep;
        int sequence;
        int step;
        int breakStep;
        int word;
        int stepWord;
        int status;
    };
    const Row rows[] = {
        {"no position: the run's argument is not shown, the run ends", false, -1, 0, -1, 0x0000, 0, 1},
        {"a break point at the step pauses at sequence 3, step 2", false, 3, 2, 2, 0x0103, 0x0201, 13},
        {"step 0 reads as active", false, 5, 0, 0, 0x0105, 0x0001, 13},
        {"a single step stops at its step", true, 2, 1, -1, 0x0102, 0x0101, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        procedures.SetProgramPosition(row.sequence, row.step);
        procedures.SetBreakAtStep(row.breakStep);
        procedures.SetRunReads(1);
        MotionEngineCommander commander(base, &clock);
        commander.Execute();
        ASSERT_TRUE(row.singleStep ? commander.SingleStepProgram(7) : commander.ExecuteProgram(0, 7));
        for (int read = 0; read < 4; ++read)
            commander.Execute();
        const MotionEngineSettings& settings = commander.GetMotionEngineSettings();
        EXPECT_EQ(settings.GetEngineWordHigh() << 8 | settings.GetEngineWordLow(), row.word);
        EXPECT_EQ(settings.GetEngineValue1(), row.stepWord);
        EXPECT_EQ(settings.GetStatus(), row.status);
        // Stopped, no program runs and no step is active.
        ASSERT_TRUE(commander.SendCommand(3, 0));
        commander.Execute();
        commander.Execute();
        EXPECT_EQ(commander.GetMotionEngineSettings().GetEngineWordHigh(), 0);
        EXPECT_EQ(commander.GetMotionEngineSettings().GetEngineValue1(), 0);
        EXPECT_TRUE(commander.GetMotionEngineSettings().IsIdle());
    }
}

TEST_F(MotionEngineEndToEnd, BreakpointsAreSentByTheirSlotSequenceAndOffset)
{
    MotionEngineCommander commander(base, &clock);
    EXPECT_TRUE(commander.SendBreakpoints(0));
    EXPECT_EQ(procedures.EngineCommands(), Commands{});
    EXPECT_TRUE(commander.SendBreakpoints(1));
    EXPECT_EQ(procedures.EngineCommands(), (Commands{{9, 0}, {9, 1}}));

    previousFactory =
        SetProgramImageFactory([](IDataRequester* requester) { return std::make_unique<OffsetImage>(requester); });
    kv_drive::CreateProgramImageMap();
    SequenceArea& area = *GetMotionCache(base)->GetArea(1);
    Sequence& sequence = *area.GetSequence(3);
    sequence.AppendStep(std::make_unique<Step>(2));
    sequence.AppendStep(std::make_unique<Step>(2));
    ASSERT_TRUE(area.SetBreakpoint(3, sequence.GetStep(0), 1));
    const std::size_t mark = procedures.EngineCommands().size();
    ASSERT_TRUE(area.SetBreakpoint(3, sequence.GetStep(1), 1));
    EXPECT_TRUE(commander.SendBreakpoints(1));
    // Slot | sequence 3 << 2 | offset 40 << 6: 2572 in slot 0, 2573 in slot 1.
    EXPECT_EQ(CommandsFrom(mark), (Commands{{8, 2572}, {9, 4}, {8, 2573}, {9, 5}}));
}

TEST_F(MotionEngineEndToEnd, AStoredIndexMoveRunsAsTheDynamicStepUntilTheEngineIsDone)
{
    kv_drive::CreateProgramImageMap();
    procedures.SetRunReads(4);
    MotionEngineCommander commander(base, &clock);
    commander.Execute();

    RelativeIndex index(5);
    index.SetVelocity(100.0);
    index.SetAcceleration(1000.0);
    index.SetDeceleration(1000.0);
    index.SetDistance(-400.0 * GetDriveModel(base, 0)->GetSourceScale(3, 2));
    ASSERT_TRUE(commander.StoreIndexMove(index));
    const Bytes block = rig.Sim().GetBlockImage(kDynamicProgram).value_or(Bytes{});
    ASSERT_EQ(block.size(), 56u);
    EXPECT_EQ(Word(block, 0), 0x0020u);
    EXPECT_EQ(Word(block, 1), 0x0018u);  // a relative move
    EXPECT_EQ(static_cast<std::int16_t>(Word(block, 4)), -400);

    const std::size_t mark = procedures.EngineCommands().size();
    ASSERT_TRUE(commander.StartIndexMotion());
    EXPECT_EQ(CommandsFrom(mark), (Commands{{4, 0}}));
    EXPECT_FALSE(Latched(12));
    int polls = 0;
    while (!commander.IsIndexDone() && polls < 20) {
        commander.Execute();
        ++polls;
    }
    EXPECT_LT(polls, 20);
    EXPECT_TRUE(Latched(12));

    // An index that is not complete is not stored: the block stays.
    RelativeIndex incomplete(6);
    EXPECT_FALSE(commander.StoreIndexMove(incomplete));
    EXPECT_EQ(rig.Sim().GetBlockImage(kDynamicProgram).value_or(Bytes{}), block);
}

TEST_F(MotionEngineEndToEnd, ALoadThatNeverEndsIsGivenUpAtTheBound)
{
    procedures.SetLoadReads(-1);
    MotionEngineCommander commander(base, &clock);
    EXPECT_FALSE(commander.LoadProgram(1));
    EXPECT_EQ(procedures.EngineCommands(), (Commands{{6, 1}}));
    EXPECT_GE(clock.NowMilliseconds(), MotionEngineCommander::kLoadLimitMilliseconds);
    EXPECT_LT(clock.NowMilliseconds(),
              MotionEngineCommander::kLoadLimitMilliseconds + 2 * MotionEngineCommander::kLoadPollMilliseconds);
    EXPECT_EQ(commander.GetMotionEngineSettings().GetStatus(), MotionEngineCommander::kStatusLoading);
}

TEST_F(MotionEngineEndToEnd, TheLoadPollGoesOnPastARefreshWhoseReadFails)
{
    // The engine ends the load at the first status read the procedures see;
    // the test answers the first read itself (loading) and refuses the next
    // two, so that one refresh fails.
    procedures.SetLoadReads(0);
    drivesim::DriveSimulator& sim = rig.Sim();
    std::atomic<int> reads{0};
    std::atomic<std::size_t> pausesAtRefusal{0};
    sim.SetReadHandler(0x29, [&](const drivesim::Request& request) {
        drivesim::Answer answer;
        const int read = ++reads;
        if (read == 1) {
            answer.data = sim.GetBlockImage(0x29).value_or(Bytes{});
            answer.data.resize(2 * static_cast<std::size_t>(request.words));
            return answer;
        }
        answer.status = drivesim::kStatusRefused;
        if (read == 2)
            pausesAtRefusal = clock.Pauses().size();
        else
            sim.SetReadHandler(0x29, {});
        return answer;
    });
    MotionEngineCommander commander(base, &clock);
    EXPECT_TRUE(commander.LoadProgram(1));
    EXPECT_EQ(reads.load(), 3);
    EXPECT_EQ(commander.GetMotionEngineSettings().GetStatus(), 1);
    // The poll that met the refusal was followed by another.
    EXPECT_GE(pausesAtRefusal.load(), 1u);
    EXPECT_GT(clock.Pauses().size(), pausesAtRefusal.load());
}

// Halt (2) when event 60 has its maximum-recoveries parameter (the firmware
// of level 54), stop (3) without it.
TEST(MotionEngineStop, StopSequenceFollowsEvent60sMaximumRecoveries)
{
    DefineUnits();
    RegisterTransferFactories();
    for (const auto& [level, command] : {std::pair{54u, 2}, std::pair{53u, 3}}) {
        SCOPED_TRACE(level);
        // The drive's storage and its own procedures, which take the engine's commands.
        adapterrig::AdapterRig rig(512, level,
                                   storagerig::WithStorage(sessionrig::Only(&drivesim::DriveBehaviours::procedures)));
        drivesim::DriveProcedures& procedures = *rig.Drive().Procedures();
        ASSERT_TRUE(rig.Connect());
        VirtualDriveClock clock;
        {
            MotionEngineCommander commander(rig.adapter.get(), &clock);
            EXPECT_TRUE(commander.StopSequence());
        }
        EXPECT_EQ(procedures.EngineCommands(), (Commands{{command, 0}}));
        kv_drive::ReleaseTransferManager(rig.adapter.get());
    }
}

// A server whose verified reads are never queued: the poll still ends at
// the bound.
TEST(MotionEngineLoad, AServerWhoseReadsAllFailEndsThePollAtTheBound)
{
    DefineUnits();
    RegisterTransferFactories();
    CComPtr<IPellix> pellix;
    ASSERT_EQ(qvx::com::CreateComObject<FakePellix>(&pellix), S_OK);
    FakePellix* fake = static_cast<FakePellix*>(pellix.p);
    fake->SetResult("ReadParameterVerifiedFromDrive", 0);
    fake->SetResult("ReadParameterFromDrive", 0);
    FakePellix::Answer loading;
    loading.value = MotionEngineCommander::kStatusLoading;
    fake->SetAnswer("GetParameterValueInt", 0x6F0005, loading);
    VirtualDriveClock adapterClock;
    VirtualDriveClock clock;
    {
        fake->SetClock(&adapterClock);
        kv_drive::COMDriveAdapter adapter(pellix.p, nullptr, &adapterClock);
        {
            MotionEngineCommander commander(&adapter, &clock);
            EXPECT_FALSE(commander.LoadProgram(1));
            EXPECT_GE(clock.NowMilliseconds(), MotionEngineCommander::kLoadLimitMilliseconds);
            EXPECT_EQ(commander.GetMotionEngineSettings().GetStatus(), MotionEngineCommander::kStatusLoading);
        }
        EXPECT_GE(fake->CountCalls("ReadParameterVerifiedFromDrive"), 300u);
        kv_drive::ReleaseTransferManager(&adapter);
        qvx_drive::ReleaseDriveModels(&adapter);
    }
    kv_drive::COMDriveAdapter::lastChannel = nullptr;
}

}  // namespace
