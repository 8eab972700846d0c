#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The position indications. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class PositionIndicationSettings {
public:
    PositionIndicationSettings() = default;
    PositionIndicationSettings(const PositionIndicationSettings&) = delete;
    PositionIndicationSettings& operator=(const PositionIndicationSettings&) = delete;

    bool Equals(const PositionIndicationSettings& other) const;
    void CopyFrom(const PositionIndicationSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool PositionIndicationSettings::Equals(const PositionIndicationSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void PositionIndicationSettings::CopyFrom(const PositionIndicationSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
