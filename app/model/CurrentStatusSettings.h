#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The current status values. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class CurrentStatusSettings {
public:
    CurrentStatusSettings() = default;
    CurrentStatusSettings(const CurrentStatusSettings&) = delete;
    CurrentStatusSettings& operator=(const CurrentStatusSettings&) = delete;

    bool Equals(const CurrentStatusSettings& other) const;
    void CopyFrom(const CurrentStatusSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool CurrentStatusSettings::Equals(const CurrentStatusSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void CurrentStatusSettings::CopyFrom(const CurrentStatusSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
