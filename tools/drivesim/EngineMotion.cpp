/*
 * Runs motion sequences from a binary image, or a single move, as a position advanced sample by
 * sample. StartSequence finds the area and lets Load decode one sequence into records; Next works
 * through them until one takes time. Step then advances one phase per call, testing motion,
 * homing, wait and dwell in that order before it asks for the next record. Exchange carries input,
 * output and event bits between the drive's images and the engine, so tests and waits see signals
 * as fresh as its last call.
 */
#include "tools/drivesim/EngineMotion.h"

#include <algorithm>
#include <cmath>

#include "tools/drivesim/DriveProcedures.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/ImageBytes.h"

namespace drivesim {

namespace {
namespace engine_motion {

// Record sizes in words, the header word included; 0: a code the engine
// does not know.
std::size_t RecordWords(std::uint8_t code)
{
    // Load trusts these sizes to find the next record, so a new code needs its size here as well
    // as a case in Next. The 16 words of 0x20 leave 30 bytes after the header word, as many as
    // DecodeMove asks for.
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
// Two entries of 8 bytes follow this offset, each a start and a length in words, so a usable image
// has at least 128 + 16 = 144 bytes.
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

// The images the steps read and set: the digital input and output
// states (and the present status and the amplifier enable block).
constexpr std::uint16_t kInputStatesIndex = 0x23;
constexpr std::uint16_t kOutputStatesIndex = 0x24;
// The drive events a step's event bits stand for.
constexpr std::array<int, 11> kEventOfBit = {80, 96, 52, 3, 4, 16, 17, 22, 40, 41, 42};

// Record codes.
constexpr std::uint8_t kRegDyadic = 0x30;
constexpr std::uint8_t kRegUnary = 0x31;
constexpr std::uint8_t kBitDyadic = 0x32;
constexpr std::uint8_t kBitUnary = 0x33;
constexpr std::uint8_t kParamSelect = 0x40;
constexpr std::uint8_t kWaitValue = 0x50;
constexpr std::uint8_t kRegisterTest = 0x51;
constexpr std::uint8_t kBitWait = 0x52;
constexpr std::uint8_t kBitTest = 0x53;
// Outcomes of waits and tests.
constexpr unsigned kOutcomeError = 0;
constexpr unsigned kOutcomeContinue = 4;
// The references of waits and tests: ten bits.
constexpr unsigned kReferenceBits = 0x3FF;

// Takes `count` bits from bit `first` up: 0xA400 with first 10 and count 6 gives 41. `count` must
// stay below 32 for the shift to be defined.
unsigned Bitfield(std::uint32_t word, unsigned first, unsigned count)
{
    return (word >> first) & ((1u << count) - 1);
}

// An unknown kind never holds. Kinds 4 and 5 compare doubles exactly, with no tolerance.
bool Compare(double value, unsigned kind, double with)
{
    switch (kind) {
    case 0:
        return value > with;
    case 1:
        return value < with;
    case 2:
        return value >= with;
    case 3:
        return value <= with;
    case 4:
        return value == with;
    case 5:
        return value != with;
    default:
        return false;
    }
}

// Kind 0 wants every masked bit set, kind 1 wants them clear, and kinds 2 and 3 compare them with
// a pattern. For bits 0101 and mask 0110, kinds 0 and 1 both fail, while kind 2 holds with pattern
// 0100. With a mask of 0, kinds 0 to 2 hold.
bool CompareBits(std::uint16_t bits, unsigned kind, std::uint16_t mask, std::uint16_t pattern)
{
    switch (kind) {
    case 0:
        return (bits & mask) == mask;
    case 1:
        return (bits & mask) == 0;
    case 2:
        return (bits & mask) == (pattern & mask);
    case 3:
        return (bits & mask) != (pattern & mask);
    default:
        return false;
    }
}

// Operation 0 replaces the whole word, not just the masked bits. For bits 0x00F0 and mask 0x0033,
// setting gives 0x00F3, clearing 0x00C0 and toggling 0x00C3.
std::uint16_t ModifyBits(std::uint16_t bits, unsigned operation, std::uint16_t mask)
{
    switch (operation) {
    case 0:
        return mask;
    case 1:
        return static_cast<std::uint16_t>(bits | mask);
    case 2:
        return static_cast<std::uint16_t>(bits & ~mask);
    case 3:
        return static_cast<std::uint16_t>(bits ^ mask);
    default:
        return bits;
    }
}

std::uint32_t Word(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0] | at[1] << 8);
}

// The low word comes first: bytes 01 00 02 00 give 0x00020001. Neither this nor Word knows where
// the data ends, so callers check the length beforehand.
std::uint32_t Long(const std::uint8_t* at)
{
    return Word(at) | Word(at + 2) << 16;
}

// An image that is absent reads as 0, so its signals count as off.
std::uint16_t ImageWord(const std::map<std::uint16_t, std::vector<std::uint8_t>>& images, std::uint16_t index,
                        std::size_t at)
{
    const auto image = images.find(index);
    return image != images.end() ? static_cast<std::uint16_t>(image_bytes::Word(image->second, at)) : 0;
}

void PutImageWord(std::map<std::uint16_t, std::vector<std::uint8_t>>& images, std::uint16_t index, std::size_t at,
                  std::uint16_t value)
{
    // An absent image is not created; the value is dropped.
    if (const auto image = images.find(index); image != images.end())
        image_bytes::PutWord(image->second, at, value);
}

}  // namespace engine_motion
}  // namespace

