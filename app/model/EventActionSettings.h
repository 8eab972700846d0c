#pragma once

#include "app/model/EventActionEntry.h"
#include "app/model/RecordFields.h"

#include <array>
#include <tuple>

namespace qvx_drive {

// The actions of the drive's events 0 to 79 and whether the motor's external
// brake is in use (which offers the brake actions 8 to 11).
class EventActionSettings {
public:
    static constexpr int kEventCount = 80;

    EventActionSettings()
    {
        for (int i = 0; i < kEventCount; ++i)
            m_entries[i].SetIndex(i);
    }
    EventActionSettings(const EventActionSettings&) = delete;
    EventActionSettings& operator=(const EventActionSettings&) = delete;

    bool Equals(const EventActionSettings& other) const;
    void CopyFrom(const EventActionSettings& other);

    // Null for an event outside 0 to 79.
    EventActionEntry* GetEntry(int event) { return event >= 0 && event < kEventCount ? &m_entries[event] : nullptr; }
    const EventActionEntry* GetEntry(int event) const
    {
        return event >= 0 && event < kEventCount ? &m_entries[event] : nullptr;
    }

    bool GetBrakeActionsEnabled() const { return m_brakeActionsEnabled; }
    // On: action 1 becomes 8 (else 10) and 4 becomes 9 (else 11) where the
    // entry allows it. Off: 8 and 10 become 1, 9 and 11 become 4 where allowed.
    void SetBrakeActionsEnabled(bool enabled);
    // The flag alone, as the drive reports it; the actions stay.
    void StoreBrakeActionsEnabled(bool enabled) { m_brakeActionsEnabled = enabled; }

private:
    static constexpr auto Fields()
    {
        return std::tuple{&EventActionSettings::m_entries, &EventActionSettings::m_brakeActionsEnabled};
    }

    std::array<EventActionEntry, kEventCount> m_entries;
    bool m_brakeActionsEnabled = false;
};

inline bool EventActionSettings::Equals(const EventActionSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void EventActionSettings::CopyFrom(const EventActionSettings& other)
{
    RecordCopy(*this, other, Fields());
}

inline void EventActionSettings::SetBrakeActionsEnabled(bool enabled)
{
    for (EventActionEntry& entry : m_entries) {
        const int32_t action = entry.GetAction();
        if (enabled) {
            if (action == 1 || action == 4) {
                const int32_t braked = action == 1 ? 8 : 9;
                if (entry.IsActionAllowed(braked))
                    entry.SetAction(braked);
                else
                    entry.SetAction(braked + 2);
            }
        } else if (action == 8 || action == 10) {
            entry.SetAction(1);
        } else if (action == 9 || action == 11) {
            entry.SetAction(4);
        }
    }
    m_brakeActionsEnabled = enabled;
}

}  // namespace qvx_drive
