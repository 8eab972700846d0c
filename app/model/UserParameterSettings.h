#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The user parameters the drive keeps for the user. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class UserParameterSettings {
public:
    UserParameterSettings() = default;
    UserParameterSettings(const UserParameterSettings&) = delete;
    UserParameterSettings& operator=(const UserParameterSettings&) = delete;

    bool Equals(const UserParameterSettings& other) const;
    void CopyFrom(const UserParameterSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool UserParameterSettings::Equals(const UserParameterSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void UserParameterSettings::CopyFrom(const UserParameterSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
