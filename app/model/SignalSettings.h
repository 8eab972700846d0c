#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The scope signals the drive offers. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class SignalSettings {
public:
    SignalSettings() = default;
    SignalSettings(const SignalSettings&) = delete;
    SignalSettings& operator=(const SignalSettings&) = delete;

    bool Equals(const SignalSettings& other) const;
    void CopyFrom(const SignalSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool SignalSettings::Equals(const SignalSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void SignalSettings::CopyFrom(const SignalSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
