/*
 * Keeps seven doubles behind index-checked access and leaves comparing and copying to the shared
 * record helpers. The array is listed as one field, so changing kValueCount needs no change to
 * Fields().
 */
#pragma once

#include "app/model/RecordFields.h"

#include <array>
#include <cstddef>
#include <tuple>

namespace qvx_drive {

// Seven live values of a status window (positions or velocities).
class StatusWindowSettings {
public:
    static constexpr int kValueCount = 7;

    StatusWindowSettings() = default;
    StatusWindowSettings(const StatusWindowSettings&) = delete;
    StatusWindowSettings& operator=(const StatusWindowSettings&) = delete;

    bool Equals(const StatusWindowSettings& other) const;
    void CopyFrom(const StatusWindowSettings& other);

    // Values 0 to 6; others read 0 and are not stored.
    double GetValue(int index) const { return HasValue(index) ? m_values[static_cast<std::size_t>(index)] : 0.0; }
    void SetValue(int index, double value)
    {
        if (HasValue(index))
            m_values[static_cast<std::size_t>(index)] = value;
    }

private:
    static constexpr auto Fields() { return std::tuple{&StatusWindowSettings::m_values}; }
    // Both accessors ask here before they cast to size_t, since the cast would turn -1 into a huge
    // index.
    static bool HasValue(int index) { return index >= 0 && index < kValueCount; }

    // The empty braces zero the array, so a new record reads 0 throughout.
    std::array<double, kValueCount> m_values{};
};

inline bool StatusWindowSettings::Equals(const StatusWindowSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void StatusWindowSettings::CopyFrom(const StatusWindowSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
