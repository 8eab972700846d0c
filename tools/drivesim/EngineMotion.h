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
// How the engine behaves where its documentation leaves it open: a Home
// record moves nothing; the flow record (0x70) ends the run (halt, end),
// starts another sequence of the area (bits 7-15 its number) or jumps to
// the record at that word offset of the sequence; every other record
// (register, bit-set and parameter steps, waits and tests) passes at once.
// A record whose code the engine does not know ends the run. A halt
// decelerates at the move's deceleration and ends the run where the
// motion stops.

#include <cstdint>
#include <optional>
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

    bool Running() const { return running_; }
    // A profile is under way (the dwell after it is not).
    bool Moving() const { return moving_; }
    double Command() const { return position_; }
    // Where the motion under way ends (the command when none is).
    double Target() const { return moving_ ? target_ : position_; }

private:
    struct Record {
        std::uint8_t code = 0;
        std::uint16_t offset = 0;  // words from the sequence's start
        std::uint16_t reference = 0;
        std::optional<Move> move;
    };
    bool Load(int number);
    void Begin(const Move& move);
    // Takes the next records until one needs time; false when the run ended.
    bool Next();
    void Profile(double seconds);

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
};

}  // namespace drivesim
