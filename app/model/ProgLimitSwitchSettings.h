#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The programmable limit switches. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class ProgLimitSwitchSettings {
public:
    ProgLimitSwitchSettings() = default;
    ProgLimitSwitchSettings(const ProgLimitSwitchSettings&) = delete;
    ProgLimitSwitchSettings& operator=(const ProgLimitSwitchSettings&) = delete;

    bool Equals(const ProgLimitSwitchSettings& other) const;
    void CopyFrom(const ProgLimitSwitchSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool ProgLimitSwitchSettings::Equals(const ProgLimitSwitchSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void ProgLimitSwitchSettings::CopyFrom(const ProgLimitSwitchSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
