/*
 * Holds the velocity loop values of one gain set, with comparison and copying driven by one member
 * list. The object does not know which gain set it belongs to, so keeping the values shared by
 * both sets in step is up to the code that fills them. The decay rate is the one value filtered on
 * reading; the other getters return what was stored.
 */
#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// The velocity loop of one gain set: feedback direction, gains, the feedback
// filter, the torque constant over inertia, the integrator decay and the
// quick-stop limit of velocity mode. Gain set 1 holds copies of gain set 0's
// bandwidth, decay and quick-stop limit. Whether the drive has the integrator
// decay takes no part in equality or copy.
class VelocityLoopSettings {
public:
    VelocityLoopSettings() = default;
    VelocityLoopSettings(const VelocityLoopSettings&) = delete;
    VelocityLoopSettings& operator=(const VelocityLoopSettings&) = delete;

    bool Equals(const VelocityLoopSettings& other) const;
    void CopyFrom(const VelocityLoopSettings& other);

    int32_t GetFeedbackPolarity() const { return m_feedbackPolarity; }
    void SetFeedbackPolarity(int32_t value) { m_feedbackPolarity = value; }
    double GetProportionalGain() const { return m_proportionalGain; }
    void SetProportionalGain(double value) { m_proportionalGain = value; }
    double GetIntegralGain() const { return m_integralGain; }
    void SetIntegralGain(double value) { m_integralGain = value; }
    double GetDerivativeGain() const { return m_derivativeGain; }
    void SetDerivativeGain(double value) { m_derivativeGain = value; }
    double GetAccelerationFeedForward() const { return m_accelerationFeedForward; }
    void SetAccelerationFeedForward(double value) { m_accelerationFeedForward = value; }
    // The feedback filter is on (its coefficient below 1).
    bool GetFeedbackFilterEnabled() const { return m_feedbackFilterEnabled; }
    // Flag and bandwidth are independent: switching the filter off keeps the stored bandwidth, and
    // setting a bandwidth does not switch the filter on.
    void SetFeedbackFilterEnabled(bool value) { m_feedbackFilterEnabled = value; }
    // Hertz.
    double GetFeedbackFilterBandwidth() const { return m_feedbackFilterBandwidth; }
    void SetFeedbackFilterBandwidth(double value) { m_feedbackFilterBandwidth = value; }
    double GetTorqueConstantOverInertia() const { return m_torqueConstantOverInertia; }
    void SetTorqueConstantOverInertia(double value) { m_torqueConstantOverInertia = value; }
    bool GetIntegratorDecayAvailable() const { return m_integratorDecayAvailable; }
    void SetIntegratorDecayAvailable(bool value) { m_integratorDecayAvailable = value; }
    // The stored rate, or 0 when it lies outside 0 to 1.
    double GetIntegratorDecayRate() const
    {
        // Out-of-range rates are replaced, not clamped: 1.0 reads back as 1.0, but 1.5 reads as
        // 0.0 and not 1.0. NaN fails both comparisons and also reads as 0.0.
        return m_integratorDecayRate >= 0.0 && m_integratorDecayRate <= 1.0 ? m_integratorDecayRate : 0.0;
    }
    // Keeps the raw value, and that raw member is what Fields hands to Equals and CopyFrom. Stored
    // rates of 1.5 and 0.0 thus read the same through the getter but are different values to the
    // comparison.
    void SetIntegratorDecayRate(double value) { m_integratorDecayRate = value; }
    double GetQuickStopDecelerationLimit() const { return m_quickStopDecelerationLimit; }
    void SetQuickStopDecelerationLimit(double value) { m_quickStopDecelerationLimit = value; }

private:
    // Ten of the eleven members; m_integratorDecayAvailable is left out on purpose, as the class
    // comment says. Listing it would make records from drives with and without the decay unequal
    // even when their settings match.
    static constexpr auto Fields()
    {
        return std::tuple{&VelocityLoopSettings::m_feedbackPolarity,
                          &VelocityLoopSettings::m_proportionalGain,
                          &VelocityLoopSettings::m_integralGain,
                          &VelocityLoopSettings::m_derivativeGain,
                          &VelocityLoopSettings::m_accelerationFeedForward,
                          &VelocityLoopSettings::m_feedbackFilterEnabled,
                          &VelocityLoopSettings::m_feedbackFilterBandwidth,
                          &VelocityLoopSettings::m_torqueConstantOverInertia,
                          &VelocityLoopSettings::m_integratorDecayRate,
                          &VelocityLoopSettings::m_quickStopDecelerationLimit};
    }

    int32_t m_feedbackPolarity = 0;
    double m_proportionalGain = 0.0;
    double m_integralGain = 0.0;
    double m_derivativeGain = 0.0;
    double m_accelerationFeedForward = 0.0;
    bool m_feedbackFilterEnabled = false;
    double m_feedbackFilterBandwidth = 0.0;
    double m_torqueConstantOverInertia = 0.0;
    // Stays outside Fields, so it must be set separately on each object.
    bool m_integratorDecayAvailable = false;
    double m_integratorDecayRate = 0.0;
    double m_quickStopDecelerationLimit = 0.0;
};

inline bool VelocityLoopSettings::Equals(const VelocityLoopSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

// The destination keeps its own decay availability, while the decay rate is taken over even if
// that flag is false.
inline void VelocityLoopSettings::CopyFrom(const VelocityLoopSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
