/*
 * Simulates a drive's timed motion: points are queued from serial writes or CAN frames and used up
 * in real time, and status reads report the queue. Both transports work on one State, held by
 * shared pointer and guarded by its lock. No thread runs the motion; AdvanceLocked catches up with
 * the steady clock when a serial write, a point frame, a status read or certain queries come in. A
 * start sets the motion going, and a zero-time point or a clear stops it.
 */
#include "tools/drivesim/PvtGenerator.h"

#include <algorithm>
#include <optional>

#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/DriveSimulator.h"

namespace drivesim {

namespace {
namespace pvt_generator {

constexpr std::size_t kPointBytes = 16;
constexpr std::uint16_t kStart = 0;
constexpr std::uint16_t kClear = 1;
constexpr std::uint16_t kData = 3;
constexpr std::uint16_t kArm = 6;
constexpr std::uint16_t kClearAll = 16;
constexpr std::size_t kCanPointBytes = 8;
// The CANopen side: the PDOs that carry points and the start, their COB-ID
// at sub-index 1; the interpolation buffer's count and clear.
constexpr std::uint16_t kPointPdo = 0x1417;
constexpr std::uint16_t kStartPdo = 0x1419;
constexpr std::uint32_t kFixedStartId = 0x500;
constexpr std::uint32_t kPdoNotValid = 0x80000000;
constexpr std::uint16_t kBuffer = 0x60C4;
constexpr std::uint8_t kBufferPosition = 4;
constexpr std::uint8_t kBufferClear = 6;
constexpr std::uint16_t kStatusObject = 0x2000 + 0x1D;
constexpr std::uint16_t kQuickStatusObject = 0x2000 + 0x0C;
constexpr std::uint8_t kOperational = 0x05;
// The quick status flag of a running motion.
constexpr std::size_t kQuickRunning = 0x8000;

std::uint32_t Little(const std::vector<std::uint8_t>& d, std::size_t at, std::size_t width)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < width; ++i)
        v |= static_cast<std::uint32_t>(d[at + i]) << (8 * i);
    return v;
}

void PutWord(std::vector<std::uint8_t>& image, std::size_t value)
{
    image.push_back(static_cast<std::uint8_t>(value & 0xFF));
    image.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// A 24-bit two's complement field.
std::int32_t Signed24(std::uint32_t value)
{
    // Moves the field's sign bit up to bit 31 so that the shift back copies it down: 0xFFFFFF
    // gives -1, 0x7FFFFF gives 8388607.
    return static_cast<std::int32_t>(value << 8) >> 8;
}

// The COB-ID of a PDO of `node` while the PDO is valid.
std::optional<std::uint32_t> ValidCobId(const CanOpenNode& node, std::uint16_t pdo)
{
    const std::optional<std::vector<std::uint8_t>> value = node.GetObject(pdo, 1);
    if (!value || value->size() < 4)
        return std::nullopt;
    const std::uint32_t word = Little(*value, 0, 4);
    // Bit 31 marks the PDO as off, and an identifier of 0 counts as off too. 0x80000417 gives
    // nothing, 0x417 gives 0x417.
    if ((word & kPdoNotValid) != 0 || (word & 0x7FF) == 0)
        return std::nullopt;
    return word & 0x7FF;
}

}  // namespace pvt_generator
}  // namespace

// Methods ending in Locked, StatusImage and QuickStatus expect the caller to hold lock, which is
// not recursive; TakePoint takes it itself.
struct PvtGenerator::State {
    explicit State(double steps) : stepsPerSecond(steps) {}

    std::uint8_t TakePoint(const std::vector<std::uint8_t>& data);
    // A point frame of the CAN form (lock held).
    void TakeCanPointLocked(const std::vector<std::uint8_t>& data);
    void StartLocked();
    // A data point that passed its checks (lock held): false when refused.
    bool BufferLocked(const PvtPoint& p);
    // Consumes the points whose time has come (lock held).
    void AdvanceLocked();
    std::vector<std::uint8_t> StatusImage() const;
    // The quick status word (lock held): the points held, and bit 15 while
    // a motion runs.
    std::size_t QuickStatus() const { return (buffer.size() & 0x1F) | (running ? pvt_generator::kQuickRunning : 0u); }

