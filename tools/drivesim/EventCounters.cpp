/*
 * Counts events by their rising edge: a hook on the drive's accesses compares each event's state
 * with that at the access before and raises the matching counter in the block image. The
 * constructor works out once, from the feature level, where the counters lie, and then registers
 * the hook; the destructor removes it. The hook and the object share one State, whose lock guards
 * the remembered states. Offsets come from a table of layouts that lists counters as runs of
 * consecutive ids.
 */
#include "tools/drivesim/EventCounters.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "tools/drivesim/DriveProcedures.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/ImageBytes.h"

namespace drivesim {

namespace {
namespace event_counters {

using Images = std::map<std::uint16_t, std::vector<std::uint8_t>>;

constexpr std::uint32_t kFirstCounter = 0x380000;
// The run time is not a 16-bit counter, so OffsetOf refuses this id and only steps over its six
// bytes where the layout has them.
constexpr std::uint32_t kRunTime = 0x38003C;
constexpr std::size_t kRunTimeBytes = 6;

// The events counted, by their number, and their counters.
constexpr std::pair<int, std::uint32_t> kCounted[] = {
    {1, 0x380042},   // software disable
    {15, 0x380020},  // phase detect done
    {16, 0x380024},  // zero velocity
    {17, 0x380023},  // at command
    {23, 0x38002B},  // position following error
    {28, 0x380030},  // home active
    {30, 0x380039},  // home done
    {38, 0x38003A},  // software stop
    {55, 0x380022},  // motor over speed
};

// A run of counters in sub-index order: ids first to last.
struct Run {
    // Both ends belong to the run, which therefore holds last - first + 1 counters.
    std::uint32_t first;
    std::uint32_t last;
};
// Applies from its level up to the next entry's. The runs stand in storage order, which need not
// follow the ids.
struct Layout {
    std::uint32_t fromLevel;
    bool runTime;
    std::vector<Run> runs;
};

const std::vector<Layout>& Layouts()
{
    // Entries must stay in ascending order of level, because OffsetOf keeps the last one that does
    // not exceed the drive's level.
    static const std::vector<Layout> layouts = {
        {1, false, {{0x380000, 0x38002E}}},
        {2, false, {{0x380000, 0x380036}}},
        {4, false, {{0x380000, 0x380039}}},
        {6, false, {{0x380000, 0x38003B}}},
        {7, true, {{0x380003, 0x38003B}}},
        {10, true, {{0x380003, 0x38003B}, {0x38003F, 0x380041}}},
        {11, true, {{0x380003, 0x38003B}, {0x38003F, 0x380041}, {0x38003D, 0x38003E}}},
        {12,
         true,
         {{0x380003, 0x38001A},
          {0x38001D, 0x38001F},
          {0x380021, 0x38002D},
          {0x380032, 0x380038},
          {0x38003A, 0x38003B},
          {0x38003D, 0x38003E}}},
        {22,
         true,
         {{0x380003, 0x380011},
          {0x380042, 0x380043},
          {0x380014, 0x38001A},
          {0x380044, 0x380044},
          {0x38001F, 0x38001F},
          {0x380021, 0x38002D},
          {0x380032, 0x380038},
          {0x38003A, 0x38003B},
          {0x38003D, 0x38003E}}},
        {51,
         true,
         {{0x380003, 0x380011},
          {0x380042, 0x380043},
          {0x380014, 0x38001A},
          {0x380044, 0x380044},
          {0x38001F, 0x38001F},
          {0x380021, 0x38002D},
          {0x380032, 0x380038},
          {0x38003A, 0x38003B},
          {0x38003D, 0x38003E},
          {0x380045, 0x380045}}},
    };
    return layouts;
}

}  // namespace event_counters
}  // namespace

struct EventCounters::State {
    std::mutex lock;
    // The counted events and their counters' offsets in the block, as the
    // drive's level lays it out.
    std::vector<std::pair<int, std::size_t>> counted;
    std::map<int, bool> shown;
    // The events present when the counting starts are not counted.
    bool first = true;

    void OnAccess(event_counters::Images& images)
    {
        std::lock_guard guard(lock);
        // The first access only records which events are on; an event already on must go off and
        // come on again before it counts.
        const bool counting = !first;
        first = false;
        const auto block = images.find(kCountersIndex);
        for (const auto& [event, at] : counted) {
            const bool on = DriveProcedures::StatusEvent(images, event);
            bool& was = shown[event];
            if (counting && on && !was && block != images.end()) {
                // A counter at 65534 still goes to 65535, where it stops instead of wrapping to 0.
                if (const std::uint32_t count = image_bytes::Word(block->second, at); count < 0xFFFF)
                    image_bytes::PutWord(block->second, at, count + 1);
            }
            // Updated whether or not a counter moved, so an event that stays on counts once and
            // not at each access.
            was = on;
        }
    }
};

EventCounters::EventCounters(DriveSimulator& drive, std::uint32_t featureLevel)
    : drive_(drive),
      s_(std::make_shared<State>())
{
    // Events whose counter the layout lacks are left out, such as event 1 (0x380042) at level 7 or
    // event 15 (0x380020) at level 12.
    for (const auto& [event, id] : event_counters::kCounted)
        if (std::size_t at = 0; OffsetOf(featureLevel, id, at))
            s_->counted.emplace_back(event, at);
    // The hook holds its own share of the state and does not refer to this object. It is added
    // last, once the list it walks is complete.
    std::shared_ptr<State> s = s_;
    hookId_ = drive_.AddAccessHook([s](std::uint16_t, bool, event_counters::Images& images) { s->OnAccess(images); });
}

EventCounters::~EventCounters()
{
    drive_.RemoveAccessHook(hookId_);
}

bool EventCounters::OffsetOf(std::uint32_t featureLevel, std::uint32_t id, std::size_t& offset)
{
    const event_counters::Layout* layout = nullptr;
    // A level between two entries takes the lower one: level 9 uses the layout from level 7. Level
    // 0 finds none.
    for (const event_counters::Layout& l : event_counters::Layouts())
        if (l.fromLevel <= featureLevel)
            layout = &l;
    if (layout == nullptr || id == event_counters::kRunTime || id < event_counters::kFirstCounter)
        return false;
    // Each counter passed adds two bytes. For 0x380042 at level 22, six bytes of run time and the
    // 15 counters 0x380003 to 0x380011 (30 bytes) give offset 36.
    std::size_t at = layout->runTime ? event_counters::kRunTimeBytes : 0;
    for (const event_counters::Run& run : layout->runs) {
        if (id >= run.first && id <= run.last) {
            offset = at + 2 * (id - run.first);
            return true;
        }
        at += 2 * (run.last - run.first + 1);
    }
    // The id lies in none of the runs; offset keeps the caller's value.
    return false;
}

}  // namespace drivesim
