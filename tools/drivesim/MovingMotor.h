#pragma once
// The drive's motor, turning live behind the drive's own settings: the
// waveform generator (serial index 0xC0) forces the electrical angle, the
// fourth commanded input (serial index 0x45) is the current that holds the
// rotor at that angle, and the oscilloscope records what the drive senses.
//
// How the drive behaves where its documentation leaves it open:
//
// - The rotor follows the forced angle only while the active mode status
//   (0xD3) shows command source 15 (the auto-commutation configuration),
//   the bridge is on (bit 0 of Drive_Control clear, as DriveProcedures
//   shows it) and the fourth commanded input is not 0. Otherwise it is free
//   and stays where it is. A drive without the active mode status (below
//   feature level 48) has no command source to show: there the bridge and
//   the current alone decide.
// - The forced angle is the generator's output taken as a fraction of an
//   electrical cycle (an idle generator: its offset). Each generator update
//   moves it; the output wrapping from the top of the cycle to its bottom
//   (or back) continues the angle, so the rotor turns on.
// - The generator block: a 16-bit signal type, then 32-bit period, duty
//   count, amplitude (2^-18 a count), offset (signed, 2^-16) and the two
//   slopes (2^-30). A write takes effect at once and continues from the
//   present waveform value.
// - Drive time: the drive advances a fixed time at every request it takes
//   that touches a block image or the trace (`secondsPerAccess`), so that
//   no test waits on wall-clock motion. The generator runs 500 updates a
//   second per kHz of the switching frequency.
// - The oscilloscope: an arming of the set-up block for trace mode 2 makes
//   the motor record, every Skip_Count + 1 switching periods (two to a
//   generator update, as the program's time bases take it), one raw word for each
//   channel selector (15: the forced angle as a 16-bit fraction; 40: the
//   hall state; 47 and 48: the encoder count's low and high word; 43 and
//   44: the synchronisation capture's). Words not yet read are kept up to
//   Buffer_Size; the words of a sample that does not fit are lost and
//   counted.
// - The feedback sensor values (0x0E): a read answers, as the fourth value,
//   the encoder count scaled by 2^n / 64 (its low 32 bits), n being the
//   interpolation exponent of the motor feedback block (0x32). The count
//   starts where the motor's configuration puts it (MotorModel's
//   countAtZero), so a test can place a counter wrap.
//
// - Outside the auto-commutation configuration the motor turns under the
//   drive's own loops (ServoModel.h) with the gains the drive holds now
//   (current loop 0x34, velocity loop 0x36, position loop 0x38, read at
//   every access): the bridge on, the loop the mode selection request
//   (0xD1: bits 1 to 3 of its first word 1 current, 2 velocity, 3 and 4
//   position) names, commanded by the waveform generator when it is the
//   request's command source (1): its output a fraction of twice the peak
//   current, counts a loop sample, or counts. The quick stop (bit 6 of
//   Drive_Control) and commanded dynamic braking (bit 1) stop the rotor;
//   the bridge off lets it coast. A read of
//   the feedback sensor values shows the rotor's position as their first.
// - A request with command source 0 takes the source of the configuration
//   its bit 0 selects, and a request with loops 0 that configuration's loops
//   (the control-loop configuration 0xD0: the configuration word, code 0x47
//   or 0x48, with the loops at bits 1 to 3 and the source modifier at bits 8
//   to 12; the command input, code 0x4D or 0x4E). A command input of 20 to
//   23 is analog input 0 to 3: its voltage (0x1A, a 16-bit count of 20/2^14
//   V), the configuration's offset (0x44: per configuration and input a
//   16-bit offset in the same counts, then a 32-bit scale factor) and scale
//   make the command as (reading + offset) times the scale: 18 fraction
//   bits of twice the peak current, or of counts a loop sample, for full
//   scale (2^14 counts); 2 fraction bits of counts in position. Where the
//   source modifier includes the dead band (2, 4, 6, 8), the configuration's
//   dead band width (0x3D: per configuration a 16-bit type, the 32-bit width,
//   a 32-bit slope; the width alone counts here, in the command's unit with
//   16 fraction bits, whole counts in position) takes the reading's part
//   of the command towards 0 by the width.
// - While the drive jogs (mode status 2 in 0xD3) the velocity loop runs the
//   jog speed the selection (bits 5 and 6 of Drive_Control_1) names, in the
//   direction its bits 3 (plus) and 4 (minus) ask, ramped at the jog
//   acceleration (the jog block 0x3E: counts a loop sample, and a sample
//   squared, 16 fraction bits); while it homes (mode status 1) it searches
//   runs the drive's homing method (HomingSearch.h) under the position
//   loop: the homing block's speeds (a speed of 0: `homingSpeed`, and a
//   tenth of it for the slow one) and acceleration, the board's switches
//   and the encoder's index (once a revolution, where the board's count is
//   0, when the drive's synchronization mode says the encoder has one); at
//   the method's reference the position becomes the home position. Either
//   over, the loops take their own command again from where the rotor is
//   (a position loop holds it there, a velocity loop without a command
//   stops it).
// - The motion engine's commands (0xC9: the code, then its argument) move
//   the rotor through the position loop (EngineMotion.h): the dynamic move
//   (4) runs the dynamic program block (0xCA), a load (6) names the area of
//   the program image and a run (1) runs the sequence its argument names
//   from the image `SetProgramSource` gives (area 0: the stored index of
//   that number); a halt (2) or stop (3) brings the motion to rest. The
//   single step (7) moves nothing. The bridge going off, a quick stop, a
//   jog or a homing search ends the run where the motion stands. A Home
//   step runs the homing method as the homing mode does. The steps read
//   the digital inputs (0x23) and outputs (0x24) and the present events,
//   and set the outputs and the gain set (EngineMotion.h).
// - The status the loops give shows in the present status (0x02; events
//   16j + b at bit b of word {3, 4, 5, 2, 1, 0}[j]) and latches in the
//   history (0x03) as it rises: "Zero Velocity" (16) within the zero-speed
//   window and "At Command" (17) in the velocity loop within the at-speed
//   window of its command (the velocity limits block 0x37, second and third
//   fields), in the position loop with no motion under way and within the
//   in-position window (the position limits block 0x39, sixth field);
//   "Position Following Error" (23) and "Motor Over Speed" (55) while
//   tripped. In the auto-commutation configuration none of them shows.
// - A read of the position values (0x12) shows the rotor's position, the
//   motion's target, the position command and the following error.
//
// Every member function may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "tools/drivesim/MotorModel.h"
#include "tools/drivesim/ServoModel.h"
#include "tools/drivesim/WaveformGenerator.h"