    mutable std::mutex lock;
    std::condition_variable consumedChanged;
    const double stepsPerSecond;
    std::deque<PvtPoint> buffer;
    std::vector<PvtPoint> received;
    // Points in the order they left the buffer, by their time or through Drop; points emptied by a
    // clear are not added.
    std::vector<PvtPoint> consumed;
    std::size_t mostHeld = 0;
    std::size_t underruns = 0;
    std::size_t rejected = 0;
    bool running = false;
    // Set once a dry spell has been counted, so that repeated calls count it once; a new point, or
    // a start from rest, resets it.
    bool starved = false;
    std::size_t refuseWrites = 0;
    std::size_t refuseStatusReads = 0;
    std::size_t statusReadsRefused = 0;
    std::size_t arms = 0;
    std::size_t starts = 0;
    std::uint16_t nextSequence = 0;
    // When the segment now running ends, and so when the next buffered point falls due. It has
    // meaning only while running is true.
    std::chrono::steady_clock::time_point segmentEnd;
};

PvtGenerator::PvtGenerator(DriveSimulator& drive, double stepsPerSecond)
    : drive_(drive),
      s_(std::make_shared<State>(stepsPerSecond))
{
    std::shared_ptr<State> s = s_;
    drive.SetCommandHandler(kStreamIndex, [s](const std::vector<std::uint8_t>& data) { return s->TakePoint(data); });
    const auto answer = [s](const Request& request, bool quick) {
        std::lock_guard guard(s->lock);
        s->AdvanceLocked();
        if (s->refuseStatusReads != 0) {
            --s->refuseStatusReads;
            ++s->statusReadsRefused;
            Answer refused;
            refused.status = kStatusRefused;
            return refused;
        }
        std::vector<std::uint8_t> image;
        // Three points held during a motion read as 0x8003; a full buffer of 16 still fits the
        // five count bits.
        if (quick)
            pvt_generator::PutWord(image, s->QuickStatus());
        else
            image = s->StatusImage();
        // The reply has exactly the words asked for: zeros fill a longer read, and a one-word read
        // of the status block gets the status word alone.
        image.resize(std::size_t{request.words} * 2, 0);
        Answer a;
        a.data = std::move(image);
        return a;
    };
    drive.SetReadHandler(kStatusIndex, [answer](const Request& request) { return answer(request, false); });
    drive.SetReadHandler(kQuickStatusIndex, [answer](const Request& request) { return answer(request, true); });
}

PvtGenerator::~PvtGenerator()
{
    drive_.SetCommandHandler(kStreamIndex, {});
    drive_.SetReadHandler(kStatusIndex, {});
    drive_.SetReadHandler(kQuickStatusIndex, {});
    if (CanOpenNode* node = served_.Node())
        node->SetFrameHandler({});
}

void PvtGenerator::ServeCan(CanOpenNode& node)
{
    std::shared_ptr<State> s = s_;
    CanOpenNode* n = &node;
    node.SetFrameHandler([s, n](std::uint32_t id, const std::vector<std::uint8_t>& data) {
        // The node is asked before the lock is taken, so the lock is not held across these calls
        // into it. The identifiers are looked up for each frame, so a change to the PDO objects
        // counts from the next one.
        const bool operational = n->State() == pvt_generator::kOperational;
        const std::optional<std::uint32_t> pointId = pvt_generator::ValidCobId(*n, pvt_generator::kPointPdo);
        const std::optional<std::uint32_t> startId = pvt_generator::ValidCobId(*n, pvt_generator::kStartPdo);
        std::lock_guard guard(s->lock);
        if (!operational)
            return;
        // A valid start PDO replaces 0x500 rather than adding to it. If both identifiers match,
        // the frame is taken as a point.
        if (pointId && id == *pointId)
            s->TakeCanPointLocked(data);
        else if (id == startId.value_or(pvt_generator::kFixedStartId))
            s->StartLocked();
    });
    // A status value by its field: refused while the test asks so.
    const auto field = [s](std::vector<std::uint8_t>* value, std::size_t width, auto pick) -> std::uint32_t {
        std::lock_guard guard(s->lock);
        s->AdvanceLocked();
        if (s->refuseStatusReads != 0) {
            --s->refuseStatusReads;
            ++s->statusReadsRefused;
            return CanOpenNode::kAbortNotStored;
        }
        // pick runs under the lock, and its result goes out low byte first in width bytes: 16
        // points held read as 10 00 00 00 in a 4-byte field.
        const std::size_t v = pick(*s);
        value->clear();
        for (std::size_t i = 0; i < width; ++i)
            value->push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
        return 0;
    };
    served_.Serve(
        node, pvt_generator::kBuffer, pvt_generator::kBufferPosition,
        [field](std::vector<std::uint8_t>* v) { return field(v, 4, [](const State& st) { return st.buffer.size(); }); },
        {});
    served_.Serve(node, pvt_generator::kBuffer, pvt_generator::kBufferClear, {},
                  [s](const std::vector<std::uint8_t>& value) -> std::uint32_t {
                      std::lock_guard guard(s->lock);
                      // Another value, or an empty one, is accepted without effect. The expected
                      // sequence number survives a clear.
                      if (!value.empty() && value[0] == 0) {
                          s->buffer.clear();
                          s->running = false;
                      }
                      return 0;
                  });
    // Sub-indexes 1 to 3 carry the same values, in the same order, as the words of StatusImage.
    served_.Serve(node, pvt_generator::kStatusObject, 1,
                  [field](std::vector<std::uint8_t>* v) {
                      return field(v, 2, [](const State& st) -> std::size_t { return st.running ? 1 : 0; });
                  },
                  {});
    served_.Serve(
        node, pvt_generator::kStatusObject, 2,
        [field](std::vector<std::uint8_t>* v) { return field(v, 2, [](const State& st) { return st.buffer.size(); }); },
        {});
    served_.Serve(node, pvt_generator::kStatusObject, 3,
                  [field](std::vector<std::uint8_t>* v) {
                      return field(v, 2, [](const State& st) -> std::size_t { return st.nextSequence; });
                  },
                  {});
    served_.Serve(node, pvt_generator::kQuickStatusObject, 1,
                  [field](std::vector<std::uint8_t>* v) {
                      return field(v, 2, [](const State& st) -> std::size_t { return st.QuickStatus(); });
                  },
                  {});
}