// Turns the body of a move record into counts and seconds. It returns nothing for a short body,
// for a rate that is not positive, and for a move whose velocity or ramps come out as zero.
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
    // The 64-bit velocity is counts per sample scaled by 2^32. A raw 2^31 is 0.5 counts per
    // sample, or 500 counts per second at a rate of 1000. The sign is dropped because Begin takes
    // the direction from the target.
    const double perSample = std::fabs(static_cast<double>(velocityRaw)) / 4294967296.0;
    move.velocity = perSample * rate;
    const auto ramp = [&](const std::uint8_t* at) {
        // A ramp is a share of the velocity gained per sample, scaled by 2^27. A share of 0.01
        // with 0.5 counts per sample at rate 1000 gives 0.01 * 0.5 * 1000 * 1000 = 5000 counts per
        // second squared, so full speed takes 100 samples.
        return std::fabs(static_cast<double>(static_cast<std::int32_t>(engine_motion::Long(at)))) / 134217728.0 *
               perSample * rate * rate;
    };
    move.acceleration = ramp(body + 18);
    move.deceleration = ramp(body + 22);
    // Written as !(x > 0.0) so that a NaN is turned away too. Profile could not reach a target
    // with a zero speed or ramp.
    if (!(move.velocity > 0.0) || !(move.acceleration > 0.0) || !(move.deceleration > 0.0))
        return std::nullopt;
    return move;
}

// Clears the phases of a run but not the position, registers, logic bits or outputs, which
// therefore carry over from one run to the next.
void EngineMotion::Reset()
{
    speed_ = 0.0;
    moving_ = false;
    halting_ = false;
    homing_ = false;
    waiting_ = false;
    faulted_ = false;
    dwellLeft_ = 0.0;
}

bool EngineMotion::StartDynamic(const std::vector<std::uint8_t>& block, double from, double rate)
{
    // The two header bytes come before the body. The full length is demanded of a homing block as
    // well, although its body is not read.
    if (block.size() < 2 + engine_motion::kMoveBodyBytes)
        return false;
    if (block[0] == kHomeCode) {
        // Restart clears homing_, so the flag has to be set after it.
        Restart(from, rate);
        homing_ = true;  // the drive's homing method
        return true;
    }
    if (block[0] != kMoveCode)
        return false;
    // Decoding comes before anything is changed, so a block that cannot be decoded leaves the
    // present run as it was.
    const std::optional<Move> move = DecodeMove(block.data() + 2, block.size() - 2, rate);
    return move && StartMove(*move, from, rate);
}

