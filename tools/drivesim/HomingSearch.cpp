/*
 * Plays a homing run as a position command that advances step by step until a reference is found.
 * Read converts raw block fields to counts and seconds, and Start picks the method and the first
 * stage. Step then takes the measured position at each call, ramps the command and passes through
 * the stages Seek, Leave, Index and Stop as the method needs. Stages change on the measured
 * position, not on the command. Found stores the reference and begins the stop; TakeReference
 * hands it out once.
 */
#include "tools/drivesim/HomingSearch.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/drivesim/ImageBytes.h"

namespace drivesim {

namespace {
namespace homing_search {

// 0 means none for edges and limits alike. Edge 2 is the falling one, tested as not rising. The
// values 1 and 2 below name both limit switches and directions.
constexpr int kNone = 0;
constexpr int kRising = 1;
constexpr int kPositive = 1;
constexpr int kNegative = 2;

struct Row {
    std::uint32_t number;
    HomingSearch::Method method;
};

// The methods the homing page offers: index, home switch edge, limit
// switch, final direction.
constexpr std::array<Row, 31> kMethods = {{
    {1, {true, 0, 2, 1}},   {2, {true, 0, 1, 2}},   {3, {true, 2, 0, 2}},   {4, {true, 1, 0, 1}},
    {5, {true, 2, 0, 1}},   {6, {true, 1, 0, 2}},   {7, {true, 2, 1, 2}},   {8, {true, 1, 1, 1}},
    {9, {true, 1, 1, 2}},   {10, {true, 2, 1, 1}},  {11, {true, 2, 2, 1}},  {12, {true, 1, 2, 2}},
    {13, {true, 1, 2, 1}},  {14, {true, 2, 2, 2}},  {17, {false, 0, 2, 1}}, {18, {false, 0, 1, 2}},
    {19, {false, 2, 0, 2}}, {20, {false, 1, 0, 1}}, {21, {false, 2, 0, 1}}, {22, {false, 1, 0, 2}},
    {23, {false, 2, 1, 2}}, {24, {false, 1, 1, 1}}, {25, {false, 1, 1, 2}}, {26, {false, 2, 1, 1}},
    {27, {false, 2, 2, 1}}, {28, {false, 1, 2, 2}}, {29, {false, 1, 2, 1}}, {30, {false, 2, 2, 2}},
    {33, {true, 0, 0, 2}},  {34, {true, 0, 0, 1}},  {35, {false, 0, 0, 0}},
}};

constexpr std::uint16_t kHomingIndex = 0x3A;
constexpr std::uint16_t kPositionIndicationIndex = 0x39;
constexpr std::uint16_t kCurrentLoopIndex = 0x34;
constexpr std::size_t kHomePositionOffset = 4;
// The synchronization mode's place in the current loop block: after seven
// currents, two 32-bit flux gains, the pole pairs (below level 28) and
// eight motor words.
constexpr std::size_t kSynchronizationOffset = 40;
// Seven words, two longs, one word and eight words make 14 + 8 + 2 + 16 = 40 bytes; without the
// pole pairs, 38.
constexpr std::size_t kSynchronizationOffset28 = 38;

using image_bytes::Long;
using image_bytes::Word;

double Sign(int direction)
{
    return direction == kNegative ? -1.0 : 1.0;
}

}  // namespace homing_search
}  // namespace

std::optional<HomingSearch::Method> HomingSearch::MethodOf(std::uint32_t number)
{
    for (const homing_search::Row& row : homing_search::kMethods)
        if (row.number == number)
            return row.method;
    return std::nullopt;
}

// A block that is absent leaves its part of Held at the defaults.
HomingSearch::Held HomingSearch::Read(const std::map<std::uint16_t, std::vector<std::uint8_t>>& images, double loopRate,
                                      std::uint32_t level)
{
    using namespace homing_search;
    Held held;
    // 14 bytes cover two 32-bit speeds, the 16-bit method at 8 and the 32-bit acceleration at 10.
    if (const auto homing = images.find(kHomingIndex); homing != images.end() && homing->second.size() >= 14) {
        const std::vector<std::uint8_t>& image = homing->second;
        // At 10000 samples a second, 104858 gives about 16000 counts a second. The sign is dropped
        // because the method alone decides the direction.
        const auto speed = [&](std::size_t at) {
            return std::fabs(static_cast<double>(static_cast<std::int32_t>(Long(image, at)))) / 65536.0 * loopRate;
        };
        held.settings.fastSpeed = speed(0);
        held.settings.slowSpeed = speed(4);
        held.settings.method = Word(image, 8);
        // The unit is per sample squared, hence the loop rate twice: 42949673 is 0.01, or 10^6
        // counts a second squared at 10000 samples a second.
        held.settings.acceleration = Long(image, 10) / 4294967296.0 * loopRate * loopRate;
    }
    if (const auto positions = images.find(kPositionIndicationIndex); positions != images.end())
        held.homePosition = static_cast<std::int32_t>(Long(positions->second, kHomePositionOffset));
    if (const auto current = images.find(kCurrentLoopIndex); current != images.end() && level >= 3)
        held.index = (Word(current->second, level >= 28 ? kSynchronizationOffset28 : kSynchronizationOffset) & 1) != 0;
    return held;
}

// A switch stays on from its position outward. Step pairs this test with the direction of travel,
// so a reversal is not undone while the axis is still on the switch.
bool HomingSearch::LimitOn(int limit, double at) const
{
    if (limit == homing_search::kPositive)
        return board_.positiveLimit && at >= board_.positiveAt;
    if (limit == homing_search::kNegative)
        return board_.negativeLimit && at <= board_.negativeAt;
    return false;
}

void HomingSearch::Start(const Settings& settings, const Board& board, double command, double at)
{
    settings_ = settings;
    board_ = board;
    command_ = command;
    velocity_ = 0.0;
    last_ = at;
    reference_.reset();
    // Set before the lookup, so an unknown method number also ends a running search, and Step then
    // just returns the given command.
    stage_ = Stage::Idle;
    const std::optional<Method> method = MethodOf(settings.method);
    if (!method)
        return;
    method_ = *method;
    using homing_search::kNone;
    if (method_.edge == kNone && method_.limit == kNone && !method_.index) {
        // Here: the present position is the reference.
        reference_ = at;
        return;
    }
    if (method_.edge == kNone && method_.limit == kNone) {
        stage_ = Stage::Index;
        direction_ = homing_search::Sign(method_.direction);
        return;
    }
    stage_ = Stage::Seek;
    // A limit method first heads for its switch, even against the final direction: method 18 runs
    // positive, then leaves the switch in the negative direction.
    direction_ = homing_search::Sign(method_.limit != kNone ? method_.limit : method_.direction);
}

// The reference is the place of the edge or index, not where the axis comes to rest; the command
// still has to ramp down.
void HomingSearch::Found(double reference)
{
    reference_ = reference;
    stage_ = Stage::Stop;
}

double HomingSearch::Step(double seconds, double at)
{
    if (stage_ == Stage::Idle)
        return command_;
    const double speed = stage_ == Stage::Seek   ? settings_.fastSpeed
                         : stage_ == Stage::Stop ? 0.0
                                                 : settings_.slowSpeed;
    const double wanted = direction_ * speed;
    // Without an acceleration the command takes its speed at once.
    const double change = settings_.acceleration > 0.0 ? settings_.acceleration * seconds : HUGE_VAL;
    // With 10^6 counts a second squared and steps of 0.1 ms, the speed changes by at most 100 a
    // step, so 16000 takes 160 steps. Within reach the clamp returns the wanted speed exactly.
    velocity_ = std::clamp(wanted, velocity_ - change, velocity_ + change);
    command_ += velocity_ * seconds;

    const double final = homing_search::Sign(method_.direction);
    const double moved = at - last_;
    // Taken from the measured movement, since the axis may still run the old way after direction_
    // has turned. Without movement both flags are false.
    const bool onward = moved * final > 0.0;
    const bool back = moved * final < 0.0;
    switch (stage_) {
    case Stage::Seek:
        if (method_.edge == homing_search::kNone) {
            // Towards the limit switch, until it is on.
            if (LimitOn(method_.limit, at)) {
                stage_ = Stage::Leave;
                direction_ = final;
            }
            break;
        }
        // Back at any limit switch met.
        if ((direction_ > 0.0 && LimitOn(homing_search::kPositive, at)) ||
            (direction_ < 0.0 && LimitOn(homing_search::kNegative, at)))
            direction_ = -direction_;
        // Method 20 started on the switch runs positive to the limit, turns, leaves the switch at
        // homeLow, turns again and takes the rising edge there.
        if (const bool was = HomeOn(last_), now = HomeOn(at); was != now) {
            // Coming on while moving up, or going off while moving down, happens at the low end;
            // the other two cases at the high end.
            const double place = (moved > 0.0) == now ? board_.homeLow : board_.homeHigh;
            const bool rising = method_.edge == homing_search::kRising;
            if (onward && now == rising) {
                if (method_.index)
                    stage_ = Stage::Index;
                else
                    Found(place);
            } else if (back && now != rising) {
                // Past the edge's place: the final approach.
                direction_ = final;
            }
        }
        break;
    case Stage::Leave:
        // Only going off in the final direction counts, so running on past the switch while the
        // axis slows is ignored.
        if (onward && LimitOn(method_.limit, last_) && !LimitOn(method_.limit, at)) {
            const double place = method_.limit == homing_search::kPositive ? board_.positiveAt : board_.negativeAt;
            if (method_.index)
                stage_ = Stage::Index;
            else
                Found(place);
        }
        break;
    case Stage::Index:
        if (onward && board_.indexPeriod > 0.0) {
            // Numbers the index intervals; a changed number means an index was crossed. With
            // indexAt 100 and period 16000, going from 16090 to 16110 changes 0 to 1 and gives
            // 16100. The larger number gives the same place when moving down.
            const double from = std::floor((last_ - board_.indexAt) / board_.indexPeriod);
            const double to = std::floor((at - board_.indexAt) / board_.indexPeriod);
            if (from != to)
                Found(board_.indexAt + board_.indexPeriod * std::max(from, to));
        }
        break;
    case Stage::Stop:
        // The exact comparison works because the clamp lands on zero itself.
        if (velocity_ == 0.0)
            stage_ = Stage::Idle;
        break;
    case Stage::Idle:
        break;
    }
    // Updated after the stages, which compare the previous position with the present one.
    last_ = at;
    return command_;
}

// Clears the stored value, so a second call returns none until another reference is found.
std::optional<double> HomingSearch::TakeReference()
{
    std::optional<double> reference = reference_;
    reference_.reset();
    return reference;
}

}  // namespace drivesim
