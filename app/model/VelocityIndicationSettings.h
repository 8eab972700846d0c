#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The velocity indications. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class VelocityIndicationSettings {
public:
    VelocityIndicationSettings() = default;
    VelocityIndicationSettings(const VelocityIndicationSettings&) = delete;
    VelocityIndicationSettings& operator=(const VelocityIndicationSettings&) = delete;

    bool Equals(const VelocityIndicationSettings& other) const;
    void CopyFrom(const VelocityIndicationSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool VelocityIndicationSettings::Equals(const VelocityIndicationSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void VelocityIndicationSettings::CopyFrom(const VelocityIndicationSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