bool EngineMotion::StartMove(const Move& move, double from, double rate)
{
    if (!(move.velocity > 0.0) || !(move.acceleration > 0.0) || !(move.deceleration > 0.0) || !(rate > 0.0))
        return false;
    Restart(from, rate);
    Begin(move);
    return true;
}

// Prepares a run without records: once its single motion and dwell are over, Next finds nothing
// and the run ends. A sequence_ of -1 makes Executing report nothing meanwhile.
void EngineMotion::Restart(double from, double rate)
{
    Reset();
    records_.clear();
    next_ = current_ = 0;
    image_.clear();
    sequence_ = -1;
    rate_ = rate;
    position_ = from;
    running_ = true;
}

// Returns true once the sequence has been loaded, even if its first records end it at once;
// running_ then tells that it is over.
bool EngineMotion::StartSequence(const std::vector<std::uint8_t>& image, int area, int number, double from, double rate)
{
    using engine_motion::kAreaTableAt;
    if (area < 0 || area >= engine_motion::kAreas || image.size() < kAreaTableAt + 8 * engine_motion::kAreas ||
        !(rate > 0.0))
        return false;
    const std::uint8_t* entry = image.data() + kAreaTableAt + 8 * static_cast<std::size_t>(area);
    // The entry counts in words: a start of 72 is byte 144. With a length of 100 words the area
    // would end at byte 344.
    const std::size_t start = 2 * static_cast<std::size_t>(engine_motion::Long(entry));
    const std::size_t words = engine_motion::Long(entry + 4);
    // Dividing the space left avoids a multiplication that could overflow. An image of 400 bytes
    // with start 144 has room for 128 words.
    if (words == 0 || start >= image.size() || words > (image.size() - start) / 2)
        return false;
    // Load works from image_, the area bounds, rate_ and area_, so these are set before it is
    // called.
    image_ = image;
    areaStart_ = start;
    areaEnd_ = start + 2 * words;
    rate_ = rate;
    area_ = area;
    if (!Load(number)) {
        image_.clear();
        return false;
    }
    // Reset must come before Next, which sets the flags of the first phase.
    Reset();
    position_ = from;
    running_ = true;
    if (!Next())
        running_ = false;
    return true;
}

// Reads the area's table, where the count is the second word and the rows follow from byte 4, two
// words each: offset and size. Row 2 therefore starts at byte 12. On success it replaces records_,
// so a reference to an earlier Record must not be used afterwards.
bool EngineMotion::Load(int number)
{
    const std::uint8_t* area = image_.data() + areaStart_;
    const std::size_t areaBytes = areaEnd_ - areaStart_;
    if (areaBytes < 4)
        return false;
    const auto count = static_cast<int>(engine_motion::Word(area + 2));
    // Numbers stop at 15 even if the count is higher, but the table must still fit as a whole: a
    // count of 20 needs 4 + 80 = 84 bytes.
    if (number < 0 || number >= std::min(count, engine_motion::kSequences) ||
        4 + 4 * static_cast<std::size_t>(count) > areaBytes)
        return false;
    const std::uint8_t* row = area + 4 + 4 * static_cast<std::size_t>(number);
    const std::size_t offset = 2 * static_cast<std::size_t>(engine_motion::Word(row));
    const std::size_t size = 2 * static_cast<std::size_t>(engine_motion::Word(row + 2));
    // An offset or size of 0 marks a sequence that is not there. Subtracting the offset keeps the
    // size check from overflowing.
    if (offset == 0 || size == 0 || offset > areaBytes || size > areaBytes - offset)
        return false;
    records_.clear();
    next_ = 0;
    current_ = 0;
    sequence_ = number;
    for (std::size_t at = 0; at + 2 <= size;) {
        Record record;
        record.code = area[offset + at];
        // Area 0 carries no step numbers, so its records report step 0.
        record.step = area_ == 0 ? 0 : area[offset + at + 1];
        // Kept in words from the start of the sequence, the unit in which jumps name their goal.
        record.offset = static_cast<std::uint16_t>(at / 2);
        const std::size_t recordBytes = 2 * engine_motion::RecordWords(record.code);
        if (recordBytes == 0 || recordBytes > size - at) {
            // The engine stops at a record it cannot read.
            Record bad;
            // The placeholder keeps its offset and step so that JumpTo can still find it and
            // Executing can tell where the run came to it.
            bad.offset = record.offset;
            bad.step = record.step;
            records_.push_back(bad);
            break;
        }
        const std::uint8_t* body = area + offset + at + 2;
        // Copies the words after the header, as far as record.words has room: a 4-byte record
        // gives one word.
        for (std::size_t w = 0; w < record.words.size() && 2 * w + 2 < recordBytes; ++w)
            record.words[w] = static_cast<std::uint16_t>(engine_motion::Word(body + 2 * w));
        // A move that fails to decode stays in the list without a value. The run ends only when
        // Next reaches it, so a sequence that jumps around it still works.
        if (record.code == kMoveCode)
            record.move = DecodeMove(body, recordBytes - 2, rate_);
        else if (record.code == kFlowCode)
            record.reference = record.words[0];
        records_.push_back(record);
        at += recordBytes;
    }
    return !records_.empty();
}

