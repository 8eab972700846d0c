/*
 * Moves a drive through its power states as controlwords arrive and tells an observer of each
 * change. Control records the word, decodes it into a command and applies the branch that Take has
 * for that command in the present state; SetState goes round the table but reports a change in the
 * same way. One lock guards the state, the last controlword, the two switches and the record of
 * words. The observer is copied under that lock and called after its release, so it may ask the
 * machine for its state.
 */
#include "tools/drivesim/Cia402StateMachine.h"

namespace drivesim {

namespace {
namespace cia402_state_machine {

// Controlword bits.
constexpr std::uint16_t kSwitchOn = 1u << 0;
constexpr std::uint16_t kEnableVoltage = 1u << 1;
constexpr std::uint16_t kQuickStop = 1u << 2;  // 0 commands a quick stop
constexpr std::uint16_t kEnableOperation = 1u << 3;
constexpr std::uint16_t kFaultReset = 1u << 7;

// The device control commands, told by bits 7, 3, 2, 1 and 0.
enum class Command { None, Shutdown, SwitchOn, SwitchOnAndEnable, DisableVoltage, QuickStop, DisableOperation };

Command CommandOf(std::uint16_t word)
{
    // The order of the tests ranks the commands: a clear enable-voltage bit decides whatever the
    // other bits say, then a clear quick-stop bit. 0x0006 is thus Shutdown, 0x0007 SwitchOn,
    // 0x000F SwitchOnAndEnable, 0x0002 QuickStop and 0x0000 DisableVoltage. Bit 7 is not looked
    // at, since Take deals with it beforehand.
    if ((word & kEnableVoltage) == 0)
        return Command::DisableVoltage;  // 0 x x 0 x
    if ((word & kQuickStop) == 0)
        return Command::QuickStop;  // 0 x 0 1 x
    if ((word & kSwitchOn) == 0)
        return Command::Shutdown;  // 0 x 1 1 0
    // 0 0 1 1 1 switches on (from "switched on" or "operation enabled" it
    // disables operation); 0 1 1 1 1 switches on and enables operation.
    return (word & kEnableOperation) != 0 ? Command::SwitchOnAndEnable : Command::SwitchOn;
}

}  // namespace cia402_state_machine
}  // namespace

std::uint16_t Cia402StateMachine::StatusOf(State state)
{
    // Bits: 0 ready to switch on, 1 switched on, 2 operation enabled,
    // 3 fault, 5 quick stop (1: not active), 6 switch on disabled.
    switch (state) {
    case State::NotReadyToSwitchOn:
        return 0x0000;
    case State::SwitchOnDisabled:
        return 0x0040;
    case State::ReadyToSwitchOn:
        return 0x0021;
    case State::SwitchedOn:
        return 0x0023;
    case State::OperationEnabled:
        return 0x0027;
    // Differs from operation enabled (0x0027) by bit 5 alone, which reads 0 while the quick stop
    // is active.
    case State::QuickStopActive:
        return 0x0007;
    case State::FaultReactionActive:
        return 0x000F;
    case State::Fault:
        return 0x0008;
    }
    return 0;
}

void Cia402StateMachine::Control(std::uint16_t word)
{
    State before = State::NotReadyToSwitchOn;
    State now = before;
    StateObserver observer;
    {
        std::lock_guard guard(lock_);
        before = state_;
        Take(word);
        now = state_;
        observer = observer_;
    }
    // A word that leaves the state as it was tells nobody, such as a second 0x000F in operation
    // enabled.
    if (observer && now != before)
        observer(now);
}

void Cia402StateMachine::Take(std::uint16_t word)
{
    // Recorded before it is judged, so words that change nothing are listed too.
    received_.push_back(word);
    // The reset acts on a 0 to 1 change of bit 7: 0x0080 after 0x0000 is an edge, a second 0x0080
    // is not, so a master has to send the bit clear before it can reset again.
    const bool resetEdge =
        (word & cia402_state_machine::kFaultReset) != 0 && (lastControlWord_ & cia402_state_machine::kFaultReset) == 0;
    // Kept in every state and ahead of the early returns. A reset bit that was already up when the
    // fault came is then no edge and does not clear it.
    lastControlWord_ = word;

    if (state_ == State::Fault) {
        // Transition 15: only the fault reset's rising edge leaves a fault.
        if (resetEdge && !faultPersists_)
            state_ = State::SwitchOnDisabled;
        return;
    }
    // While the fault-reset bit is set no other command is taken.
    if ((word & cia402_state_machine::kFaultReset) != 0)
        return;

    const cia402_state_machine::Command command = cia402_state_machine::CommandOf(word);
    // A command without a branch in the present state is ignored: 0x0007 in switch on disabled
    // leaves the machine where it is until a 0x0006 has come first.
    switch (state_) {
    case State::NotReadyToSwitchOn:
    case State::FaultReactionActive:
    case State::Fault:
        break;  // they leave by themselves or by a fault reset only
    case State::SwitchOnDisabled:
        if (command == cia402_state_machine::Command::Shutdown)
            state_ = State::ReadyToSwitchOn;  // 2
        else if (command == cia402_state_machine::Command::SwitchOnAndEnable && enablesAtOnce_)
            state_ = State::OperationEnabled;  // 2 + 3 + 4
        break;
    case State::ReadyToSwitchOn:
        if (command == cia402_state_machine::Command::SwitchOn)
            state_ = State::SwitchedOn;  // 3
        else if (command == cia402_state_machine::Command::SwitchOnAndEnable)
            state_ = State::OperationEnabled;  // 3 + 4
        else if (command == cia402_state_machine::Command::DisableVoltage ||
                 command == cia402_state_machine::Command::QuickStop)
            state_ = State::SwitchOnDisabled;  // 7
        break;
    case State::SwitchedOn:
        if (command == cia402_state_machine::Command::SwitchOnAndEnable)
            state_ = State::OperationEnabled;  // 4
        else if (command == cia402_state_machine::Command::Shutdown)
            state_ = State::ReadyToSwitchOn;  // 6
        else if (command == cia402_state_machine::Command::DisableVoltage ||
                 command == cia402_state_machine::Command::QuickStop)
            state_ = State::SwitchOnDisabled;  // 10
        break;
    case State::OperationEnabled:
        if (command == cia402_state_machine::Command::SwitchOn)
            state_ = State::SwitchedOn;  // 5 (disable operation)
        else if (command == cia402_state_machine::Command::Shutdown)
            state_ = State::ReadyToSwitchOn;  // 8
        else if (command == cia402_state_machine::Command::DisableVoltage)
            state_ = State::SwitchOnDisabled;  // 9
        else if (command == cia402_state_machine::Command::QuickStop)
            state_ = State::QuickStopActive;  // 11
        break;
    // A shutdown or a plain switch-on is ignored here, so a controlword ends the stop either by
    // disabling the voltage or by enabling operation again with bits 0 to 3 set.
    case State::QuickStopActive:
        if (command == cia402_state_machine::Command::DisableVoltage)
            state_ = State::SwitchOnDisabled;  // 12
        else if (command == cia402_state_machine::Command::SwitchOnAndEnable)
            state_ = State::OperationEnabled;  // 16
        break;
    }
}

void Cia402StateMachine::SetEnablesAtOnce(bool atOnce)
{
    std::lock_guard guard(lock_);
    enablesAtOnce_ = atOnce;
}

void Cia402StateMachine::SetFaultPersists(bool persists)
{
    std::lock_guard guard(lock_);
    faultPersists_ = persists;
}

std::uint16_t Cia402StateMachine::StatusWord() const
{
    std::lock_guard guard(lock_);
    return StatusOf(state_);
}

Cia402StateMachine::State Cia402StateMachine::GetState() const
{
    std::lock_guard guard(lock_);
    return state_;
}

void Cia402StateMachine::SetState(State state)
{
    State before = state;
    StateObserver observer;
    {
        std::lock_guard guard(lock_);
        before = state_;
        state_ = state;
        observer = observer_;
    }
    if (observer && state != before)
        observer(state);
}

void Cia402StateMachine::SetStateObserver(StateObserver observer)
{
    std::lock_guard guard(lock_);
    observer_ = std::move(observer);
}

std::vector<std::uint16_t> Cia402StateMachine::ControlWords() const
{
    std::lock_guard guard(lock_);
    return received_;
}

void Cia402StateMachine::ClearControlWords()
{
    std::lock_guard guard(lock_);
    received_.clear();
}

}  // namespace drivesim
