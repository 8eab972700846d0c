#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The user's own units. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class UserUnitSettings {
public:
    UserUnitSettings() = default;
    UserUnitSettings(const UserUnitSettings&) = delete;
    UserUnitSettings& operator=(const UserUnitSettings&) = delete;

    bool Equals(const UserUnitSettings& other) const;
    void CopyFrom(const UserUnitSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool UserUnitSettings::Equals(const UserUnitSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void UserUnitSettings::CopyFrom(const UserUnitSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