// A relative move counts from the commanded position_, not from the measured one. Speed starts at
// 0, and the dwell is stored now but counted only after the motion, since Step looks at moving_
// first.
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

// The goal must be the exact start of a record. Records of 2, 16 and 2 words start at 0, 2 and 18,
// so a jump to 3 fails and the caller ends the run.
bool EngineMotion::JumpTo(unsigned offset)
{
    const auto found =
        std::find_if(records_.begin(), records_.end(), [offset](const Record& r) { return r.offset == offset; });
    if (found == records_.end())
        return false;
    next_ = static_cast<std::size_t>(found - records_.begin());
    return true;
}

// Tells whether the run goes on. Starting a sequence or jumping can fail, which ends the run
// without setting faulted_; only the error outcome sets it.
bool EngineMotion::Outcome(unsigned outcome, unsigned reference)
{
    switch (outcome) {
    case 2:  // start the referenced sequence
        return Load(static_cast<int>(reference));
    case 3:  // jump to the referenced step
        return JumpTo(reference);
    case engine_motion::kOutcomeContinue:
        return true;
    case engine_motion::kOutcomeError:
        faulted_ = true;
        return false;
    default:  // end
        return false;
    }
}

std::uint16_t EngineMotion::Bits(unsigned set) const
{
    switch (set) {
    case 0:
        return signals_.inputs;
    // The engine's own copy, so a test sees an output that an earlier record has just set, before
    // Exchange has passed it on.
    case 1:
        return outputs_;
    case 2:
        return logic_;
    case 3:
        return signals_.events;
    default:
        return 0;
    }
}

std::uint16_t EngineMotion::SecondBits(unsigned source) const
{
    return source == 1 ? logic_ : 0;
}

// Register 1 reads the measured position and register 2 the commanded one, which is the goal while
// a move is under way. Others read their stored value, or 0 when the number is too high.
double EngineMotion::Register(unsigned r) const
{
    if (r == 1)
        return measured_;
    if (r == 2)
        return moving_ ? target_ : position_;
    return r < registers_.size() ? registers_[r] : 0.0;
}

// Returns true if the run has to stay in this wait. Next must have set waitRecord_ beforehand,
// because WaitOver finds the record through it.
bool EngineMotion::BeginWait(const Record& record, bool& running)
{
    waiting_ = true;
    waited_ = 0.0;
    const unsigned set = engine_motion::Bitfield(record.words[2], 10, 6);
    // The bits as the wait begins are the base for the edge kinds, so an edge has to come after
    // this moment.
    waitBits_ = record.code == engine_motion::kBitWait ? Bits(set) : 0;
    // A check with no time passed lets a condition that already holds cost no sample.
    if (WaitOver(0.0, running)) {
        waiting_ = false;
        return false;
    }
    return true;
}