namespace drivesim {

class DriveSimulator;
class ScopeTraceRecorder;

class MovingMotor {
public:
    static constexpr std::uint16_t kGeneratorIndex = 0xC0;
    static constexpr std::uint16_t kCommandedInputIndex = 0x45;
    static constexpr std::uint32_t kAutoCommutationSource = 15;

    struct Options {
        MotorModel::Config motor;
        // The rotor's electrical angle before anything moves it (degrees).
        double restDegrees = 0.0;
        double secondsPerAccess = 0.05;
        // Drive time follows the wall clock instead (the drivesim program):
        // each access runs the time since the last one, at most a quarter
        // of a second.
        bool realTime = false;
        double switchingKilohertz = 20.0;
        // The rotor under the drive's loops; its switching frequency is
        // `switchingKilohertz`.
        ServoModel::Plant plant;
        ServoModel::Limits limits;
        // Digital inputs (their bits in the input states, 0x23) wired to
        // switches along the rotor's travel: a limit switch on beyond its
        // place (and inhibiting the current that drives further), the home
        // switch on within half its width of its place. 0: not wired.
        struct Switches {
            std::uint16_t positiveLimit = 0;
            std::uint16_t negativeLimit = 0;
            std::uint16_t home = 0;
            double positiveCounts = 160000.0;
            double negativeCounts = -160000.0;
            double homeCounts = 4000.0;
            double homeWidth = 800.0;
        };
        Switches switches;
        // The homing search's speed towards the home switch (counts a second).
        double homingSpeed = 16000.0;
        // The firmware's feature level: where its control-loop configuration
        // holds the configurations' words and command inputs.
        std::uint32_t featureLevel = 54;
    };

