#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The CANopen settings. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class CANOpenSettings {
public:
    CANOpenSettings() = default;
    CANOpenSettings(const CANOpenSettings&) = delete;
    CANOpenSettings& operator=(const CANOpenSettings&) = delete;

    bool Equals(const CANOpenSettings& other) const;
    void CopyFrom(const CANOpenSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool CANOpenSettings::Equals(const CANOpenSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void CANOpenSettings::CopyFrom(const CANOpenSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