// Returns true when the wait is over. `running` is changed only by a time-out, so the caller sets
// it to true before the call.
bool EngineMotion::WaitOver(double seconds, bool& running)
{
    const Record& record = records_[waitRecord_];
    const std::uint16_t w0 = record.words[0];
    const unsigned outcome = engine_motion::Bitfield(w0, 0, 3);
    const unsigned reference = record.words[2] & engine_motion::kReferenceBits;
    const bool option = engine_motion::Bitfield(w0, 8, 2) == 1;
    waited_ += seconds;
    bool holds = false;
    double timeout = -1.0;  // none
    if (record.code == engine_motion::kWaitValue) {
        const unsigned r = engine_motion::Bitfield(record.words[2], 10, 6);
        const auto value =
            static_cast<std::int32_t>(record.words[3] | static_cast<std::uint32_t>(record.words[4]) << 16);
        if (engine_motion::Bitfield(w0, 4, 2) == 0 && r == 0) {
            // A timed wait: it waits its time and then goes on.
            const double time = option ? 0.0 : value / 1000.0;
            // The small margin absorbs rounding: 250 samples of 0.001 s may add up to slightly
            // less than the 0.25 s that a value of 250 asks for.
            return waited_ + 1e-9 >= time;
        }
        holds = engine_motion::Compare(Register(r), engine_motion::Bitfield(w0, 11, 4), option ? 0.0 : value);
    } else {
        const unsigned set = engine_motion::Bitfield(record.words[2], 10, 6);
        const std::uint16_t mask = option ? 0xFFFF : record.words[3];
        const unsigned code = engine_motion::Bitfield(w0, 11, 4);
        const std::uint16_t bits = Bits(set);
        if (code < 4) {
            holds = engine_motion::CompareBits(bits, code, mask, record.words[4]);
        } else {
            // Bits that differ from the last sample: from 0011 to 0101, bit 2 rose and bit 1 fell.
            // The base moves on with every check, so an edge is seen once.
            const auto rose = static_cast<std::uint16_t>(~waitBits_ & bits & mask);
            const auto fell = static_cast<std::uint16_t>(waitBits_ & ~bits & mask);
            holds = code == 4 ? rose != 0 : code == 5 ? fell != 0 : (rose | fell) != 0;
            waitBits_ = bits;
        }
    }
    // Comes before the time-out, so a condition met in the very sample the time runs out counts as
    // met and the outcome is not applied.
    if (holds)
        return true;
    // Bit 3 set leaves the time-out at -1, and the wait then lasts until its condition holds.
    // Otherwise word 1 gives the time in milliseconds.
    if (!engine_motion::Bitfield(w0, 3, 1))
        timeout = record.words[1] / 1000.0;
    // Outcome may load another sequence and so replace records_; `record` must not be touched
    // after this call.
    if (timeout >= 0.0 && waited_ + 1e-9 >= timeout) {
        running = Outcome(outcome, reference);
        return true;
    }
    return false;
}

// Has no side effects; Next applies the outcome. For bit tests, bit 4 of the first word chooses
// between the sets of Bits and those of SecondBits.
bool EngineMotion::TestHolds(const Record& record) const
{
    const std::uint16_t w0 = record.words[0];
    const bool option = engine_motion::Bitfield(w0, 8, 2) == 1;
    const unsigned source = engine_motion::Bitfield(record.words[2], 10, 6);
    const bool second = engine_motion::Bitfield(w0, 4, 1) != 0;
    const unsigned kind = engine_motion::Bitfield(w0, 11, 4);
    if (record.code == engine_motion::kBitTest) {
        const std::uint16_t bits = second ? SecondBits(source) : Bits(source);
        return engine_motion::CompareBits(bits, kind, option ? 0xFFFF : record.words[3], record.words[4]);
    }
    // Two words make a signed value, low word first: 0xFFFF and 0xFFFF give -1.
    const auto value = static_cast<std::int32_t>(record.words[3] | static_cast<std::uint32_t>(record.words[4]) << 16);
    return engine_motion::Compare(Register(source), kind, option ? 0.0 : value);
}

