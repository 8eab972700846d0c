/*
 * Holds the limits and the control word of phase detection as plain values that the setters store
 * unchecked. Fields() lists every member once, and both Equals and CopyFrom walk that list through
 * the RecordFields.h helpers, so comparison and copy cover the same members. Copy construction and
 * assignment are deleted, which leaves CopyFrom as the way to transfer values.
 */
#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <numbers>
#include <tuple>

namespace qvx_drive {

// Phase detection: current, motion and time limits and the control word.
class PhaseDetectSettings {
public:
    PhaseDetectSettings() = default;
    PhaseDetectSettings(const PhaseDetectSettings&) = delete;
    PhaseDetectSettings& operator=(const PhaseDetectSettings&) = delete;

    bool Equals(const PhaseDetectSettings& other) const;
    void CopyFrom(const PhaseDetectSettings& other);

    double GetMaximumCurrent() const { return m_maximumCurrent; }
    void SetMaximumCurrent(double value) { m_maximumCurrent = value; }
    // Radians.
    double GetMaximumMotion() const { return m_maximumMotion; }
    void SetMaximumMotion(double value) { m_maximumMotion = value; }
    double GetMaximumTime() const { return m_maximumTime; }
    void SetMaximumTime(double value) { m_maximumTime = value; }
    double GetFourthValue() const { return m_fourthValue; }
    void SetFourthValue(double value) { m_fourthValue = value; }
    int32_t GetControl() const { return m_control; }
    void SetControl(int32_t value) { m_control = value; }

    // The motion limit: 0.95 pi when true, 1.5 pi when false.
    void SelectAngleLimit(bool belowPi)
    {
        // About 2.985 rad for true and 4.712 rad for false. The choice is not stored separately;
        // IsAngleLimitAbovePi derives it again from the limit, so a later SetMaximumMotion can
        // change its answer.
        m_maximumMotion = belowPi ? 0.95 * std::numbers::pi : 1.5 * std::numbers::pi;
    }
    bool IsAngleLimitAbovePi() const { return m_maximumMotion > std::numbers::pi; }

    bool GetControlBit0() const { return (m_control & 1) != 0; }
    void SetControlBit0(bool on) { SetControlBit(1, on); }
    bool GetControlBit1() const { return (m_control & 2) != 0; }
    void SetControlBit1(bool on) { SetControlBit(2, on); }

private:
    // A new member must be added here too, or Equals would ignore it and CopyFrom would leave the
    // old value in place.
    static constexpr auto Fields()
    {
        return std::tuple{&PhaseDetectSettings::m_maximumCurrent, &PhaseDetectSettings::m_maximumMotion,
                          &PhaseDetectSettings::m_maximumTime, &PhaseDetectSettings::m_fourthValue,
                          &PhaseDetectSettings::m_control};
    }

    // Takes a mask, not a bit number, and keeps the other bits: with control 5, setting mask 2
    // gives 7, and clearing mask 1 then gives 6.
    void SetControlBit(int32_t bit, bool on) { m_control = on ? (m_control | bit) : (m_control & ~bit); }

    double m_maximumCurrent = 0.0;
    double m_maximumMotion = 0.0;
    double m_maximumTime = 0.0;
    double m_fourthValue = 0.0;
    int32_t m_control = 0;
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
