#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The drive's events and their status. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class EventSettings {
public:
    EventSettings() = default;
    EventSettings(const EventSettings&) = delete;
    EventSettings& operator=(const EventSettings&) = delete;

    bool Equals(const EventSettings& other) const;
    void CopyFrom(const EventSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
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
