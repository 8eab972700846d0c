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

PvtGenerator::PvtGenerator(DriveSimulator& drive, double stepsPerSecond) : stepsPerSecond_(stepsPerSecond)
{
    drive.SetCommandHandler(kStreamIndex, [this](const std::vector<std::uint8_t>& data) { return TakePoint(data); });
    const auto answer = [this](const Request& request, bool quick) {
        std::lock_guard guard(lock_);
        AdvanceLocked();
        std::vector<std::uint8_t> image;
        if (quick)
            PutWord(image, buffer_.size() & 0x1F);
        else
            image = StatusImage();
        image.resize(std::size_t{request.words} * 2, 0);
        Answer a;
        a.data = std::move(image);
        return a;
    };
    drive.SetReadHandler(kStatusIndex, [answer](const Request& request) { return answer(request, false); });
    drive.SetReadHandler(kQuickStatusIndex, [answer](const Request& request) { return answer(request, true); });
}

std::vector<std::uint8_t> PvtGenerator::StatusImage() const
{
    std::vector<std::uint8_t> image;
    PutWord(image, running_ ? 1 : 0);
    PutWord(image, buffer_.size());
    PutWord(image, nextSequence_);
    return image;
}

std::uint8_t PvtGenerator::TakePoint(const std::vector<std::uint8_t>& data)
{
    std::lock_guard guard(lock_);
    AdvanceLocked();
    if (refuseWrites_ != 0) {
        --refuseWrites_;
        ++rejected_;
        return kStatusRefused;
    }
    if (data.size() < kPointBytes) {
        ++rejected_;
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
        if (!running_) {
            running_ = true;
            starved_ = false;
            segmentEnd_ = std::chrono::steady_clock::now();
        }
        return kStatusSuccess;
    }
    if (p.kind == kClear) {
        if (p.extra == kClearAll)
            buffer_.clear();
        running_ = false;
        return kStatusSuccess;
    }
    if (p.kind != kData)
        return kStatusSuccess;  // arm and other commands: taken
    if (buffer_.size() >= kCapacity || p.sequence != nextSequence_) {
        ++rejected_;
        return kStatusRefused;
    }
    buffer_.push_back(p);
    received_.push_back(p);
    mostHeld_ = std::max(mostHeld_, buffer_.size());
    nextSequence_ = p.time == 0 ? 0 : static_cast<std::uint16_t>((p.sequence + 1) % 256);
    starved_ = false;
    return kStatusSuccess;
}

void PvtGenerator::AdvanceLocked()
{
    if (!running_)
        return;
    const auto now = std::chrono::steady_clock::now();
    bool changed = false;
    while (!buffer_.empty() && now >= segmentEnd_) {
        const PvtPoint p = buffer_.front();
        buffer_.pop_front();
        consumed_.push_back(p);
        changed = true;
        segmentEnd_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(p.time / stepsPerSecond_));
        if (p.time == 0) {
            // The end point: the motion is over.
            running_ = false;
            break;
        }
    }
    if (running_ && buffer_.empty() && now >= segmentEnd_ && !starved_) {
        starved_ = true;
        ++underruns_;
    }
    if (changed)
        consumedChanged_.notify_all();
}

std::vector<PvtPoint> PvtGenerator::Received() const
{
    std::lock_guard guard(lock_);
    return received_;
}

std::vector<PvtPoint> PvtGenerator::Consumed() const
{
    std::lock_guard guard(lock_);
    return consumed_;
}

std::size_t PvtGenerator::Held() const
{
    std::lock_guard guard(lock_);
    return buffer_.size();
}

std::size_t PvtGenerator::MostHeld() const
{
    std::lock_guard guard(lock_);
    return mostHeld_;
}

std::size_t PvtGenerator::Underruns() const
{
    std::lock_guard guard(lock_);
    return underruns_;
}

std::size_t PvtGenerator::Rejected() const
{
    std::lock_guard guard(lock_);
    return rejected_;
}

bool PvtGenerator::Running() const
{
    std::lock_guard guard(lock_);
    return running_;
}

void PvtGenerator::RefuseWrites(std::size_t count)
{
    std::lock_guard guard(lock_);
    refuseWrites_ = count;
}

void PvtGenerator::SetNextSequence(std::uint16_t next)
{
    std::lock_guard guard(lock_);
    nextSequence_ = next;
}

bool PvtGenerator::WaitConsumed(std::size_t count, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock guard(lock_);
    for (;;) {
        AdvanceLocked();
        if (consumed_.size() >= count)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // The clock moves on by itself: look again shortly.
        consumedChanged_.wait_for(guard, std::chrono::milliseconds(5));
    }
}

}  // namespace drivesim
