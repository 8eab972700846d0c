#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// Phase detection. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class PhaseDetectSettings {
public:
    PhaseDetectSettings() = default;
    PhaseDetectSettings(const PhaseDetectSettings&) = delete;
    PhaseDetectSettings& operator=(const PhaseDetectSettings&) = delete;

    bool Equals(const PhaseDetectSettings& other) const;
    void CopyFrom(const PhaseDetectSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool PhaseDetectSettings::Equals(const PhaseDetectSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void PhaseDetectSettings::CopyFrom(const PhaseDetectSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
