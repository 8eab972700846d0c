#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

// One queued PVT point in drive units. The CAN form has no use for the clear
// count; its packer sends the time and the sequence number.
struct PvtPointRecord {
    double relativePosition = 0.0;
    double absolutePosition = 0.0;
    double velocity = 0.0;
    double acceleration = 0.0;
    int32_t time = 0;
    uint32_t clearCount = 0;
    uint32_t sequenceNumber = 0;
    uint32_t kind = 0;
    uint32_t state = 0;
    uint32_t applicationId = 0;
};

// The point queue of a PVT block with its own lock, taken around every
// removal and insertion (the packer takes the front point on the
// communication thread while callers queue more). A copy carries the points,
// not the lock.
class PvtPointQueue {
public:
    PvtPointQueue() = default;
    PvtPointQueue(const PvtPointQueue& other);
    PvtPointQueue& operator=(const PvtPointQueue& other);

    std::unique_lock<std::mutex> Lock() const { return std::unique_lock<std::mutex>(lock_); }

    // Removes the front point into `point`; false (point untouched) when empty.
    bool PopFront(PvtPointRecord& point);

    // The points; touch them only while holding Lock().
    std::deque<PvtPointRecord> points;

private:
    mutable std::mutex lock_;
};
