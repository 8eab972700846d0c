// The motion engine moving the simulated drive's motor, end to end: the
// program's commander stores and starts an index, runs a stored index and
// a sequence of the program it wrote into the drive, and the drive's
// position and its "At Command" status read back through the server show
// where the motor went and that it ended in position.

#include "AdapterRig.h"

#include "tests/app/model/motion/ProgramCases.h"

#include "app/model/DriveModel.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/commander/HomeCommander.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/motion/ProgramImage.h"
#include "app/model/transfer/ProgramImageRegistry.h"
#include "app/model/transfer/StorageAreaRegistry.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/units/UnitDefinitions.h"
#include "tools/drivesim/MovingMotor.h"

#include <gtest/gtest.h>

namespace {
namespace engine_motion_test {

using namespace qvx_drive;
using namespace programcases;

constexpr LONG kStatusWord4 = 0x0D0004;  // events 16 to 31
constexpr LONG kAtCommandBit = 1 << 1;   // event 17
constexpr LONG kPositionMeasured = 0x3B0000;
constexpr LONG kEngineState = 0x6F0005;
constexpr LONG kEngineProgram = 0x6F0000;  // low byte: the sequence
constexpr LONG kEngineStep = 0x6F0001;     // second byte: the step
constexpr LONG kHomingMethod = 0x3F0002;
constexpr LONG kHomePosition = 0x3C0001;
constexpr std::uint16_t kSelectionRequest = 0xD1;
// The factory in-position window (counts).
constexpr double kInPositionWindow = 100.0;

class EngineMotionEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        DefineUnits();
        RegisterTransferFactories();
    }
    // Storage, the drive's procedures and its motor under the loops, in
    // drive time.
    static drivesim::DriveBehaviours Behaviours()
    {
        drivesim::DriveBehaviours behaviours = storagerig::WithStorage();
        behaviours.procedures = true;
        drivesim::MovingMotor::Options motor;
        motor.secondsPerAccess = 0.002;
        behaviours.motor = motor;
        return behaviours;
    }
    void SetUp() override
    {
        ASSERT_TRUE(rig.Connect());
        ASSERT_TRUE(rig.ReadFromDrive(0x40230000));
        ASSERT_TRUE(rig.ReadFromDrive(0x402C0000));
        kv_drive::CreateStorageAreaMaps();
        kv_drive::CreateProgramImageMap();
        // The rig's drive holds the session's reference loops: it takes the
        // factory drive's loops, limits and windows instead, which suit its
        // motor.
        drivesim::DriveSetup factory;
        factory.profile = rig.Profile();
        factory.behaviours = drivesim::DriveBehaviours::None();
        drivesim::SimulatedDrive reference(factory);
        for (const std::uint16_t index : {0x34, 0x36, 0x37, 0x38, 0x39})
            if (auto image = reference.Sim().GetBlockImage(index))
                rig.Sim().SetBlockImage(index, std::move(*image));
        // The drive closes its position loop, and its bridge is on.
        std::vector<std::uint8_t> request =
            rig.Sim().GetBlockImage(kSelectionRequest).value_or(std::vector<std::uint8_t>(4, 0));
        request.resize(std::max<std::size_t>(request.size(), 4));
        request[0] = 3 << 1;
        rig.Sim().SetBlockImage(kSelectionRequest, request);
        ASSERT_TRUE(rig.adapter->SetBridgeState(true));
        // The motion engine on, as the program turns it on.
        ASSERT_TRUE(MotionEngineCommander(base, &rig.clock).EnterMode(true));
        scale = GetDriveModel(base, 0)->GetSourceScale(kSlotPositionFeedback, 2);
        ASSERT_GT(scale, 0.0);
    }
    void TearDown() override
    {
        kv_drive::DestroyProgramImageMap();
        kv_drive::DestroyStorageAreaMaps();
        RemoveMotionCache(base);
        kv_drive::ReleaseTransferManager(base);
        ReleaseDriveModels(base);
    }
    // A value read from the drive through the server.
    LONG Read(LONG code)
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        EXPECT_TRUE(SUCCEEDED(rig.pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued)) && queued == 1);
        EXPECT_TRUE(SUCCEEDED(rig.pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent)) && sent == 1);
        LONG value = 0;
        PARAMETER_ERRORS error{};
        EXPECT_EQ(rig.pellix->GetParameterValueInt(code, &value, &error), S_OK);
        return value;
    }
    // A value written to the drive through the server.
    void Write(LONG code, LONG value)
    {
        PARAMETER_ERRORS error{};
        ASSERT_EQ(rig.pellix->SetParameterValueInt(code, value, &error), S_OK);
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        ASSERT_TRUE(SUCCEEDED(rig.pellix->WriteParameterVerifiedToDrive(code, &handle, &queued)) && queued == 1);
        ASSERT_TRUE(SUCCEEDED(rig.pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent)) && sent == 1);
        ASSERT_EQ(status, 1u);
    }
    bool AtCommand() { return (Read(kStatusWord4) & kAtCommandBit) != 0; }
    // Polls the engine's state until its run is over (1: ready).
    void AwaitDone()
    {
        int polls = 0;
        while (Read(kEngineState) != 1 && polls < 1000)
            ++polls;
        EXPECT_LT(polls, 1000);
    }
    // Dynamics in drive units: 40000 counts a second, ramps of 400000
    // counts a second squared.
    void Dynamics(DynMove& move) { SetDynamics(move, 40000.0 * scale, 400000.0 * scale, 400000.0 * scale); }

    adapterrig::AdapterRig rig{2048, 54, Behaviours(), 4096};
    IDataRequester* base = rig.adapter.get();
    double scale = 0.0;
};

