#include "tools/drivesim/EngineMotion.h"

#include <algorithm>
#include <cmath>

namespace drivesim {

namespace {
namespace engine_motion {

// Record sizes in words, the header word included; 0: a code the engine
// does not know.
std::size_t RecordWords(std::uint8_t code)
{
    switch (code) {
    case 0x10:
    case 0x30:
    case 0x32:
    case 0x40:
    case 0x70:
        return 2;
    case 0x31:
    case 0x33:
        return 4;
    case 0x50:
    case 0x51:
    case 0x52:
    case 0x53:
        return 6;
    case 0x42:
        return 12;
    case 0x20:
        return 16;
    default:
        return 0;
    }
}

constexpr std::size_t kMoveBodyBytes = 30;
constexpr std::size_t kAreaTableAt = 128;
constexpr int kAreas = 2;
constexpr int kSequences = 16;
// The flow record's operations and its reference bits.
constexpr unsigned kFlowHalt = 0;
constexpr unsigned kFlowEnd = 1;
constexpr unsigned kFlowStart = 2;
constexpr unsigned kFlowJump = 3;
// Records taken in one sample before the engine gives the sample up (a
// jump that loops on records that take no time).
constexpr int kRecordsPerSample = 64;

std::uint32_t Word(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0] | at[1] << 8);
}

std::uint32_t Long(const std::uint8_t* at)
{
    return Word(at) | Word(at + 2) << 16;
}

}  // namespace engine_motion
}  // namespace

std::optional<EngineMotion::Move> EngineMotion::DecodeMove(const std::uint8_t* body, std::size_t bytes, double rate)
{
    if (body == nullptr || bytes < engine_motion::kMoveBodyBytes || !(rate > 0.0))
        return std::nullopt;
    Move move;
    move.relative = (engine_motion::Word(body) & 0x10) != 0;
    move.dwellSeconds = engine_motion::Word(body + 4) / 1000.0;
    move.counts = static_cast<std::int32_t>(engine_motion::Long(body + 6));
    const auto velocityRaw =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(engine_motion::Long(body + 10)) |
                                  static_cast<std::uint64_t>(engine_motion::Long(body + 14)) << 32);
    const double perSample = std::fabs(static_cast<double>(velocityRaw)) / 4294967296.0;
    move.velocity = perSample * rate;
    const auto ramp = [&](const std::uint8_t* at) {
        return std::fabs(static_cast<double>(static_cast<std::int32_t>(engine_motion::Long(at)))) / 134217728.0 *
               perSample * rate * rate;
    };
    move.acceleration = ramp(body + 18);
    move.deceleration = ramp(body + 22);
    if (!(move.velocity > 0.0) || !(move.acceleration > 0.0) || !(move.deceleration > 0.0))
        return std::nullopt;
    return move;
}

bool EngineMotion::StartDynamic(const std::vector<std::uint8_t>& block, double from, double rate)
{
    if (block.size() < 2 + engine_motion::kMoveBodyBytes || block[0] != kMoveCode)
        return false;
    const std::optional<Move> move = DecodeMove(block.data() + 2, block.size() - 2, rate);
    if (!move)
        return false;
    records_.clear();
    image_.clear();
    next_ = 0;
    rate_ = rate;
    position_ = from;
    running_ = true;
    halting_ = false;
    Begin(*move);
    return true;
}

bool EngineMotion::StartMove(const Move& move, double from, double rate)
{
    if (!(move.velocity > 0.0) || !(move.acceleration > 0.0) || !(move.deceleration > 0.0) || !(rate > 0.0))
        return false;
    records_.clear();
    image_.clear();
    next_ = 0;
    rate_ = rate;
    position_ = from;
    running_ = true;
    halting_ = false;
    Begin(move);
    return true;
}

bool EngineMotion::StartSequence(const std::vector<std::uint8_t>& image, int area, int number, double from, double rate)
{
    using engine_motion::kAreaTableAt;
    if (area < 0 || area >= engine_motion::kAreas || image.size() < kAreaTableAt + 8 * engine_motion::kAreas ||
        !(rate > 0.0))
        return false;
    const std::uint8_t* entry = image.data() + kAreaTableAt + 8 * static_cast<std::size_t>(area);
    const std::size_t start = 2 * static_cast<std::size_t>(engine_motion::Long(entry));
    const std::size_t words = engine_motion::Long(entry + 4);
    if (words == 0 || start >= image.size() || words > (image.size() - start) / 2)
        return false;
    image_ = image;
    areaStart_ = start;
    areaEnd_ = start + 2 * words;
    rate_ = rate;
    if (!Load(number)) {
        image_.clear();
        return false;
    }
    position_ = from;
    speed_ = 0.0;
    moving_ = false;
    halting_ = false;
    dwellLeft_ = 0.0;
    running_ = true;
    if (!Next())
        running_ = false;
    return true;
}

