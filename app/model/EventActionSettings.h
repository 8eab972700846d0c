#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// What the drive does on each event. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class EventActionSettings {
public:
    EventActionSettings() = default;
    EventActionSettings(const EventActionSettings&) = delete;
    EventActionSettings& operator=(const EventActionSettings&) = delete;

    bool Equals(const EventActionSettings& other) const;
    void CopyFrom(const EventActionSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool EventActionSettings::Equals(const EventActionSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void EventActionSettings::CopyFrom(const EventActionSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