TEST_F(EngineMotionEndToEnd, ADynamicIndexMovesTheMotorAndEndsInPosition)
{
    MotionEngineCommander commander(base, &rig.clock);
    commander.Execute();
    // At rest under the position loop: in position.
    const LONG start = Read(kPositionMeasured);
    EXPECT_TRUE(AtCommand());

    AbsoluteIndex index(0);
    Dynamics(index);
    index.SetPosition((start + 8000) * scale);
    ASSERT_TRUE(commander.StoreIndexMove(index));
    ASSERT_TRUE(commander.StartIndexMotion());
    // On its way: not at its command, and short of the target.
    EXPECT_FALSE(AtCommand());
    EXPECT_LT(Read(kPositionMeasured), start + 8000 - kInPositionWindow);
    AwaitDone();
    EXPECT_NEAR(Read(kPositionMeasured), start + 8000, kInPositionWindow);
    EXPECT_TRUE(AtCommand());

    // A relative index back from there.
    RelativeIndex back(1);
    Dynamics(back);
    back.SetDistance(-3000 * scale);
    ASSERT_TRUE(commander.StoreIndexMove(back));
    ASSERT_TRUE(commander.StartIndexMotion());
    AwaitDone();
    EXPECT_NEAR(Read(kPositionMeasured), start + 5000, kInPositionWindow);
    EXPECT_TRUE(AtCommand());
}

TEST_F(EngineMotionEndToEnd, HomingThroughTheEngineEndsHomedAndLetsAnAbsoluteIndexStart)
{
    MotionEngineCommander commander(base, &rig.clock);
    commander.Execute();
    HomeCommander home(base, &rig.clock);
    home.SetMotionEngineCommander(&commander);
    // Not homed yet: the drive does not know where it is, so an absolute
    // index may not start.
    EXPECT_FALSE(home.IsHomed());
    EXPECT_FALSE(commander.CanMoveForward());

    // Homing with the engine on runs a Home step as the dynamic move: method
    // 35 makes the present position the home position.
    constexpr LONG kHome = 2500;
    Write(kHomingMethod, 35);
    Write(kHomePosition, kHome);
    const LONG before = Read(kPositionMeasured);
    ASSERT_GT(std::abs(before - kHome), 1000);
    ASSERT_TRUE(home.Home());
    EXPECT_TRUE(home.IsMotionEngineHoming());
    AwaitDone();
    EXPECT_TRUE(home.IsHomed());
    EXPECT_TRUE(commander.CanMoveForward());
    EXPECT_NEAR(Read(kPositionMeasured), kHome, 5);

    // An absolute index then runs to its target, in the homed positions.
    AbsoluteIndex index(0);
    Dynamics(index);
    index.SetPosition(30000 * scale);
    ASSERT_TRUE(commander.StoreIndexMove(index));
    ASSERT_TRUE(commander.StartIndexMotion());
    AwaitDone();
    EXPECT_NEAR(Read(kPositionMeasured), 30000, kInPositionWindow);
    EXPECT_TRUE(AtCommand());
}

TEST_F(EngineMotionEndToEnd, AHaltBringsTheMotionToRestShortOfItsTarget)
{
    MotionEngineCommander commander(base, &rig.clock);
    commander.Execute();
    RelativeIndex far(0);
    Dynamics(far);
    far.SetDistance(400000 * scale);  // ten seconds at its speed
    ASSERT_TRUE(commander.StoreIndexMove(far));
    ASSERT_TRUE(commander.StartIndexMotion());
    for (int i = 0; i < 20; ++i)
        Read(kPositionMeasured);
    ASSERT_TRUE(commander.Halt());
    AwaitDone();
    const LONG stopped = Read(kPositionMeasured);
    EXPECT_GT(stopped, 0);
    EXPECT_LT(stopped, 100000);
    // At rest where the deceleration brought it, and in position there.
    for (int i = 0; i < 20; ++i)
        Read(kPositionMeasured);
    EXPECT_NEAR(Read(kPositionMeasured), stopped, kInPositionWindow);
    EXPECT_TRUE(AtCommand());
}

