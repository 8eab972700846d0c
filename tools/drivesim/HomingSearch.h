#pragma once
// The drive's homing methods as its motor runs them: a position command
// that searches, sample by sample, for the reference the method names (the
// present position, a limit switch's edge, the home switch's edge, the
// encoder's index pulse after them), at the homing block's speeds and
// acceleration; the reference is where the home position is.
//
// The methods are those of the homing page: a method is an index flag, a
// home switch edge (none, rising, falling), a limit switch (none,
// positive, negative) and a final direction (none, positive, negative).
//
// How the drive searches where its documentation leaves it open:
//
// - Method 35 takes the present position at once. A method number the
//   page does not offer (0, 15, 16, 31, 32, above 35) ends at once without
//   a reference: the position stays as it is.
// - The switches are the board's (their places on the motor's travel): a
//   limit switch is on beyond its place, the home switch within its span.
//   An edge counts where the switch changes as the rotor crosses its
//   place; its position is the switch's place, as a capture takes it.
// - A limit switch method moves towards its switch at the fast speed, then
//   away from it (the final direction) at the slow speed; its edge is the
//   reference. A home switch method moves at the fast speed towards the
//   method's limit switch (or in the final direction when it has none) and
//   reverses at any limit switch it meets; moving against the final
//   direction it turns back once it has passed the edge's place; moving in
//   the final direction the edge it wants is the reference. An index flag
//   then goes on in the final direction at the slow speed: the first index
//   pulse is the reference. An index-only method (33, 34) looks for the
//   index at the slow speed.
// - Without the switch or the index its method looks for, the search goes
//   on until the homing is stopped.
// - With the reference taken the motion comes to rest at the acceleration.
//
// Positions here are the board's (where the switches are); the command is
// in the frame of the position loop, which the drive moves when it homes
// (Shift).

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace drivesim {

class HomingSearch {
public:
    struct Method {
        bool index = false;
        int edge = 0;       // 0 none, 1 rising, 2 falling
        int limit = 0;      // 0 none, 1 positive, 2 negative
        int direction = 0;  // 0 none, 1 positive, 2 negative
    };
    // The method a number names; none for a number the page does not offer.
    static std::optional<Method> MethodOf(std::uint32_t number);

    struct Settings {
        std::uint32_t method = 35;
        double fastSpeed = 0.0;     // counts a second
        double slowSpeed = 0.0;     // counts a second
        double acceleration = 0.0;  // counts a second squared
    };
    // What the board has along the motor's travel (board positions).
    struct Board {
        bool homeSwitch = false;
        double homeLow = 0.0;
        double homeHigh = 0.0;
        bool positiveLimit = false;
        double positiveAt = 0.0;
        bool negativeLimit = false;
        double negativeAt = 0.0;
        // Index pulses every `indexPeriod` counts from `indexAt`; 0: none.
        double indexPeriod = 0.0;
        double indexAt = 0.0;
    };

    // What the drive holds for its homing: the homing block (0x3A: the
    // fast and slow speeds in counts a loop sample with 16 fraction bits,
    // the method, the acceleration in counts a loop sample squared with 32
    // fraction bits), the home position (0x39, its second field) and
    // whether its encoder has an index pulse (bit 0 of the current loop
    // block's synchronization mode, 0x34), at `loopRate` loop samples a
    // second for a firmware of `level`.
    struct Held {
        Settings settings;
        double homePosition = 0.0;
        bool index = false;
    };
    static Held Read(const std::map<std::uint16_t, std::vector<std::uint8_t>>& images, double loopRate,
                     std::uint32_t level);

    // Starts the method with the position command at `command` and the
    // rotor at `at` on the board.
    void Start(const Settings& settings, const Board& board, double command, double at);
    // One sample of `seconds` with the rotor at `at`: the position command.
    double Step(double seconds, double at);
    // The search or its stop is under way.
    bool Active() const { return stage_ != Stage::Idle; }
    // The reference found since last asked (board position).
    std::optional<double> TakeReference();
    double Command() const { return command_; }
    // The frame of the position command moved by `by` counts.
    void Shift(double by) { command_ += by; }
    // Ends the homing at once.
    void Abort() { stage_ = Stage::Idle; }

private:
    enum class Stage { Idle, Seek, Leave, Index, Stop };
    bool HomeOn(double at) const { return board_.homeSwitch && at >= board_.homeLow && at <= board_.homeHigh; }
    bool LimitOn(int limit, double at) const;
    void Found(double reference);

    Settings settings_;
    Board board_;
    Method method_;
    Stage stage_ = Stage::Idle;
    double command_ = 0.0;
    double velocity_ = 0.0;  // of the command, counts a second
    double direction_ = 1.0;
    double last_ = 0.0;
    std::optional<double> reference_;
};

}  // namespace drivesim