bool EngineMotion::Load(int number)
{
    const std::uint8_t* area = image_.data() + areaStart_;
    const std::size_t areaBytes = areaEnd_ - areaStart_;
    if (areaBytes < 4)
        return false;
    const auto count = static_cast<int>(engine_motion::Word(area + 2));
    if (number < 0 || number >= std::min(count, engine_motion::kSequences) ||
        4 + 4 * static_cast<std::size_t>(count) > areaBytes)
        return false;
    const std::uint8_t* row = area + 4 + 4 * static_cast<std::size_t>(number);
    const std::size_t offset = 2 * static_cast<std::size_t>(engine_motion::Word(row));
    const std::size_t size = 2 * static_cast<std::size_t>(engine_motion::Word(row + 2));
    if (offset == 0 || size == 0 || offset > areaBytes || size > areaBytes - offset)
        return false;
    records_.clear();
    next_ = 0;
    for (std::size_t at = 0; at + 2 <= size;) {
        Record record;
        record.code = area[offset + at];
        record.offset = static_cast<std::uint16_t>(at / 2);
        const std::size_t recordBytes = 2 * engine_motion::RecordWords(record.code);
        if (recordBytes == 0 || recordBytes > size - at) {
            // The engine stops at a record it cannot read.
            records_.push_back(Record{0, record.offset, 0, std::nullopt});
            break;
        }
        const std::uint8_t* body = area + offset + at + 2;
        if (record.code == kMoveCode)
            record.move = DecodeMove(body, recordBytes - 2, rate_);
        else if (record.code == kFlowCode)
            record.reference = static_cast<std::uint16_t>(engine_motion::Word(body));
        records_.push_back(record);
        at += recordBytes;
    }
    return !records_.empty();
}

void EngineMotion::Begin(const Move& move)
{
    target_ = move.relative ? position_ + move.counts : move.counts;
    direction_ = target_ >= position_ ? 1.0 : -1.0;
    speed_ = 0.0;
    cruise_ = move.velocity;
    acceleration_ = move.acceleration;
    deceleration_ = move.deceleration;
    dwellLeft_ = move.dwellSeconds;
    moving_ = true;
}

bool EngineMotion::Next()
{
    for (int taken = 0; taken < engine_motion::kRecordsPerSample; ++taken) {
        if (next_ >= records_.size())
            return false;
        const Record& record = records_[next_++];
        switch (record.code) {
        case kMoveCode:
            if (!record.move)
                return false;
            Begin(*record.move);
            return true;
        case kHomeCode:
            break;
        case kFlowCode: {
            const unsigned operation = record.reference & 7;
            const unsigned target = record.reference >> 7;
            if (operation == engine_motion::kFlowStart) {
                if (!Load(static_cast<int>(target)))
                    return false;
            } else if (operation == engine_motion::kFlowJump) {
                const auto found = std::find_if(records_.begin(), records_.end(),
                                                [target](const Record& r) { return r.offset == target; });
                if (found == records_.end())
                    return false;
                next_ = static_cast<std::size_t>(found - records_.begin());
            } else {
                // Halt, end, or an operation the engine does not have.
                return false;
            }
            break;
        }
        case 0:
            return false;
        default:
            break;
        }
    }
    // Still no record that takes time: the engine goes on at the next sample.
    return true;
}

void EngineMotion::Halt()
{
    if (!running_)
        return;
    records_.clear();
    next_ = 0;
    dwellLeft_ = 0.0;
    if (!moving_) {
        running_ = false;
        return;
    }
    halting_ = true;
    // Where the deceleration brings the motion to rest.
    const double stop = deceleration_ > 0.0 ? speed_ * speed_ / (2.0 * deceleration_) : 0.0;
    target_ = position_ + direction_ * stop;
}

void EngineMotion::Abort()
{
    running_ = moving_ = halting_ = false;
    records_.clear();
    next_ = 0;
    speed_ = 0.0;
    dwellLeft_ = 0.0;
}

void EngineMotion::Profile(double seconds)
{
    const double remaining = direction_ * (target_ - position_);
    if (remaining <= 0.0) {
        position_ = target_;
        speed_ = 0.0;
        moving_ = false;
        return;
    }
    // The fastest speed from which the deceleration still stops at the target.
    const double wanted = std::min(cruise_, std::sqrt(2.0 * deceleration_ * remaining));
    if (halting_)
        speed_ = std::max(speed_ - deceleration_ * seconds, 0.0);
    else if (speed_ < wanted)
        speed_ = std::min(speed_ + acceleration_ * seconds, wanted);
    else
        speed_ = std::max(speed_ - deceleration_ * seconds, wanted);
    const double step = speed_ * seconds;
    if (step >= remaining || (halting_ && speed_ <= 0.0)) {
        position_ = halting_ ? position_ + direction_ * std::min(step, remaining) : target_;
        speed_ = 0.0;
        moving_ = false;
        return;
    }
    position_ += direction_ * step;
}

double EngineMotion::Step(double seconds)
{
    if (!running_)
        return position_;
    if (moving_) {
        Profile(seconds);
        if (!moving_ && halting_) {
            running_ = halting_ = false;
            dwellLeft_ = 0.0;
        }
        return position_;
    }
    if (dwellLeft_ > 0.0) {
        dwellLeft_ -= seconds;
        return position_;
    }
    if (!Next())
        running_ = false;
    return position_;
}

}  // namespace drivesim
