#pragma once
// The drive's power state machine as CiA 402 defines it: the controlword
// (object 0x6040) moves it by the standard's transition table, the
// statusword (0x6041) shows its state. A fault puts it into "fault" (a
// test raises one); the fault-reset bit's rising edge leaves it.
//
// Every member function may be called from any thread.

#include <cstdint>
#include <mutex>
#include <vector>

namespace drivesim {

class Cia402StateMachine {
public:
    enum class State {
        NotReadyToSwitchOn,
        SwitchOnDisabled,
        ReadyToSwitchOn,
        SwitchedOn,
        OperationEnabled,
        QuickStopActive,
        FaultReactionActive,
        Fault,
    };

    // After its self-test the drive waits in "switch on disabled".
    Cia402StateMachine() = default;

    // One controlword as the drive receives it.
    void Control(std::uint16_t controlWord);
    std::uint16_t StatusWord() const;
    State GetState() const;
    // Puts the machine into a state (a fault that occurred, a drive that has
    // not finished its self-test).
    void SetState(State state);
    // A fault that a fault reset does not clear (the cause is still there):
    // while set, the machine stays in "fault" through every reset.
    void SetFaultPersists(bool persists);
    // The controlwords received, oldest first.
    std::vector<std::uint16_t> ControlWords() const;
    void ClearControlWords();

    // The statusword bits of a state (bits 0 to 3, 5 and 6).
    static std::uint16_t StatusOf(State state);

private:
    mutable std::mutex lock_;
    State state_ = State::SwitchOnDisabled;
    std::uint16_t lastControlWord_ = 0;
    bool faultPersists_ = false;
    std::vector<std::uint16_t> received_;
};

}  // namespace drivesim
