/*
 * Holds a fixed array of event status records and one run-time total. The constructor numbers the
 * records by array position, and callers then reach them through GetEntry as pointers into this
 * object. Comparison and copying both pass the member list from Fields() to the shared record
 * helpers.
 */
#pragma once

#include "app/model/EventStatusEntry.h"
#include "app/model/RecordFields.h"

#include <array>
#include <tuple>

namespace qvx_drive {

// The status of the drive's 128 events and its total run time.
class EventSettings {
public:
    static constexpr int kEventCount = 128;

    EventSettings()
    {
        for (int i = 0; i < kEventCount; ++i)
            m_entries[i].SetIndex(i);
    }
    EventSettings(const EventSettings&) = delete;
    EventSettings& operator=(const EventSettings&) = delete;

    bool Equals(const EventSettings& other) const;
    void CopyFrom(const EventSettings& other);

    // Null for an event outside 0 to 127.
    EventStatusEntry* GetEntry(int event) { return event >= 0 && event < kEventCount ? &m_entries[event] : nullptr; }
    // The array is part of the object, so a returned pointer stays valid as long as these settings
    // exist.
    const EventStatusEntry* GetEntry(int event) const
    {
        return event >= 0 && event < kEventCount ? &m_entries[event] : nullptr;
    }
    // Seconds.
    double GetTotalRunTime() const { return m_totalRunTime; }
    void SetTotalRunTime(double seconds) { m_totalRunTime = seconds; }

private:
    // A new member must be added here as well, or Equals and CopyFrom will pass over it.
    static constexpr auto Fields() { return std::tuple{&EventSettings::m_entries, &EventSettings::m_totalRunTime}; }

    std::array<EventStatusEntry, kEventCount> m_entries;
    double m_totalRunTime = 0.0;
};

inline bool EventSettings::Equals(const EventSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void EventSettings::CopyFrom(const EventSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
