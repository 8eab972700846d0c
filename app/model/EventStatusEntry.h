/*
 * Stores the state of a single event as plain values, with setters that accept what they are given
 * without checks. Equals and CopyFrom share the member list in Fields(), so the two cover the same
 * members. Copy construction and assignment are deleted, which leaves CopyFrom as the way to
 * duplicate an entry.
 */
#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// The status of one event: present now, latched since the last reset, and
// how often it occurred.
class EventStatusEntry {
public:
    EventStatusEntry() = default;
    EventStatusEntry(const EventStatusEntry&) = delete;
    EventStatusEntry& operator=(const EventStatusEntry&) = delete;

    bool Equals(const EventStatusEntry& other) const;
    void CopyFrom(const EventStatusEntry& other);

    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    bool GetActive() const { return m_active; }
    void SetActive(bool value) { m_active = value; }
    bool GetLatched() const { return m_latched; }
    void SetLatched(bool value) { m_latched = value; }
    int32_t GetCount() const { return m_count; }
    void SetCount(int32_t value) { m_count = value; }

private:
    // The index is listed along with the state, so it takes part in comparison and copying; a new
    // member needs an entry here too.
    static constexpr auto Fields()
    {
        return std::tuple{&EventStatusEntry::m_index, &EventStatusEntry::m_active, &EventStatusEntry::m_latched,
                          &EventStatusEntry::m_count};
    }

    int32_t m_index = 0;
    bool m_active = false;
    bool m_latched = false;
    int32_t m_count = 0;
};

inline bool EventStatusEntry::Equals(const EventStatusEntry& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void EventStatusEntry::CopyFrom(const EventStatusEntry& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
