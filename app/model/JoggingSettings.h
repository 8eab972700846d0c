#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// Jogging. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class JoggingSettings {
public:
    JoggingSettings() = default;
    JoggingSettings(const JoggingSettings&) = delete;
    JoggingSettings& operator=(const JoggingSettings&) = delete;

    bool Equals(const JoggingSettings& other) const;
    void CopyFrom(const JoggingSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool JoggingSettings::Equals(const JoggingSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void JoggingSettings::CopyFrom(const JoggingSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
