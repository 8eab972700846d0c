#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// One pulse pattern of the programmable limit switch: whether it is on, its
// level, direction of travel, width by position or by time, its edges, pulse
// time and repeats.
class PLSPattern {
public:
    PLSPattern() = default;
    PLSPattern(const PLSPattern&) = delete;
    PLSPattern& operator=(const PLSPattern&) = delete;

    bool Equals(const PLSPattern& other) const;
    void CopyFrom(const PLSPattern& other);

    bool GetEnable() const { return m_enable; }
    void SetEnable(bool value) { m_enable = value; }
    int32_t GetLevel() const { return m_level; }
    void SetLevel(int32_t value) { m_level = value; }
    // 0 both directions, 1 forward, 2 reverse.
    int32_t GetTrigger() const { return m_trigger; }
    void SetTrigger(int32_t value) { m_trigger = value; }
    // 0 by position (lower to upper edge), 1 by time (the pulse width).
    int32_t GetWidth() const { return m_width; }
    void SetWidth(int32_t value) { m_width = value; }
    double GetLowerEdge() const { return m_lowerEdge; }
    void SetLowerEdge(double value) { m_lowerEdge = value; }
    double GetUpperEdge() const { return m_upperEdge; }
    void SetUpperEdge(double value) { m_upperEdge = value; }
    // Seconds.
    double GetPulseWidth() const { return m_pulseWidth; }
    void SetPulseWidth(double value) { m_pulseWidth = value; }
    bool GetRepeatFlag() const { return m_repeatFlag; }
    void SetRepeatFlag(bool value) { m_repeatFlag = value; }
    uint16_t GetRepeats() const { return m_repeats; }
    void SetRepeats(uint16_t value) { m_repeats = value; }
    double GetRepeatDelta() const { return m_repeatDelta; }
    void SetRepeatDelta(double value) { m_repeatDelta = value; }

    // A pulse timed rather than placed, triggered in one direction only.
    bool IsTimedSingleDirection() const { return m_width == 1 && m_trigger != 0; }

private:
    static constexpr auto Fields()
    {
        return std::tuple{&PLSPattern::m_enable,     &PLSPattern::m_level,      &PLSPattern::m_trigger,
                          &PLSPattern::m_width,      &PLSPattern::m_lowerEdge,  &PLSPattern::m_upperEdge,
                          &PLSPattern::m_pulseWidth, &PLSPattern::m_repeatFlag, &PLSPattern::m_repeats,
                          &PLSPattern::m_repeatDelta};
    }

    bool m_enable = false;
    int32_t m_level = 0;
    int32_t m_trigger = 0;
    int32_t m_width = 0;
    double m_lowerEdge = 1.0;
    double m_upperEdge = 1.2;
    double m_pulseWidth = 0.0001;
    bool m_repeatFlag = false;
    uint16_t m_repeats = 0;
    double m_repeatDelta = 1.4;
};

inline bool PLSPattern::Equals(const PLSPattern& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void PLSPattern::CopyFrom(const PLSPattern& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