void EngineMotion::Calculate(const Record& record)
{
    const std::uint16_t w0 = record.words[0];
    switch (record.code) {
    case engine_motion::kRegDyadic:
    case engine_motion::kRegUnary: {
        const unsigned r = engine_motion::Bitfield(w0, 0, 4);
        if (r >= registers_.size())
            return;
        // The unary form carries a signed constant in words 1 and 2, while the dyadic form names a
        // second register in bits 10 to 13.
        const double operand =
            record.code == engine_motion::kRegUnary
                ? static_cast<std::int32_t>(record.words[1] | static_cast<std::uint32_t>(record.words[2]) << 16)
                : Register(engine_motion::Bitfield(w0, 10, 4));
        double& value = registers_[r];
        switch (engine_motion::Bitfield(w0, 7, 3)) {
        case 0:
            value = operand;
            break;
        case 1:
            value += operand;
            break;
        case 2:
            value -= operand;
            break;
        case 3:
            value *= operand;
            break;
        case 4:
            // Dividing by zero leaves the register as it was.
            if (operand != 0.0)
                value /= operand;
            break;
        default:
            break;
        }
        break;
    }
    case engine_motion::kBitDyadic:
    case engine_motion::kBitUnary: {
        // The targets are numbered differently from the sources in Bits: here 0 is the outputs and
        // 1 the logic bits, while there 0 is the inputs. Other numbers change nothing.
        const unsigned set = engine_motion::Bitfield(w0, 0, 4);
        const unsigned operation = engine_motion::Bitfield(w0, 6, 3);
        std::uint16_t mask = record.words[1];
        if (record.code == engine_motion::kBitDyadic) {
            const unsigned operand = engine_motion::Bitfield(w0, 10, 4);
            mask = engine_motion::Bitfield(w0, 15, 1) ? SecondBits(operand) : Bits(operand);
        }
        if (set == 0) {
            outputs_ = engine_motion::ModifyBits(outputs_, operation, mask);
            // Keeps SetSignals from overwriting the new outputs with the image's old ones until
            // Exchange has written them out.
            outputsSet_ = true;
        } else if (set == 1) {
            logic_ = engine_motion::ModifyBits(logic_, operation, mask);
        }
        break;
    }
    case engine_motion::kParamSelect:
        // Only 0 and 1 are taken. The choice waits for TakeParameterSet, and a later one replaces
        // it.
        if (const unsigned chosen = engine_motion::Bitfield(w0, 0, 3); chosen < 2)
            parameterSet_ = static_cast<int>(chosen);
        break;
    default:  // a dynamics change
        break;
    }
}

