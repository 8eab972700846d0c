/*
 * Keeps five numbers in a fixed array reached by index, with each access checked by HasValue.
 * Equals and CopyFrom pass the array as a single field, and the RecordFields.h helpers then go
 * through it element by element.
 */
#pragma once

#include "app/model/RecordFields.h"

#include <array>
#include <tuple>

namespace qvx_drive {

// The power bridge's five status values.
class PowerBridgeStatusSettings {
public:
    static constexpr int kValueCount = 5;

    PowerBridgeStatusSettings() = default;
    PowerBridgeStatusSettings(const PowerBridgeStatusSettings&) = delete;
    PowerBridgeStatusSettings& operator=(const PowerBridgeStatusSettings&) = delete;

    bool Equals(const PowerBridgeStatusSettings& other) const;
    void CopyFrom(const PowerBridgeStatusSettings& other);

    // Values 0 to 4; others read 0 and are not stored.
    double GetValue(int index) const { return HasValue(index) ? m_values[static_cast<std::size_t>(index)] : 0.0; }
    void SetValue(int index, double value)
    {
        // An index such as -1 or 5 is dropped silently, so the caller gets no sign that nothing
        // was stored.
        if (HasValue(index))
            m_values[static_cast<std::size_t>(index)] = value;
    }

private:
    static constexpr auto Fields() { return std::tuple{&PowerBridgeStatusSettings::m_values}; }
    // Must run before the index is cast to std::size_t, since a negative index would turn into a
    // huge one.
    static bool HasValue(int index) { return index >= 0 && index < kValueCount; }

    std::array<double, kValueCount> m_values{};
};

inline bool PowerBridgeStatusSettings::Equals(const PowerBridgeStatusSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void PowerBridgeStatusSettings::CopyFrom(const PowerBridgeStatusSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
