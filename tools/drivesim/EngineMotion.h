#pragma once
// What the drive's motion engine makes of its stored moves: the dynamic
// step (the 28-word dynamic program block, 0xCA) and the sequences of the
// program image in the motion-engine storage, run as position commands
// for the position loop, a sample at a time.
//
// The program image: a 32-byte name, four words, the area table from
// byte 128 (per area a 32-bit offset and size, in words from the image's
// start). An area: its index, the sequence count N, then per sequence its
// offset (words from the area's first byte) and size, then the records. A
// record: a header word (low byte the record code) and its body. Area 0
// holds the indexes (sequence n is index n), area 1 the sequences.
//
// A Move record (code 0x20, 15 body words): w0 bit 4 a relative move, w2
// the dwell in ms, w3..w4 the position (or the distance) in counts, w5..w8
// the velocity in counts a motion sample (32 fraction bits), w9..w10 and
// w11..w12 the acceleration and deceleration as fractions (27 bits) of
// that velocity a sample. The engine runs a trapezoid from where the
// position command stands to the target, then waits the dwell.
//
// How the engine behaves where its documentation leaves it open:
//
// - A Home record runs the drive's homing method (Homing() is true until
//   the drive calls Homed(), from where the run goes on); the flow record
//   (0x70) ends the run (halt, end), starts another sequence of the area
//   (bits 7-15 its number) or jumps to the record at that word offset of
//   the sequence. A record whose code the engine does not know ends the
//   run. A halt decelerates at the move's deceleration and ends the run
//   where the motion stops.
// - The bit sets the steps read: 0 the digital inputs, 1 the digital
//   outputs, 2 the user bits, 3 the drive events as the bits of the event
//   table (80, 96, 52, 3, 4, 16, 17, 22, 40, 41, 42); a test's second
//   source 1 the logic bits. The user bits are the logic bits: the one
//   word a Set Logic Bit step sets and a Wait For User Bit step waits on.
//   The bit sets the steps set: 0 the digital outputs, 1 the logic bits.
// - Compares on the masked bits: 0 all set, 1 all clear, 2 equal to the
//   pattern, 3 not equal to it. Transitions (a wait's operator codes 4 to
//   7): 0 a masked bit rises, 1 one falls, 2 and 3 one changes, from the
//   bits as they were when the wait began.
// - Registers: 1 the position measured, 2 the position target (counts);
//   every register (0 to 5) a calculation sets holds its value, but 1 and
//   2 read the positions. Comparisons: 0 >, 1 <, 2 >=, 3 <=, 4 ==, 5 !=.
//   Calculations: 0 assign, 1 add, 2 subtract, 3 multiply, 4 divide (by
//   0: unchanged). Bit calculations: 0 assign, 1 set, 2 clear, 3 toggle.
// - Waits (0x50, 0x52) hold the run until their condition holds; a wait
//   whose time-out is enabled takes its outcome when it runs out (1 end,
//   2 start the referenced sequence, 3 jump to the referenced word offset,
//   4 continue). A timed wait waits its time. A test (0x51, 0x53) whose
//   condition holds takes its outcome (0 error: the run ends faulted, 1 to
//   3 as a wait's); otherwise the run goes on. TestNext passes.
// - A parameter select (0x40) selects the gain set (bit 0 of
//   Drive_Control_1); a dynamics change (0x42) passes.
// - The executing step: the sequence a program runs and the step number
//   its record's header carries (area 1: the step's index in its
//   sequence; area 0: 0).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace drivesim {

class EngineMotion {
public:
    static constexpr std::uint8_t kMoveCode = 0x20;
    static constexpr std::uint8_t kHomeCode = 0x10;
    static constexpr std::uint8_t kFlowCode = 0x70;

    struct Move {
        bool relative = false;
        double counts = 0.0;        // the target, or the distance
        double velocity = 0.0;      // counts a second
        double acceleration = 0.0;  // counts a second squared
        double deceleration = 0.0;
        double dwellSeconds = 0.0;
    };

    // What the engine reads of the drive.
    struct Signals {
        std::uint16_t inputs = 0;
        std::uint16_t outputs = 0;
        // The event table's bits.
        std::uint16_t events = 0;
    };
    using Images = std::map<std::uint16_t, std::vector<std::uint8_t>>;

    // The Move record body (after its header word) at `rate` motion samples
    // a second; none when it is no whole move (a zero speed or ramp).
    static std::optional<Move> DecodeMove(const std::uint8_t* body, std::size_t bytes, double rate);

