#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The voltage indications. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class VoltageIndicationSettings {
public:
    VoltageIndicationSettings() = default;
    VoltageIndicationSettings(const VoltageIndicationSettings&) = delete;
    VoltageIndicationSettings& operator=(const VoltageIndicationSettings&) = delete;

    bool Equals(const VoltageIndicationSettings& other) const;
    void CopyFrom(const VoltageIndicationSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool VoltageIndicationSettings::Equals(const VoltageIndicationSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void VoltageIndicationSettings::CopyFrom(const VoltageIndicationSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