// Takes records until one needs time, and returns true if the run goes on. False means the run is
// over: the list has ended, a record stops it, or a start or jump found no goal.
bool EngineMotion::Next()
{
    for (int taken = 0; taken < engine_motion::kRecordsPerSample; ++taken) {
        if (next_ >= records_.size())
            return false;
        // current_ stays on the record being carried out, for Executing. next_ moves on before the
        // record is handled, so that Load and JumpTo can set it without being overridden.
        current_ = next_;
        const Record& record = records_[next_++];
        switch (record.code) {
        case kMoveCode:
            if (!record.move)
                return false;
            Begin(*record.move);
            return true;
        case kHomeCode:
            homing_ = true;
            return true;
        case kFlowCode: {
            // The low three bits hold the operation and the bits from 7 up the goal: 0x0903 is
            // operation 3, a jump, to word offset 18.
            const unsigned operation = record.reference & 7;
            const unsigned target = record.reference >> 7;
            if (operation == engine_motion::kFlowStart) {
                if (!Load(static_cast<int>(target)))
                    return false;
            } else if (operation == engine_motion::kFlowJump) {
                if (!JumpTo(target))
                    return false;
            } else {
                // Halt, end, or an operation the engine does not have.
                return false;
            }
            break;
        }
        case engine_motion::kWaitValue:
        case engine_motion::kBitWait: {
            waitRecord_ = current_;
            bool running = true;
            if (BeginWait(record, running))
                return true;
            // Over at once: a time-out's outcome may have ended the run.
            if (!running)
                return false;
            break;
        }
        case engine_motion::kRegisterTest:
        case engine_motion::kBitTest: {
            const std::uint16_t w0 = record.words[0];
            // TestNext (bits 4-5: 1 0) passes.
            if (record.code == engine_motion::kRegisterTest && engine_motion::Bitfield(w0, 4, 2) == 2)
                break;
            // A test that does not hold simply goes on to the next record. The reference into
            // records_ is read before Outcome runs, since Outcome may replace the list.
            if (TestHolds(record) &&
                !Outcome(engine_motion::Bitfield(w0, 0, 3), record.words[2] & engine_motion::kReferenceBits))
                return false;
            break;
        }
        case engine_motion::kRegDyadic:
        case engine_motion::kRegUnary:
        case engine_motion::kBitDyadic:
        case engine_motion::kBitUnary:
        case engine_motion::kParamSelect:
        case 0x42:
            Calculate(record);
            break;
        default:
            return false;
        }
    }
    // Still no record that takes time: the engine goes on at the next sample.
    return true;
}

// Ends the run in a controlled way. The records are dropped first so that nothing follows the
// stop; if no move is under way, the run is over at once.
void EngineMotion::Halt()
{
    if (!running_)
        return;
    records_.clear();
    next_ = 0;
    dwellLeft_ = 0.0;
    waiting_ = false;
    homing_ = false;
    if (!moving_) {
        running_ = false;
        return;
    }
    halting_ = true;
    // Where the deceleration brings the motion to rest.
    const double stop = deceleration_ > 0.0 ? speed_ * speed_ / (2.0 * deceleration_) : 0.0;
    // Speed squared over twice the deceleration: from 500 counts per second at 5000 per second
    // squared, the goal lies 25 counts ahead.
    target_ = position_ + direction_ * stop;
}

// Stops at once with no ramp, leaving position_ as it is. The fault flag is carried across Reset,
// so the cause can still be read afterwards.
void EngineMotion::Abort()
{
    running_ = false;
    const bool faulted = faulted_;
    Reset();
    records_.clear();
    next_ = current_ = 0;
    faulted_ = faulted;
}

// Step holds the position while homing_ is set, so a homing record lasts until this call. The run
// then goes on from the given position.
void EngineMotion::Homed(double from)
{
    if (!homing_)
        return;
    homing_ = false;
    position_ = from;
}

// Moves the position and the goal together, so the distance left in a move under way does not
// change.
void EngineMotion::Shift(double by)
{
    position_ += by;
    target_ += by;
}

// Gives the sequence and step, and nothing for a single move or after Halt or Abort, which empty
// the records.
std::optional<std::pair<int, int>> EngineMotion::Executing() const
{
    if (!running_ || sequence_ < 0 || current_ >= records_.size())
        return std::nullopt;
    return std::pair{sequence_, static_cast<int>(records_[current_].step)};
}

void EngineMotion::SetSignals(const Signals& signals)
{
    signals_ = signals;
    // What a step set stays until the drive has shown it.
    if (!outputsSet_)
        outputs_ = signals.outputs;
}

// Hands out a choice once and forgets it, so a selection is applied a single time.
std::optional<int> EngineMotion::TakeParameterSet()
{
    std::optional<int> chosen = parameterSet_;
    parameterSet_.reset();
    return chosen;
}

