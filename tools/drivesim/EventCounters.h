#pragma once
// The drive's event counters (serial index 0x28): each time one of the
// events the drive counts comes on in its present status (0x02), the
// event's 16-bit counter goes up by one (and stays at 65535). The counters
// sit where the firmware's layout of the block puts them: from level 7
// behind the six-byte run time, in the layout's own order.
//
// Counted: the events the simulated drive shows (software disable, zero
// velocity, at command, position following error, motor over speed,
// software stop, home active and home done, phase detect done).
//
// Every member function may be called from any thread.

#include <cstdint>
#include <memory>

namespace drivesim {

class DriveSimulator;

class EventCounters {
public:
    static constexpr std::uint16_t kCountersIndex = 0x28;

    // Counts on `drive`, a drive of `featureLevel`; attach it after the
    // behaviours that show the events, so that it sees an access's events
    // at that access.
    EventCounters(DriveSimulator& drive, std::uint32_t featureLevel);
    EventCounters(const EventCounters&) = delete;
    EventCounters& operator=(const EventCounters&) = delete;
    ~EventCounters();

    // The byte offset of counter `id` (0x380000 + n) in the block at
    // `featureLevel`; none when the layout has no such counter.
    static bool OffsetOf(std::uint32_t featureLevel, std::uint32_t id, std::size_t& offset);

private:
    struct State;
    DriveSimulator& drive_;
    std::shared_ptr<State> s_;
    int hookId_ = 0;
};

}  // namespace drivesim