    // Runs the dynamic step the block holds from position `from`; false
    // (and nothing runs) when it holds no move.
    bool StartDynamic(const std::vector<std::uint8_t>& block, double from, double rate);
    // Runs one move from position `from`, as the dynamic step runs its
    // move (a CANopen master's profile position set-point); false (and
    // nothing runs) for a move without speed or ramps.
    bool StartMove(const Move& move, double from, double rate);
    // Runs sequence `number` of area `area` of the program image; false
    // (and nothing runs) when the image holds no such sequence.
    bool StartSequence(const std::vector<std::uint8_t>& image, int area, int number, double from, double rate);
    // Brings the motion to rest at its deceleration and ends the run.
    void Halt();
    // Ends the run at once (the bridge went off): the command stays where it is.
    void Abort();
    // One motion sample of `seconds`: the position command after it.
    double Step(double seconds);

    // The drive's inputs, outputs and events as its images show them now,
    // and what the steps set there: the digital outputs (0x24) and the gain
    // set (bit 0 of Drive_Control_1).
    void Exchange(Images& images);
    void SetSignals(const Signals& signals);
    // The position measured, for the steps that read it.
    void SetMeasured(double counts) { measured_ = counts; }
    std::uint16_t Outputs() const { return outputs_; }
    std::uint16_t LogicBits() const { return logic_; }
    // The gain set a parameter select chose (none: none since asked).
    std::optional<int> TakeParameterSet();

    // A Home record waits for the drive's homing; Homed() goes on with the
    // position command `from`.
    bool Homing() const { return running_ && homing_; }
    void Homed(double from);
    // The position frame moved by `by` counts (the drive homed).
    void Shift(double by);
    // The sequence and the step a program runs (none: a dynamic move, or
    // no run).
    std::optional<std::pair<int, int>> Executing() const;
    // A test's error outcome ended the last run.
    bool Faulted() const { return faulted_; }

    bool Running() const { return running_; }
    // A profile is under way (the dwell after it is not).
    bool Moving() const { return moving_; }
    double Command() const { return position_; }
    // Where the motion under way ends (the command when none is).
    double Target() const { return moving_ ? target_ : position_; }

private:
    struct Record {
        std::uint8_t code = 0;
        std::uint8_t step = 0;     // the header's high byte
        std::uint16_t offset = 0;  // words from the sequence's start
        std::uint16_t reference = 0;
        std::array<std::uint16_t, 5> words{};  // the body's first words
        std::optional<Move> move;
    };
    bool Load(int number);
    void Begin(const Move& move);
    // Takes the next records until one needs time; false when the run ended.
    bool Next();
    void Profile(double seconds);
    // A wait's or test's outcome: false when the run ends.
    bool Outcome(unsigned outcome, unsigned reference);
    bool JumpTo(unsigned offset);
    // A wait record: starts waiting (true) or passes at once (false).
    bool BeginWait(const Record& record, bool& running);
    // Whether the wait under way is over; false with `running` false when
    // its outcome ended the run.
    bool WaitOver(double seconds, bool& running);
    bool TestHolds(const Record& record) const;
    void Calculate(const Record& record);
    std::uint16_t Bits(unsigned set) const;
    std::uint16_t SecondBits(unsigned source) const;
    double Register(unsigned r) const;
    // Ends the motion, the wait and the homing under way (not the records).
    void Reset();
    // A run of no program from position `from`: whatever ran before ends.
    void Restart(double from, double rate);

    std::vector<std::uint8_t> image_;
    std::size_t areaStart_ = 0;  // bytes
    std::size_t areaEnd_ = 0;
    double rate_ = 0.0;
    std::vector<Record> records_;
    std::size_t next_ = 0;

    bool running_ = false;
    bool moving_ = false;
    bool halting_ = false;
    double position_ = 0.0;
    double speed_ = 0.0;  // along the move's direction, never negative
    double target_ = 0.0;
    double direction_ = 1.0;
    double cruise_ = 0.0;
    double acceleration_ = 0.0;
    double deceleration_ = 0.0;
    double dwellLeft_ = 0.0;

    int area_ = 1;
    int sequence_ = -1;  // -1: the dynamic move
    std::size_t current_ = 0;
    bool homing_ = false;
    bool faulted_ = false;
    // The wait under way.
    bool waiting_ = false;
    std::size_t waitRecord_ = 0;
    double waited_ = 0.0;
    std::uint16_t waitBits_ = 0;

    Signals signals_;
    double measured_ = 0.0;
    std::uint16_t outputs_ = 0;
    bool outputsSet_ = false;
    std::uint16_t logic_ = 0;
    std::optional<int> parameterSet_;
    std::array<double, 6> registers_{};
};

}  // namespace drivesim
