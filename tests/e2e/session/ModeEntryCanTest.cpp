// Mode entry, jogging, homing, the quick stop and the bridge state on a CAN
// link, against the CANopen node of a simulated drive: the modes of
// operation (0x6060) and the CiA 402 controlwords (0x6040) the node
// receives, and the power state its state machine ends in.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/session/BlockSession.h"
#include "tests/e2e/session/CanSessionRig.h"
#include "tools/drivesim/Cia402StateMachine.h"

namespace {

using namespace std::chrono_literals;
using sessionrig::CanSessionRig;
using State = drivesim::Cia402StateMachine::State;

constexpr std::uint32_t kModeOfOperationId = 0x470006;
// The SDO abort code CANopen defines for a general error.
constexpr std::uint32_t kAbortGeneral = 0x08000000;

// A drive with CANopen firmware (variant 1) of a feature level, whose
// CANopen settings block addresses the controlword and the modes of
// operation; from level 50 its active mode status is read over CAN too.
drivesim::DriveProfile CanOpenProfile(std::uint32_t level = 50)
{
    // The variant is the last character of the firmware text, so back() is overwritten; the text
    // must not be empty.
    drivesim::DriveProfile profile = sessionrig::ProfileOfLevel(level);
    profile.firmwareText.back() = '1';
    return profile;
}

// Gives each test a freshly connected rig, so saved modes and received controlwords do not carry
// over. A test sets the node's objects or state directly, issues a session command, waits with
// Idle and then looks at what the node holds or received.
class ModeEntryCan : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests may take the link as
    // connected.
    void SetUp() override { ASSERT_TRUE(rig_.Connect()); }

    // The node's modes of operation as a signed byte's bits.
    std::uint8_t NodeMode()
    {
        const auto value = rig_.Node().GetObject(0x6060, 0);
        // 0xEE stands for an absent or empty object; no test expects it, so the comparison fails
        // instead of reading past the data. Modes come back unsigned: -52 shows as 204 and -116 as
        // 140.
        return value && !value->empty() ? (*value)[0] : 0xEE;
    }
    void SetNodeMode(std::uint8_t mode) { rig_.Node().SetObject(0x6060, 0, {mode}); }
    // A command's messages may still be queued when it returns, so the node is checked after this
    // wait.
    bool Idle() { return rig_.Session().Manager().WaitForIdle(20s); }
    // Returns a copy in order of receipt, so a size taken before a command can be compared with
    // the list after it.
    std::vector<std::uint16_t> Words() { return rig_.Node().PowerStateMachine().ControlWords(); }
    // Waits until the state machine shows `state`.
    bool Reaches(State state)
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // The state is tested before the deadline, so one already reached returns at once without
        // a sleep.
        while (rig_.Node().PowerStateMachine().GetState() != state) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Level 36 is below 50, so these tests run without the active mode status on the link.
    CanSessionRig rig_{CanOpenProfile(36)};
};