void EngineMotion::Exchange(Images& images)
{
    // The engine's outputs go out before the signals are read, so the output image read below
    // already holds them. Clearing the flag lets SetSignals follow the image again.
    if (outputsSet_) {
        engine_motion::PutImageWord(images, engine_motion::kOutputStatesIndex, 0, outputs_);
        outputsSet_ = false;
    }
    if (const std::optional<int> chosen = TakeParameterSet()) {
        const std::uint16_t control1 = engine_motion::ImageWord(images, DriveProfile::kAmplifierEnableIndex, 2);
        // Replaces bit 0 alone: 0x0006 with set 1 becomes 0x0007.
        engine_motion::PutImageWord(images, DriveProfile::kAmplifierEnableIndex, 2,
                                    static_cast<std::uint16_t>((control1 & ~1u) | (*chosen & 1)));
    }
    Signals signals;
    signals.inputs = engine_motion::ImageWord(images, engine_motion::kInputStatesIndex, 0);
    signals.outputs = engine_motion::ImageWord(images, engine_motion::kOutputStatesIndex, 0);
    // The position in kEventOfBit is the bit number: event 80 shows as bit 0 and event 3 as bit 3.
    for (std::size_t bit = 0; bit < engine_motion::kEventOfBit.size(); ++bit)
        if (DriveProcedures::StatusEvent(images, engine_motion::kEventOfBit[bit]))
            signals.events = static_cast<std::uint16_t>(signals.events | 1u << bit);
    SetSignals(signals);
}

void EngineMotion::Profile(double seconds)
{
    const double remaining = direction_ * (target_ - position_);
    // Also ends a move of zero length on its first sample.
    if (remaining <= 0.0) {
        position_ = target_;
        speed_ = 0.0;
        moving_ = false;
        return;
    }
    // The fastest speed from which the deceleration still stops at the target.
    const double wanted = std::min(cruise_, std::sqrt(2.0 * deceleration_ * remaining));
    // The speed allowed is the square root of 2 * deceleration * distance left: at 5000 and 25
    // counts it is 500. A halt ignores this limit and only slows down.
    if (halting_)
        speed_ = std::max(speed_ - deceleration_ * seconds, 0.0);
    else if (speed_ < wanted)
        speed_ = std::min(speed_ + acceleration_ * seconds, wanted);
    else
        speed_ = std::max(speed_ - deceleration_ * seconds, wanted);
    const double step = speed_ * seconds;
    // A step that would reach or pass the goal ends on it exactly, so no overshoot remains. A halt
    // may come to rest a little short of its goal: from 500 at 5000 in 1 ms samples it covers
    // 24.75 counts, not 25.
    if (step >= remaining || (halting_ && speed_ <= 0.0)) {
        position_ = halting_ ? position_ + direction_ * std::min(step, remaining) : target_;
        speed_ = 0.0;
        moving_ = false;
        return;
    }
    position_ += direction_ * step;
}

// Call once per sample with its length in seconds. It returns the commanded position, which stays
// put while the engine is homing, waiting, dwelling or not running.
double EngineMotion::Step(double seconds)
{
    if (!running_)
        return position_;
    if (moving_) {
        Profile(seconds);
        if (!moving_ && halting_) {
            // A halt ends the whole run, whereas a move that reached its goal leaves running_ set
            // so that the dwell and the next record follow.
            running_ = halting_ = false;
            dwellLeft_ = 0.0;
        }
        return position_;
    }
    if (homing_)
        return position_;
    if (waiting_) {
        bool running = true;
        if (!WaitOver(seconds, running))
            return position_;
        // A wait that is over falls through, so the next record is taken in the same sample. After
        // a time-out that may be in another sequence or at a jump goal.
        waiting_ = false;
        if (!running) {
            running_ = false;
            return position_;
        }
    }
    if (dwellLeft_ > 0.0) {
        // The sample that uses up the dwell still returns here, and the next record begins one
        // sample later.
        dwellLeft_ -= seconds;
        return position_;
    }
    if (!Next())
        running_ = false;
    return position_;
}

}  // namespace drivesim
