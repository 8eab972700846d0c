#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The homing procedure. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class HomingSettings {
public:
    HomingSettings() = default;
    HomingSettings(const HomingSettings&) = delete;
    HomingSettings& operator=(const HomingSettings&) = delete;

    bool Equals(const HomingSettings& other) const;
    void CopyFrom(const HomingSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool HomingSettings::Equals(const HomingSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void HomingSettings::CopyFrom(const HomingSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
