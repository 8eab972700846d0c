#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// What the motion engine does at start-up. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class MotionEngineStartupSettings {
public:
    MotionEngineStartupSettings() = default;
    MotionEngineStartupSettings(const MotionEngineStartupSettings&) = delete;
    MotionEngineStartupSettings& operator=(const MotionEngineStartupSettings&) = delete;

    bool Equals(const MotionEngineStartupSettings& other) const;
    void CopyFrom(const MotionEngineStartupSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool MotionEngineStartupSettings::Equals(const MotionEngineStartupSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void MotionEngineStartupSettings::CopyFrom(const MotionEngineStartupSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
