#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The drive's start-up options. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class StartupOptionsSettings {
public:
    StartupOptionsSettings() = default;
    StartupOptionsSettings(const StartupOptionsSettings&) = delete;
    StartupOptionsSettings& operator=(const StartupOptionsSettings&) = delete;

    bool Equals(const StartupOptionsSettings& other) const;
    void CopyFrom(const StartupOptionsSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool StartupOptionsSettings::Equals(const StartupOptionsSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void StartupOptionsSettings::CopyFrom(const StartupOptionsSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
