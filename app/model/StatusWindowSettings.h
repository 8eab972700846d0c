#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// A status window (position or velocity). A settings record: its fields join the field list
// below as the transfer that moves them is built.
class StatusWindowSettings {
public:
    StatusWindowSettings() = default;
    StatusWindowSettings(const StatusWindowSettings&) = delete;
    StatusWindowSettings& operator=(const StatusWindowSettings&) = delete;

    bool Equals(const StatusWindowSettings& other) const;
    void CopyFrom(const StatusWindowSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool StatusWindowSettings::Equals(const StatusWindowSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void StatusWindowSettings::CopyFrom(const StatusWindowSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