    // What the drive took, with the drive time it arrived at and the
    // rotor's angle then.
    struct Write {
        enum class Kind { CommandedInput, Generator, ScopeSetUp, Bridge };
        Kind kind = Kind::CommandedInput;
        double driveSeconds = 0.0;
        double rotorDegrees = 0.0;
        // The commanded input's raw value; the bridge 1 on, 0 off.
        std::int32_t value = 0;
        WaveformGenerator::Settings generator;  // Kind::Generator
    };
    struct RotorPoint {
        double driveSeconds = 0.0;
        double rotorDegrees = 0.0;
    };

    // Moments a test can hold the drive at: drive time stands still there
    // (the drive goes on answering) until the test releases it.
    enum class Event {
        FirstRampWrite,  // the first generator write with an amplitude
        TraceRead,       // the n-th read of the trace block (from 1)
        Reversal,        // a generator write that turns the ramp back
        CommandedInput,  // the n-th write of the commanded inputs (from 1)
    };

    // Hooks into `drive` beside its procedures and becomes the live source
    // of `scope` (when given); both must outlive this.
    MovingMotor(DriveSimulator& drive, ScopeTraceRecorder* scope, Options options);
    ~MovingMotor();
    MovingMotor(const MovingMotor&) = delete;
    MovingMotor& operator=(const MovingMotor&) = delete;

    double DriveSeconds() const;
    double RotorDegrees() const;
    bool Holding() const;
    std::vector<Write> Writes() const;
    std::vector<RotorPoint> RotorPath() const;
    // Samples recorded since the last arming, and words lost beyond Buffer_Size.
    std::size_t SamplesRecorded() const;
    std::size_t WordsLost() const;

    // The motor under the drive's loops as it is now (a copy).
    ServoModel Servo() const;
    // The gains `drive` holds now, as the loops take them.
    static ServoModel::Gains GainsOf(const DriveSimulator& drive);

    // The voltage of analog input `input` (0 to 3) as the drive reads it
    // (its analog input readings, 0x1A), clamped to the reading's range;
    // false when the drive has no such input.
    static bool SetAnalogInput(DriveSimulator& drive, std::size_t input, double volts);

    // A motor whose rotor stays where it is from now on.
    void SetStalled(bool stalled);

    // Where the motion engine finds its program image (the motion-engine
    // storage); called with the drive's lock held, so it must not call the
    // drive. None: a run moves nothing.
    void SetProgramSource(std::function<std::vector<std::uint8_t>()> source);
    // A motion the engine commands is under way (or its dwell).
    bool EngineRunning() const;
    // The sequence and step the engine's program runs (none: no program).
    std::optional<std::pair<int, int>> EngineStep() const;
    // The homing method's search (or its stop) is under way.
    bool HomingUnderWay() const;
    // Homings that ended at their reference.
    std::uint64_t HomingsCompleted() const;

    // What a CANopen master commands through the CiA 402 objects
    // (Cia402Drive.h) while the drive's command source is its internal
    // commanded input (2, the source of the profile modes): in the velocity
    // loop the velocity `countsPerSecond`, reached at `ramp` (counts a second
    // squared; 0: at once); in the position loop a move to `target` (or by
    // it), run as the motion engine runs its moves. A move is refused (false)
    // while the bridge is off or another source or loop is selected.
    void SetProfileVelocity(double countsPerSecond, double ramp);
    bool StartProfileMove(double target, bool relative, double velocity, double acceleration, double deceleration);

    // Holds the drive at the `nth` occurrence of `event` from now on.
    void HoldAt(Event event, std::size_t nth = 1);
    // Waits (real time) until the drive is held; false after `timeout`.
    bool WaitHeld(std::chrono::milliseconds timeout) const;
    void Release();

private:
    struct State;
    class Source;
    DriveSimulator& drive_;
    ScopeTraceRecorder* scope_;
    std::shared_ptr<State> s_;
    int hookId_ = 0;
};

}  // namespace drivesim
