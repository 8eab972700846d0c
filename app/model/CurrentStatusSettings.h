/*
 * Stores nineteen doubles reached by index, with HasValue guarding both reads and writes so that a
 * bad index never touches the array. Equals and CopyFrom hand the whole array to RecordEquals and
 * RecordCopy as a single field.
 */
#pragma once

#include "app/model/RecordFields.h"

#include <array>
#include <cstddef>
#include <tuple>

namespace qvx_drive {

// The nineteen live current-loop values, as the server holds them.
class CurrentStatusSettings {
public:
    static constexpr int kValueCount = 19;

    CurrentStatusSettings() = default;
    CurrentStatusSettings(const CurrentStatusSettings&) = delete;
    CurrentStatusSettings& operator=(const CurrentStatusSettings&) = delete;

    bool Equals(const CurrentStatusSettings& other) const;
    void CopyFrom(const CurrentStatusSettings& other);

    // Values 0 to 18; others read 0 and are not stored.
    double GetValue(int index) const { return HasValue(index) ? m_values[static_cast<std::size_t>(index)] : 0.0; }
    void SetValue(int index, double value)
    {
        if (HasValue(index))
            m_values[static_cast<std::size_t>(index)] = value;
    }

private:
    // One member pointer covers all the values, so changing kValueCount needs no change here.
    static constexpr auto Fields() { return std::tuple{&CurrentStatusSettings::m_values}; }
    // With kValueCount at 19, index 18 passes, while 19 and -1 fail.
    static bool HasValue(int index) { return index >= 0 && index < kValueCount; }

    std::array<double, kValueCount> m_values{};
};

inline bool CurrentStatusSettings::Equals(const CurrentStatusSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void CurrentStatusSettings::CopyFrom(const CurrentStatusSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
