#pragma once
// The drive's power state machine as CiA 402 defines it: the controlword
// (object 0x6040) moves it by the standard's transition table, the
// statusword (0x6041) shows its state. A fault puts it into "fault" (a
// test raises one); the fault-reset bit's rising edge leaves it.
//
// Every member function may be called from any thread.

#include <cstdint>
#include <functional>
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
    // Told of each change of state (by a controlword or SetState), on the
    // thread that made it, after the machine has let go of its lock: the
    // drive's power stage follows the machine this way. An empty observer
    // removes it.
    using StateObserver = std::function<void(State state)>;
    void SetStateObserver(StateObserver observer);
    // Whether "switch on and enable operation" in "switch on disabled"
    // powers the drive up at once (transitions 2, 3 and 4), as a firmware
    // that offers no statusword to follow the steps by does. Off: only the
    // standard's transition table.
    void SetEnablesAtOnce(bool atOnce);
    // The controlwords received, oldest first.
    std::vector<std::uint16_t> ControlWords() const;
    void ClearControlWords();

    // The statusword bits of a state (bits 0 to 3, 5 and 6).
    static std::uint16_t StatusOf(State state);

private:
    // One controlword; the caller holds lock_.
    void Take(std::uint16_t controlWord);

    mutable std::mutex lock_;
    State state_ = State::SwitchOnDisabled;
    std::uint16_t lastControlWord_ = 0;
    bool faultPersists_ = false;
    bool enablesAtOnce_ = false;
    std::vector<std::uint16_t> received_;
    StateObserver observer_;
};

}  // namespace drivesim
