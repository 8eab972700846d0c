// The simulated drive's command objects: the store and restore series of
// each firmware level in its non-volatile memory, and the CiA 402 power
// state machine.

#include <gtest/gtest.h>

#include <vector>

#include "server/guard/GuardValues.h"
#include "tools/drivesim/Cia402StateMachine.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/NonVolatileMemory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using drivesim::Cia402StateMachine;
using drivesim::NonVolatileMemory;
using State = Cia402StateMachine::State;

Bytes NewWord(int i)
{
    const std::uint16_t w = qvx::guard::kStoreRestoreSequence[i];
    return {static_cast<std::uint8_t>(w & 0xFF), static_cast<std::uint8_t>(w >> 8)};
}

Bytes OldWord(std::uint16_t countdown)
{
    const std::uint32_t g = qvx::guard::kStoreRestoreGuardWord;
    return {static_cast<std::uint8_t>(g),         static_cast<std::uint8_t>(g >> 8),
            static_cast<std::uint8_t>(g >> 16),   static_cast<std::uint8_t>(g >> 24),
            static_cast<std::uint8_t>(countdown), 0};
}

// A series is taken only whole and in order; a wrong word is counted and
// starts it again; the other level's form is a wrong word.
TEST(NonVolatileMemory, OnlyTheWholeSeriesOfTheLevelIsTaken)
{
    struct Case {
        const char* name;
        std::uint32_t level;
        std::vector<Bytes> writes;
        std::uint32_t accepted;
        std::uint32_t broken;
    };
    const std::vector<Case> cases = {
        {"new series", 3, {NewWord(0), NewWord(1), NewWord(2), NewWord(3)}, 1, 0},
        {"new series out of order", 54, {NewWord(0), NewWord(2), NewWord(1), NewWord(3)}, 0, 3},
        {"restarted by its first word",
         54,
         {NewWord(0), NewWord(1), NewWord(0), NewWord(1), NewWord(2), NewWord(3)},
         1,
         1},
        {"old form on new firmware", 54, {OldWord(4), OldWord(3), OldWord(2), OldWord(1)}, 0, 4},
        {"countdown", 1, {OldWord(4), OldWord(3), OldWord(2), OldWord(1)}, 1, 0},
        {"countdown skipping", 2, {OldWord(4), OldWord(2), OldWord(4), OldWord(3), OldWord(2), OldWord(1)}, 1, 1},
        {"new form on old firmware", 2, {NewWord(0), NewWord(1), NewWord(2), NewWord(3)}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drivesim::DriveSimulator drive;
        drive.SetBlockImage(0x41, {1, 2, 3, 4});
        NonVolatileMemory memory(drive, c.level);
        drive.SetBlockImage(0x41, {9, 9, 9, 9});
        for (const Bytes& write : c.writes)
            EXPECT_EQ(drive.WriteCommand(NonVolatileMemory::kStoreIndex, write), drivesim::kStatusSuccess);
        EXPECT_EQ(memory.StoresAccepted(), c.accepted);
        EXPECT_EQ(memory.BrokenSeries(), c.broken);
        EXPECT_EQ(memory.StoredImages().at(0x41), (c.accepted ? Bytes{9, 9, 9, 9} : Bytes{1, 2, 3, 4}));
        // The command object keeps no image of what it received.
        EXPECT_FALSE(drive.GetBlockImage(NonVolatileMemory::kStoreIndex).has_value());
    }
}

TEST(NonVolatileMemory, AStoreSignsTheImagesAndARestoreBringsThemBack)
{
    drivesim::DriveSimulator drive;
    drive.SetBlockImage(NonVolatileMemory::kSignatureIndex, Bytes(16, 0));
    drive.SetBlockImage(0x41, {1, 2});
    NonVolatileMemory memory(drive, 54);
    drive.SetBlockImage(0x41, {3, 4});
    for (int i = 0; i < 4; ++i)
        drive.WriteCommand(NonVolatileMemory::kStoreIndex, NewWord(i));
    const Bytes signature = drive.GetBlockImage(NonVolatileMemory::kSignatureIndex).value();
    for (int w = 0; w < 4; ++w) {
        const int value = signature[8 + 2 * w] | (signature[9 + 2 * w] << 8);
        EXPECT_NE(value, 1);
        EXPECT_NE(value, 0);
    }
    EXPECT_NE(Bytes(signature.begin(), signature.begin() + 8), Bytes(8, 0));
    EXPECT_EQ(memory.StoredImages().at(NonVolatileMemory::kSignatureIndex), signature);

    drive.SetBlockImage(0x41, {5, 6});
    for (int i = 0; i < 4; ++i)
        drive.WriteCommand(NonVolatileMemory::kRestoreIndex, NewWord(i));
    EXPECT_EQ(memory.RestoresAccepted(), 1u);
    EXPECT_EQ(drive.GetBlockImage(0x41), (Bytes{3, 4}));
}

// The transitions of the standard's table, from each state, by command.
TEST(Cia402StateMachine, ControlWordsMoveTheStateByTheTransitionTable)
{
    struct Case {
        State from;
        std::uint16_t controlWord;
        State to;
    };
    const std::vector<Case> cases = {
        {State::SwitchOnDisabled, 0x06, State::ReadyToSwitchOn},   // 2
        {State::ReadyToSwitchOn, 0x07, State::SwitchedOn},         // 3
        {State::ReadyToSwitchOn, 0x0F, State::OperationEnabled},   // 3 + 4
        {State::SwitchedOn, 0x0F, State::OperationEnabled},        // 4
        {State::OperationEnabled, 0x07, State::SwitchedOn},        // 5
        {State::SwitchedOn, 0x06, State::ReadyToSwitchOn},         // 6
        {State::ReadyToSwitchOn, 0x00, State::SwitchOnDisabled},   // 7
        {State::ReadyToSwitchOn, 0x02, State::SwitchOnDisabled},   // 7, quick stop
        {State::OperationEnabled, 0x0E, State::ReadyToSwitchOn},   // 8
        {State::OperationEnabled, 0x00, State::SwitchOnDisabled},  // 9
        {State::SwitchedOn, 0x00, State::SwitchOnDisabled},        // 10
        {State::OperationEnabled, 0x0B, State::QuickStopActive},   // 11
        {State::QuickStopActive, 0x00, State::SwitchOnDisabled},   // 12
        {State::Fault, 0x80, State::SwitchOnDisabled},             // 15
        {State::QuickStopActive, 0x0F, State::OperationEnabled},   // 16
        {State::SwitchOnDisabled, 0x0F, State::SwitchOnDisabled},  // no transition
        {State::SwitchOnDisabled, 0x07, State::SwitchOnDisabled},
        {State::NotReadyToSwitchOn, 0x06, State::NotReadyToSwitchOn},
        {State::Fault, 0x06, State::Fault},
        {State::OperationEnabled, 0x8F, State::OperationEnabled},  // a fault reset outside a fault
    };
    for (const Case& c : cases) {
        Cia402StateMachine machine;
        machine.SetState(c.from);
        machine.Control(c.controlWord);
        EXPECT_EQ(machine.GetState(), c.to) << int(c.from) << " " << c.controlWord;
        EXPECT_EQ(machine.StatusWord(), Cia402StateMachine::StatusOf(c.to));
    }
    // Only the fault reset's rising edge leaves a fault.
    Cia402StateMachine machine;
    machine.Control(0x80);
    machine.SetState(State::Fault);
    machine.Control(0x80);
    EXPECT_EQ(machine.GetState(), State::Fault);
    machine.Control(0x00);
    machine.Control(0x80);
    EXPECT_EQ(machine.GetState(), State::SwitchOnDisabled);
}

// A firmware that enables at once powers up on the one enable command from
// "switch on disabled", tells each change of state once, and keeps the rest
// of the table.
TEST(Cia402StateMachine, AMachineThatEnablesAtOncePowersUpOnOneControlWord)
{
    Cia402StateMachine machine;
    std::vector<State> told;
    machine.SetStateObserver([&](State state) { told.push_back(state); });
    machine.SetEnablesAtOnce(true);
    machine.Control(0x0F);
    EXPECT_EQ(machine.GetState(), State::OperationEnabled);
    machine.Control(0x0F);  // no change, nothing told
    machine.Control(0x00);
    EXPECT_EQ(machine.GetState(), State::SwitchOnDisabled);
    machine.Control(0x07);  // switch on without a shutdown first: no transition
    EXPECT_EQ(machine.GetState(), State::SwitchOnDisabled);
    machine.SetState(State::Fault);
    machine.Control(0x0F);
    EXPECT_EQ(machine.GetState(), State::Fault);
    EXPECT_EQ(told, (std::vector<State>{State::OperationEnabled, State::SwitchOnDisabled, State::Fault}));
}

}  // namespace
