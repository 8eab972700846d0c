#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The velocity loop's gains. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class VelocityLoopSettings {
public:
    VelocityLoopSettings() = default;
    VelocityLoopSettings(const VelocityLoopSettings&) = delete;
    VelocityLoopSettings& operator=(const VelocityLoopSettings&) = delete;

    bool Equals(const VelocityLoopSettings& other) const;
    void CopyFrom(const VelocityLoopSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool VelocityLoopSettings::Equals(const VelocityLoopSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void VelocityLoopSettings::CopyFrom(const VelocityLoopSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
