#pragma once
// The drive behind its CiA 402 objects: what a CANopen master writes to the
// node's controlword, modes of operation and targets, the drive does through
// its own blocks, so that its motor, loops, procedures and engine run alike
// whichever link serves the parameters; and what the node answers of the
// motion (position and velocity actual values, the statusword's target
// reached) is the drive's own reading.
//
// How the drive takes the objects, where its documentation leaves it open:
//
// - The power stage: a state whose statusword shows "operation enabled"
//   clears the bridge inhibit and dynamic braking (bits 0 and 1 of
//   Drive_Control), any other state sets the inhibit; "quick stop active"
//   sets the quick stop (bit 6), every other state clears it. The drive's
//   own control word and the machine so hold one bridge: the command that
//   came last holds.
// - A mode of operation the drive has runs as its own active mode: its
//   active-mode word and command source control (the mode table below) go
//   to the mode selection request (0xD1), as a serial user's active mode
//   does. The profile modes (1 profile position, 3 profile velocity, 4
//   profile torque and the drive's own modes of the same loops) take their
//   command from the internal commanded input (source 2): the target
//   velocity (0x60FF) in the velocity loop, a move to the target position
//   (0x607A) on each new set-point (controlword bit 4 rising; bit 6 a
//   relative move) in the position loop. The jog modes (-116, -52 for
//   configuration 1) run the drive's jog module while controlword bit 5
//   (plus) or bit 6 (minus) asks (Drive_Control_1 bits 3 and 4); the homing
//   modes (6, -58) start a homing with controlword bit 4 (Drive_Control bit
//   5); the motion engine mode (-20) turns the engine on (Drive_Control bit
//   4) until another mode is chosen. Mode 0 and the modes the drive lacks
//   change nothing.
// - Units: positions in counts; velocities (0x60FF, 0x606C, the profile
//   velocity 0x6081) in counts a loop sample with 16 fraction bits, as the
//   drive's velocity readings; accelerations (0x6083, 0x6084) in counts a
//   loop sample squared with 16 fraction bits, as its jog block.
// - 0x6064 is the measured position of the position values (0x12), 0x606C
//   the feedback velocity of the velocity readings (0x11), each read as a
//   serial read of that block is; the statusword's bit 10 (target reached)
//   is the drive's "At Command" event (17).
//
// Every member function may be called from any thread.

#include <cstdint>
#include <mutex>
#include <vector>

#include "tools/drivesim/Cia402StateMachine.h"

namespace drivesim {

class CanOpenNode;
class DriveSimulator;
class MovingMotor;

class Cia402Drive {
public:
    // The profile velocity and ramps the node holds at the start: 10 counts
    // a loop sample, 0.01 counts a loop sample squared (16 fraction bits).
    static constexpr std::uint32_t kDefaultProfileVelocity = 10u << 16;
    static constexpr std::uint32_t kDefaultProfileRamp = 655;

    // Follows `node` (the drive's CANopen node) on `drive`, turning `motor`
    // (none: no motor) as the objects ask; all three must outlive this.
    Cia402Drive(DriveSimulator& drive, CanOpenNode& node, MovingMotor* motor);
    ~Cia402Drive();
    Cia402Drive(const Cia402Drive&) = delete;
    Cia402Drive& operator=(const Cia402Drive&) = delete;

private:
    void OnState(Cia402StateMachine::State state);
    void OnWrite(std::uint16_t index, std::uint8_t subIndex, const std::vector<std::uint8_t>& value);
    void TakeMode(std::int8_t mode);
    void TakeControlWord(std::uint16_t word);
    void TakeProfileVelocity();
    // Sets the bits `set` and clears the bits `clear` of Drive_Control and
    // of Drive_Control_1 in the drive's image, and tells the drive of it.
    void ChangeControl(std::uint16_t set, std::uint16_t clear, std::uint16_t set1, std::uint16_t clear1);
    std::int32_t NodeLong(std::uint16_t index) const;
    // The first 32-bit field of a reading block as the drive reads it now.
    std::uint32_t Reading(std::uint16_t index, std::vector<std::uint8_t>* value) const;
    std::uint32_t ReadStatusWord(std::vector<std::uint8_t>* value) const;
    double LoopRate() const;

    DriveSimulator& drive_;
    CanOpenNode& node_;
    MovingMotor* motor_;
    mutable std::mutex lock_;  // guards the members below
    std::int8_t mode_ = 0;
    std::uint16_t controlWord_ = 0;
};

}  // namespace drivesim