std::vector<std::uint8_t> PvtGenerator::State::StatusImage() const
{
    std::vector<std::uint8_t> image;
    pvt_generator::PutWord(image, running ? 1 : 0);
    pvt_generator::PutWord(image, buffer.size());
    pvt_generator::PutWord(image, nextSequence);
    return image;
}

std::uint8_t PvtGenerator::State::TakePoint(const std::vector<std::uint8_t>& data)
{
    std::lock_guard guard(lock);
    // Points whose time has come leave first, which can free a place before the capacity check.
    AdvanceLocked();
    // Covers each kind of write, starts and clears included, and comes before the length check.
    if (refuseWrites != 0) {
        --refuseWrites;
        ++rejected;
        return kStatusRefused;
    }
    if (data.size() < pvt_generator::kPointBytes) {
        ++rejected;
        return kStatusRefused;
    }
    PvtPoint p;
    p.position = static_cast<std::int32_t>(pvt_generator::Little(data, 0, 4));
    p.velocity = static_cast<std::int32_t>(pvt_generator::Little(data, 4, 4));
    p.time = static_cast<std::uint16_t>(pvt_generator::Little(data, 8, 2));
    p.sequence = static_cast<std::uint16_t>(pvt_generator::Little(data, 10, 2));
    p.kind = static_cast<std::uint16_t>(pvt_generator::Little(data, 12, 2));
    p.extra = static_cast<std::uint16_t>(pvt_generator::Little(data, 14, 2));
    // With 1000 steps per second a time of 20 lasts 0.02 s.
    p.seconds = p.time / stepsPerSecond;
    if (p.kind == pvt_generator::kStart) {
        StartLocked();
        return kStatusSuccess;
    }
    // Without the value 16 in extra the motion stops but the points stay queued. nextSequence is
    // left alone in both cases.
    if (p.kind == pvt_generator::kClear) {
        if (p.extra == pvt_generator::kClearAll)
            buffer.clear();
        running = false;
        return kStatusSuccess;
    }
    if (p.kind == pvt_generator::kArm)
        ++arms;
    if (p.kind != pvt_generator::kData)
        return kStatusSuccess;  // arm and other commands: taken
    return BufferLocked(p) ? kStatusSuccess : kStatusRefused;
}

void PvtGenerator::State::StartLocked()
{
    ++starts;
    // A start during a motion is counted but leaves the timing alone; resetting segmentEnd would
    // cut the current segment short.
    if (!running) {
        running = true;
        starved = false;
        segmentEnd = std::chrono::steady_clock::now();
    }
}

bool PvtGenerator::State::BufferLocked(const PvtPoint& p)
{
    // The number must match exactly. After a refusal nextSequence stays as it was, so the same
    // point can be sent again.
    if (buffer.size() >= kCapacity || p.sequence != nextSequence) {
        ++rejected;
        return false;
    }
    buffer.push_back(p);
    received.push_back(p);
    mostHeld = std::max(mostHeld, buffer.size());
    // After 255 comes 0, and a zero-time point restarts at 0 whatever its own number.
    nextSequence = p.time == 0 ? 0 : static_cast<std::uint16_t>((p.sequence + 1) % 256);
    starved = false;
    return true;
}

