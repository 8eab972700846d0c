#include "tools/drivesim/PvtGenerator.h"

#include <algorithm>

#include "tools/drivesim/DriveSimulator.h"

namespace drivesim {

namespace {

constexpr std::size_t kPointBytes = 16;
constexpr std::uint16_t kStart = 0;
constexpr std::uint16_t kClear = 1;
constexpr std::uint16_t kData = 3;
constexpr std::uint16_t kClearAll = 16;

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

}  // namespace

struct PvtGenerator::State {
    explicit State(double steps) : stepsPerSecond(steps) {}

    std::uint8_t TakePoint(const std::vector<std::uint8_t>& data);
    // Consumes the points whose time has come (lock held).
    void AdvanceLocked();
    std::vector<std::uint8_t> StatusImage() const;

    mutable std::mutex lock;
    std::condition_variable consumedChanged;
    const double stepsPerSecond;
    std::deque<PvtPoint> buffer;
    std::vector<PvtPoint> received;
    std::vector<PvtPoint> consumed;
    std::size_t mostHeld = 0;
    std::size_t underruns = 0;
    std::size_t rejected = 0;
    bool running = false;
    bool starved = false;
    std::size_t refuseWrites = 0;
    std::size_t refuseStatusReads = 0;
    std::size_t statusReadsRefused = 0;
    std::uint16_t nextSequence = 0;
    std::chrono::steady_clock::time_point segmentEnd;
};

PvtGenerator::PvtGenerator(DriveSimulator& drive, double stepsPerSecond)
    : drive_(drive), s_(std::make_shared<State>(stepsPerSecond))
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
        if (quick)
            PutWord(image, s->buffer.size() & 0x1F);
        else
            image = s->StatusImage();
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
}

std::vector<std::uint8_t> PvtGenerator::State::StatusImage() const
{
    std::vector<std::uint8_t> image;
    PutWord(image, running ? 1 : 0);
    PutWord(image, buffer.size());
    PutWord(image, nextSequence);
    return image;
}

std::uint8_t PvtGenerator::State::TakePoint(const std::vector<std::uint8_t>& data)
{
    std::lock_guard guard(lock);
    AdvanceLocked();
    if (refuseWrites != 0) {
        --refuseWrites;
        ++rejected;
        return kStatusRefused;
    }
    if (data.size() < kPointBytes) {
        ++rejected;
        return kStatusRefused;
    }
    PvtPoint p;
    p.position = static_cast<std::int32_t>(Little(data, 0, 4));
    p.velocity = static_cast<std::int32_t>(Little(data, 4, 4));
    p.time = static_cast<std::uint16_t>(Little(data, 8, 2));
    p.sequence = static_cast<std::uint16_t>(Little(data, 10, 2));
    p.kind = static_cast<std::uint16_t>(Little(data, 12, 2));
    p.extra = static_cast<std::uint16_t>(Little(data, 14, 2));
    if (p.kind == kStart) {
        if (!running) {
            running = true;
            starved = false;
            segmentEnd = std::chrono::steady_clock::now();
        }
        return kStatusSuccess;
    }
    if (p.kind == kClear) {
        if (p.extra == kClearAll)
            buffer.clear();
        running = false;
        return kStatusSuccess;
    }
    if (p.kind != kData)
        return kStatusSuccess;  // arm and other commands: taken
    if (buffer.size() >= kCapacity || p.sequence != nextSequence) {
        ++rejected;
        return kStatusRefused;
    }
    buffer.push_back(p);
    received.push_back(p);
    mostHeld = std::max(mostHeld, buffer.size());
    nextSequence = p.time == 0 ? 0 : static_cast<std::uint16_t>((p.sequence + 1) % 256);
    starved = false;
    return kStatusSuccess;
}

void PvtGenerator::State::AdvanceLocked()
{
    if (!running)
        return;
    const auto now = std::chrono::steady_clock::now();
    bool changed = false;
    while (!buffer.empty() && now >= segmentEnd) {
        const PvtPoint p = buffer.front();
        buffer.pop_front();
        consumed.push_back(p);
        changed = true;
        segmentEnd += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(p.time / stepsPerSecond));
        if (p.time == 0) {
            // The end point: the motion is over.
            running = false;
            break;
        }
    }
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
    std::lock_guard guard(s_->lock);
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
    return s_->running;
}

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
    for (std::size_t i = 0; i < count && !s_->buffer.empty(); ++i) {
        s_->consumed.push_back(s_->buffer.front());
        s_->buffer.pop_front();
    }
}

void PvtGenerator::SetNextSequence(std::uint16_t next)
{
    std::lock_guard guard(s_->lock);
    s_->nextSequence = next;
}

bool PvtGenerator::WaitConsumed(std::size_t count, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock guard(s_->lock);
    for (;;) {
        s_->AdvanceLocked();
        if (s_->consumed.size() >= count)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // The clock moves on by itself: look again shortly.
        s_->consumedChanged.wait_for(guard, std::chrono::milliseconds(5));
    }
}

}  // namespace drivesim
