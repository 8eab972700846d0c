/*
 * Holds two strings and hands one list of member pointers to the shared record helpers, which do
 * both the comparison and the copy. An object cannot be copied by construction or assignment, so
 * CopyFrom on an existing object is the way to duplicate it.
 */
#pragma once

#include "app/model/RecordFields.h"

#include <string>
#include <tuple>

namespace qvx_drive {

// The names the drive keeps for the user: the drive's own name and the name
// of its firmware. Both empty by default.
class UserParameterSettings {
public:
    UserParameterSettings() = default;
    UserParameterSettings(const UserParameterSettings&) = delete;
    UserParameterSettings& operator=(const UserParameterSettings&) = delete;

    bool Equals(const UserParameterSettings& other) const;
    void CopyFrom(const UserParameterSettings& other);

    const std::string& GetDriveName() const { return m_driveName; }
    void SetDriveName(const std::string& text) { m_driveName = text; }
    const std::string& GetFirmwareName() const { return m_firmwareName; }
    void SetFirmwareName(const std::string& text) { m_firmwareName = text; }

private:
    // A new member takes part in Equals and CopyFrom only once it is listed here.
    static constexpr auto Fields()
    {
        return std::tuple{&UserParameterSettings::m_driveName, &UserParameterSettings::m_firmwareName};
    }

    std::string m_driveName;
    std::string m_firmwareName;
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