void PvtGenerator::State::TakeCanPointLocked(const std::vector<std::uint8_t>& data)
{
    AdvanceLocked();
    // A frame carries no answer: a refused point is only counted.
    if (data.size() < pvt_generator::kCanPointBytes) {
        ++rejected;
        return;
    }
    PvtPoint p;
    p.position = pvt_generator::Signed24(pvt_generator::Little(data, 0, 3));
    p.velocity = pvt_generator::Signed24(pvt_generator::Little(data, 3, 3));
    p.time = data[6];
    p.sequence = data[7];
    p.kind = pvt_generator::kData;
    // Here the time is in milliseconds, whatever stepsPerSecond says: 50 gives 0.05 s, and the
    // single byte limits a segment to 0.255 s.
    p.seconds = p.time / 1000.0;
    BufferLocked(p);
}

void PvtGenerator::State::AdvanceLocked()
{
    if (!running)
        return;
    const auto now = std::chrono::steady_clock::now();
    bool changed = false;
    // One call can catch up several points, since segmentEnd moves on from its planned time and
    // not from now. Take three 10 ms points, a start at 0 and a call at 25 ms: they fall due at 0,
    // 10 and 20, so all three leave and segmentEnd is 30 ms.
    while (!buffer.empty() && now >= segmentEnd) {
        const PvtPoint p = buffer.front();
        buffer.pop_front();
        consumed.push_back(p);
        changed = true;
        segmentEnd +=
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(p.seconds));
        if (p.time == 0) {
            // The end point: the motion is over.
            running = false;
            // Points queued behind the end point stay in the buffer for the next start.
            break;
        }
    }
    // An empty buffer alone is no underrun; the last segment must have run out too. In the example
    // above nothing is counted at 25 ms, and a call from 30 ms on counts one.
    if (running && buffer.empty() && now >= segmentEnd && !starved) {
        starved = true;
        ++underruns;
    }
    if (changed)
        consumedChanged.notify_all();
}

std::vector<PvtPoint> PvtGenerator::Received() const
{
    std::lock_guard guard(s_->lock);
    return s_->received;
}

std::vector<PvtPoint> PvtGenerator::Consumed() const
{
    std::lock_guard guard(s_->lock);
    return s_->consumed;
}

// Does not advance the motion, so it gives the count as of the last change to the buffer, unlike
// Running, which catches up first.
std::size_t PvtGenerator::Held() const
{
    std::lock_guard guard(s_->lock);
    return s_->buffer.size();
}

std::size_t PvtGenerator::MostHeld() const
{
    std::lock_guard guard(s_->lock);
    return s_->mostHeld;
}

std::size_t PvtGenerator::Underruns() const
{
    // The drive's clock runs on whether or not anyone reads its status: a
    // buffer that ran dry after the last status read is an underrun too.
    std::lock_guard guard(s_->lock);
    s_->AdvanceLocked();
    return s_->underruns;
}

std::size_t PvtGenerator::Rejected() const
{
    std::lock_guard guard(s_->lock);
    return s_->rejected;
}

bool PvtGenerator::Running() const
{
    std::lock_guard guard(s_->lock);
    s_->AdvanceLocked();
    return s_->running;
}

// Replaces what was left of an earlier request, so 0 cancels it.
void PvtGenerator::RefuseWrites(std::size_t count)
{
    std::lock_guard guard(s_->lock);
    s_->refuseWrites = count;
}

void PvtGenerator::RefuseStatusReads(std::size_t count)
{
    std::lock_guard guard(s_->lock);
    s_->refuseStatusReads = count;
}

std::size_t PvtGenerator::StatusReadsRefused() const
{
    std::lock_guard guard(s_->lock);
    return s_->statusReadsRefused;
}

void PvtGenerator::Drop(std::size_t count)
{
    std::lock_guard guard(s_->lock);
    // Stops early when the buffer runs out. Neither segmentEnd nor running changes, so the motion
    // keeps its timing with fewer points left.
    for (std::size_t i = 0; i < count && !s_->buffer.empty(); ++i) {
        s_->consumed.push_back(s_->buffer.front());
        s_->buffer.pop_front();
    }
}

std::size_t PvtGenerator::Arms() const
{
    std::lock_guard guard(s_->lock);
    return s_->arms;
}

std::size_t PvtGenerator::Starts() const
{
    std::lock_guard guard(s_->lock);
    return s_->starts;
}

void PvtGenerator::SetNextSequence(std::uint16_t next)
{
    std::lock_guard guard(s_->lock);
    s_->nextSequence = next;
}

// The count runs from the generator's construction, not from this call, and includes points taken
// by Drop.
bool PvtGenerator::WaitConsumed(std::size_t count, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock guard(s_->lock);
    for (;;) {
        s_->AdvanceLocked();
        // Tested before the deadline, so a zero timeout still succeeds when enough points are
        // already gone.
        if (s_->consumed.size() >= count)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // The clock moves on by itself: look again shortly.
        s_->consumedChanged.wait_for(guard, std::chrono::milliseconds(5));
    }
}

}  // namespace drivesim