TEST_F(EngineMotionEndToEnd, AStoredIndexAndASequenceMoveTheMotorToTheirTargets)
{
    // The program image first: it reads the drive's (empty) program into the cache.
    ProgramImage* image = kv_drive::GetProgramImage(base);
    ASSERT_NE(image, nullptr);
    MotionCache& cache = *GetMotionCache(base);
    // Index 3: to -4000 counts.
    auto absolute = std::make_unique<AbsoluteIndex>(3);
    Dynamics(*absolute);
    absolute->SetPosition(-4000 * scale);
    auto indexStep = std::make_unique<MoveStep>();
    indexStep->SetMove(std::move(absolute));
    cache.GetSequence(0, 3)->AppendStep(std::move(indexStep));
    // Sequence 0: 3000 counts on, a home step, 2000 more after a dwell,
    // the end; a move behind the end is never run.
    Sequence* sequence = cache.GetSequence(1, 0);
    for (const double distance : {3000.0, 2000.0}) {
        auto relative = std::make_unique<RelativeIndex>(20);
        Dynamics(*relative);
        relative->SetDistance(distance * scale);
        relative->SetDwell(0.01);
        auto step = std::make_unique<MoveStep>();
        step->SetMove(std::move(relative));
        sequence->AppendStep(std::move(step));
        if (distance == 3000.0)
            AddAction(sequence, std::make_unique<Home>());
    }
    AddAction(sequence, std::make_unique<SeqEnd>());
    auto never = std::make_unique<RelativeIndex>(21);
    Dynamics(*never);
    never->SetDistance(50000 * scale);
    auto neverStep = std::make_unique<MoveStep>();
    neverStep->SetMove(std::move(never));
    sequence->AppendStep(std::move(neverStep));
    ASSERT_TRUE(image->WriteToDrive());

    MotionEngineCommander commander(base, &rig.clock);
    commander.Execute();
    ASSERT_TRUE(commander.ExecuteFirstProgram(3));
    AwaitDone();
    EXPECT_NEAR(Read(kPositionMeasured), -4000, kInPositionWindow);
    EXPECT_TRUE(AtCommand());

    ASSERT_TRUE(commander.ExecuteSecondProgram(0));
    AwaitDone();
    EXPECT_NEAR(Read(kPositionMeasured), 1000, kInPositionWindow);
    EXPECT_TRUE(AtCommand());
}

TEST_F(EngineMotionEndToEnd, ASequencesWaitHoldsTheMotorItsTimeAndTheEngineReportsTheStepItRuns)
{
    ProgramImage* image = kv_drive::GetProgramImage(base);
    ASSERT_NE(image, nullptr);
    // Sequence 2: a label, 10000 counts on, a wait of 1000 ms, 10000 back,
    // and a jump back to the label.
    Sequence* sequence = GetMotionCache(base)->GetSequence(1, 2);
    AddAction(sequence, std::make_unique<StepLabel>())->SetLabelName("Again");
    Step* label = LastStep(sequence);
    for (const double distance : {10000.0, -10000.0}) {
        auto relative = std::make_unique<RelativeIndex>(20);
        Dynamics(*relative);
        relative->SetDistance(distance * scale);
        auto step = std::make_unique<MoveStep>();
        step->SetMove(std::move(relative));
        sequence->AppendStep(std::move(step));
        if (distance > 0.0)
            AddAction(sequence, std::make_unique<WaitTime>())->SetTimeout(1.0);
    }
    AddAction(sequence, std::make_unique<StepJump>())->SetTarget(label);
    ASSERT_TRUE(image->WriteToDrive());

    MotionEngineCommander commander(base, &rig.clock);
    commander.Execute();
    const LONG start = Read(kPositionMeasured);
    drivesim::MovingMotor& motor = *rig.Drive().Motor();
    ASSERT_TRUE(commander.ExecuteSecondProgram(2));
    // The first move ends; the motor then stays there until the wait is over.
    double arrived = -1.0;
    double left = -1.0;
    LONG waitingAt = 0;
    for (int polls = 0; polls < 3000 && left < 0.0; ++polls) {
        const LONG at = Read(kPositionMeasured);
        const double now = motor.DriveSeconds();
        if (arrived < 0.0 && at > start + 10000 - 20)
            arrived = now;
        if (arrived >= 0.0 && at < start + 10000 - 20)
            left = now;
        else if (arrived >= 0.0 && now - arrived > 0.5 && waitingAt == 0)
            waitingAt = Read(kEngineStep) | (Read(kEngineProgram) & 0xFF) << 16;
    }
    ASSERT_GE(arrived, 0.0);
    ASSERT_GE(left, 0.0);
    // Meanwhile the engine runs sequence 2 at its wait, the third step.
    EXPECT_EQ(waitingAt, 2 << 16 | 2 << 8 | 1);
    // The wait begins as the move's profile ends, a little before the motor
    // settles within 20 counts of it.
    EXPECT_NEAR(left - arrived, 1.0, 0.05);
    // The jump runs the sequence again.
    bool again = false;
    for (int polls = 0; polls < 3000 && !again; ++polls)
        again = Read(kPositionMeasured) > start + 10000 - 20;
    EXPECT_TRUE(again);
    ASSERT_TRUE(commander.Halt());
    AwaitDone();
}

}  // namespace engine_motion_test
}  // namespace