// Mode 6 is homing itself in CiA 402, so writing the saved 6 back would keep the drive in homing.
// Entry saves 6 and leaves the node at 6; leaving puts it in mode 1, profile position, and clears
// the saved value.
TEST_F(ModeEntryCan, HomingEnteredFromMode6IsLeftInMode1)
{
    SetNodeMode(6);
    ASSERT_TRUE(rig_.Verified(false, kModeOfOperationId));
    EXPECT_EQ(rig_.Session().EnterMode(EnterHomingMode, Configuration0, 1), 1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(NodeMode(), 6);
    // Homing has a saved mode of its own, apart from the mode field that jogging fills.
    EXPECT_EQ(rig_.Session().GetSavedModes().homingMode, 6);
    EXPECT_EQ(rig_.Session().EnterMode(EnterHomingMode, Configuration0, 0), 1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(NodeMode(), 1);
    EXPECT_EQ(rig_.Session().GetSavedModes().homingMode, 0);
}

// Starting from 3, the first entry saves 3 and sets 204 for Configuration1. The second sets 140
// for Configuration0 but must not save 204, or leaving would return the drive to a jogging mode
// instead of 3.
TEST_F(ModeEntryCan, JoggingEnteredTwiceKeepsTheFirstSavedMode)
{
    SetNodeMode(3);
    EXPECT_EQ(rig_.Session().EnterMode(EnterJoggingMode, Configuration1, 1), 1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(NodeMode(), 204);
    EXPECT_EQ(rig_.Session().EnterMode(EnterJoggingMode, Configuration0, 1), 1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(NodeMode(), 140);
    EXPECT_EQ(rig_.Session().GetSavedModes().mode, 3);
    EXPECT_EQ(rig_.Session().EnterMode(EnterJoggingMode, Configuration0, 0), 1);
    // There is no wait for idle before this check: the write that restores the mode must have
    // reached the node when EnterMode returns.
    EXPECT_EQ(NodeMode(), 3);
    EXPECT_EQ(rig_.Session().GetSavedModes().mode, 0);
}

// The failing step of each mode on CAN: the result and the saved mode
// afterwards (a drive of its own for each case).
TEST(ModeEntryCanSteps, FailuresOfEachStep)
{
    // ReadAbort uses up queued faults, WriteAbort refuses writes of 0x6060 alone, and Disconnected
    // drops the link so that a request cannot even be queued.
    enum class Fail { None, ReadAbort, WriteAbort, Disconnected };
    struct Step {
        int32_t mode;
        int32_t enter;
    };
    // The result code names the failing step, and savedMode is the mode field afterwards, where 0
    // means nothing is saved.
    struct Case {
        const char* name;
        std::uint8_t nodeMode;
        std::vector<Step> before;  // each answers 1
        Fail fail;
        Step step;
        int32_t result;
        int32_t savedMode;
        std::uint32_t level = 50;
    };
    // The mode is saved between the read and the write: a motion engine entry refused at the read
    // ends with 0, one refused at the write with 3. A second jog entry skips the read because 3 is
    // already saved, so without a link it fails at the write with -15, not at the read with -13. A
    // refused jog leave keeps 3.
    const Case cases[] = {
        {"jog enter, read refused", 3, {}, Fail::ReadAbort, {EnterJoggingMode, 1}, -14, 0},
        {"jog leave, write refused", 3, {{EnterJoggingMode, 1}}, Fail::WriteAbort, {EnterJoggingMode, 0}, -16, 3},
        {"motion engine, read refused", 3, {}, Fail::ReadAbort, {EnterMotionEngineMode, 1}, -28, 0},
        {"motion engine, write refused", 3, {}, Fail::WriteAbort, {EnterMotionEngineMode, 1}, -31, 3},
        {"motion engine left", 3, {{EnterMotionEngineMode, 1}}, Fail::None, {EnterMotionEngineMode, 0}, 1, 0},
        {"jog enter, read not queued", 3, {}, Fail::Disconnected, {EnterJoggingMode, 1}, -13, 0},
        {"jog enter, write not queued", 3, {{EnterJoggingMode, 1}}, Fail::Disconnected, {EnterJoggingMode, 1}, -15, 3},
        {"motion engine, read not queued", 3, {}, Fail::Disconnected, {EnterMotionEngineMode, 1}, -27, 0},
        {"homing left without a saved mode", 3, {}, Fail::None, {EnterHomingMode, 0}, 1, 0},
        {"homing leave, active mode read refused", 3, {}, Fail::ReadAbort, {EnterHomingMode, 0}, -6, 0},
        {"homing leave, active mode write refused", 3, {}, Fail::WriteAbort, {EnterHomingMode, 0}, -7, 0},
        {"jog left without a saved mode", 3, {}, Fail::None, {EnterJoggingMode, 0}, 1, 0},
        {"jog leave, active mode read refused", 3, {}, Fail::ReadAbort, {EnterJoggingMode, 0}, -17, 0},
        {"jog leave, active mode write refused", 3, {}, Fail::WriteAbort, {EnterJoggingMode, 0}, -18, 0},
        {"motion engine left without a saved mode", 0, {}, Fail::None, {EnterMotionEngineMode, 0}, 1, 0},
        {"motion engine leave, active mode write refused", 0, {}, Fail::WriteAbort, {EnterMotionEngineMode, 0}, -30, 0},
        {"motion engine leave, no active mode on the link", 0, {}, Fail::None, {EnterMotionEngineMode, 0}, -29, 0, 36},
        {"PVT entered", 3, {}, Fail::None, {EnterPVTMode, 1}, 1, 0},
        {"PVT enter, cached mode unknown and the configuration read refused",
         0,
         {},
         Fail::ReadAbort,
         {EnterPVTMode, 1},
         -32,
         0},
        {"PVT leave, cached mode unknown and the configuration read refused",
         0,
         {},
         Fail::ReadAbort,
         {EnterPVTMode, 0},
         -36,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanSessionRig rig{CanOpenProfile(c.level)};
        ASSERT_TRUE(rig.Connect());
        rig.Node().SetObject(0x6060, 0, {c.nodeMode});
        for (const Step& s : c.before)
            ASSERT_EQ(rig.Session().EnterMode(s.mode, Configuration0, s.enter), 1);
        // Faults are set up once the queue is empty, so they hit the step under test and not a
        // message left from the steps before.
        ASSERT_TRUE(rig.Session().Manager().WaitForIdle(20s));
        switch (c.fail) {
        case Fail::None:
            break;
        case Fail::ReadAbort:
            // Every try of the read is refused.
            for (int i = 0; i < 3; ++i)
                rig.Node().QueueFault({drivesim::CanFaultKind::Abort, kAbortGeneral});
            break;
        // Reads still succeed, so the step gets past its read and fails at the write.
        case Fail::WriteAbort:
            rig.Node().AbortWrites(0x6060, kAbortGeneral);
            break;
        case Fail::Disconnected:
            rig.Session().Disconnect();
            break;
        }
        EXPECT_EQ(rig.Session().EnterMode(c.step.mode, Configuration0, c.step.enter), c.result);
        EXPECT_EQ(rig.Session().GetSavedModes().mode, c.savedMode);
        rig.Node().AbortWrites(0x6060, 0);
    }
}

// Plus jogs with bit 5, minus with bit 6, a stop with neither; the jog
// selection does not reach the controlword.
TEST_F(ModeEntryCan, JogDirectionsInTheControlword)
{
    struct Case {
        int32_t direction;
        std::uint16_t selection;
        std::uint16_t bits;
    };
    // Minus directly after plus shows that 0x20 is cleared as 0x40 is set. Selections 1 to 3 leave
    // the expected bits as they are.
    const Case cases[] = {
        {JogPlus, 0, 0x20}, {JogMinus, 0, 0x40}, {JogStop, 1, 0x00},
        {JogPlus, 3, 0x20}, {JogStop, 2, 0x00},  {JogMinus, 1, 0x40},
    };
    // Low byte first: the word is 0x000F. The command changes the word it reads from the node, so
    // the starting value decides which other bits must survive.
    rig_.Node().SetObject(0x6040, 0, {0x0F, 0x00});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " selection " << c.selection);
        const std::size_t before = Words().size();
        EXPECT_EQ(rig_.Session().ActivateJogging(c.direction, c.selection), 1);
        ASSERT_TRUE(Idle());
        const std::vector<std::uint16_t> words = Words();
        // One command sends exactly one word, a stop included.
        ASSERT_EQ(words.size(), before + 1);
        EXPECT_EQ(words.back() & 0x60, c.bits);
        EXPECT_EQ(words.back() & 0x0F, 0x0F);  // the other bits kept
    }
}

TEST_F(ModeEntryCan, HomingStartIsControlwordBit4)
{
    rig_.Node().SetObject(0x6040, 0, {0x0F, 0x00});
    ASSERT_TRUE(rig_.Verified(false, 0x470003));
    // The start comes first so that the stop has a set bit to clear: 0x0F | 0x10 is 0x1F, then
    // 0x0F again.
    for (const uint32_t active : {1u, 0u}) {
        rig_.Session().ActivateHomingMethod(active);
        ASSERT_TRUE(Idle());
        // back() on an empty vector is undefined, so the test ends here if nothing arrived.
        ASSERT_FALSE(Words().empty());
        EXPECT_EQ(Words().back(), active != 0 ? 0x1F : 0x0F);
    }
}

TEST_F(ModeEntryCan, QuickStopAndItsRelease)
{
    rig_.Node().PowerStateMachine().SetState(State::OperationEnabled);
    rig_.Node().SetObject(0x6040, 0, {0x1F, 0x00});
    rig_.Session().EnableQuickStop(1);
    ASSERT_TRUE(Idle());
    // The low four bits become 2, the CiA 402 quick stop command, and bit 4 is kept: 0x1F turns
    // into 0x12.
    EXPECT_EQ(Words().back(), 0x12);
    EXPECT_TRUE(Reaches(State::QuickStopActive));
    rig_.Session().EnableQuickStop(0);
    ASSERT_TRUE(Idle());
    // The release puts 0xF, enable operation, into the low four bits: 0x12 turns into 0x1F.
    EXPECT_EQ(Words().back(), 0x1F);
    EXPECT_TRUE(Reaches(State::OperationEnabled));
}

// The controlword read answered only after the look-up wait: a quick stop
// is sent all the same, a release is not.
TEST_F(ModeEntryCan, ALateControlwordReadStillStopsButDoesNotRelease)
{
    // One try of the read outlasts the late answer, so it ends in success.
    ASSERT_EQ(rig_.Session().Link().SetRxTimeOut(5000), INTERFACE_OK);
    rig_.Node().PowerStateMachine().SetState(State::OperationEnabled);
    rig_.Node().SetObject(0x6040, 0, {0x0F, 0x00});

    rig_.Node().QueueFault({drivesim::CanFaultKind::LateAnswer, 1500});
    rig_.Session().EnableQuickStop(1);
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Reaches(State::QuickStopActive));
    ASSERT_FALSE(Words().empty());
    // The object's upper bits are zero, so the word is 0x02 whether or not the late value is used.
    EXPECT_EQ(Words().back(), 0x02);

    // The count is compared because an unsent release leaves the last word as it was.
    const std::size_t sent = Words().size();
    rig_.Node().QueueFault({drivesim::CanFaultKind::LateAnswer, 1500});
    rig_.Session().EnableQuickStop(0);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Words().size(), sent);
    EXPECT_EQ(rig_.Node().PowerStateMachine().GetState(), State::QuickStopActive);
}

// The CiA 402 sequence of a bridge state from the state the statusword
// shows.
TEST_F(ModeEntryCan, BridgeStateSequences)
{
    // words is the full list expected, in order; faultPersists makes the simulated fault survive
    // the reset.
    struct Case {
        const char* name;
        State start;
        bool faultPersists;
        std::uint16_t power, positive, negative;
        std::vector<std::uint16_t> words;
        State end;
    };
    // The sequence joins the path 6, 7, 0xF at the start state. Plus only adds 0x1000 to the last
    // word, minus only 0x2000, both neither. With no direction the end is a quick stop, 2, which
    // from switched on needs 0xF first. Power 0 sends 0 whatever the directions. A fault gets 0
    // and then 0x80, since the reset acts on the rising edge of bit 7.
    const Case cases[] = {
        {"plus only from switch-on disabled",
         State::SwitchOnDisabled,
         false,
         1,
         1,
         0,
         {6, 7, 0x100F},
         State::OperationEnabled},
        {"minus only from switched on", State::SwitchedOn, false, 1, 0, 1, {0x200F}, State::OperationEnabled},
        {"both from ready to switch on", State::ReadyToSwitchOn, false, 1, 1, 1, {7, 0xF}, State::OperationEnabled},
        {"neither from operation enabled", State::OperationEnabled, false, 1, 0, 0, {2}, State::QuickStopActive},
        {"neither from switched on", State::SwitchedOn, false, 1, 0, 0, {0xF, 2}, State::QuickStopActive},
        {"neither in quick stop", State::QuickStopActive, false, 1, 0, 0, {}, State::QuickStopActive},
        {"power off", State::OperationEnabled, false, 0, 1, 1, {0}, State::SwitchOnDisabled},
        {"fault reset, then plus", State::Fault, false, 1, 1, 0, {0, 0x80, 6, 7, 0x100F}, State::OperationEnabled},
        {"a persisting fault stops it", State::Fault, true, 1, 1, 0, {0, 0x80}, State::Fault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drivesim::Cia402StateMachine& machine = rig_.Node().PowerStateMachine();
        machine.SetState(c.start);
        machine.SetFaultPersists(c.faultPersists);
        // The cases share one rig, so the list is emptied after the state is set and holds this
        // command's words alone.
        machine.ClearControlWords();
        rig_.Session().SetBridgeState(c.power, c.positive, c.negative);
        ASSERT_TRUE(Idle());
        EXPECT_EQ(Words(), c.words);
        EXPECT_TRUE(Reaches(c.end));
    }
}

}  // namespace
