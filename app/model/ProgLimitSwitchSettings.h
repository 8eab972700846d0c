#pragma once

#include "app/model/PLSPattern.h"
#include "app/model/RecordFields.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace qvx_drive {

// The programmable limit switch: the signal it watches, rollover mode and
// distance, and its two pulse patterns.
class ProgLimitSwitchSettings {
public:
    static constexpr int kPatternCount = 2;

    ProgLimitSwitchSettings() = default;
    ProgLimitSwitchSettings(const ProgLimitSwitchSettings&) = delete;
    ProgLimitSwitchSettings& operator=(const ProgLimitSwitchSettings&) = delete;

    // Both patterns first, then signal, mode and rollover.
    bool Equals(const ProgLimitSwitchSettings& other) const;
    void CopyFrom(const ProgLimitSwitchSettings& other);

    // Null for an index other than 0 or 1.
    PLSPattern* GetSwitch(int index) { return index >= 0 && index < kPatternCount ? &m_patterns[index] : nullptr; }
    const PLSPattern* GetSwitch(int index) const
    {
        return index >= 0 && index < kPatternCount ? &m_patterns[index] : nullptr;
    }

    // 0 disabled; 1 and 2 select the signal.
    int32_t GetSignal() const { return m_signal; }
    void SetSignal(int32_t value) { m_signal = value; }
    // 0 rollover mode, any other value positions without rollover.
    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t value) { m_mode = value; }
    double GetRollover() const { return m_rollover; }
    void SetRollover(double value) { m_rollover = value; }

private:
    static constexpr auto Fields()
    {
        return std::tuple{&ProgLimitSwitchSettings::m_patterns, &ProgLimitSwitchSettings::m_signal,
                          &ProgLimitSwitchSettings::m_mode, &ProgLimitSwitchSettings::m_rollover};
    }

    std::array<PLSPattern, kPatternCount> m_patterns;
    int32_t m_signal = 0;
    int32_t m_mode = 0;
    double m_rollover = 3.1;
};

inline bool ProgLimitSwitchSettings::Equals(const ProgLimitSwitchSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void ProgLimitSwitchSettings::CopyFrom(const ProgLimitSwitchSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
