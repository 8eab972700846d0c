#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// The position loop of one gain set: its option word, gains, the integrator
// decay and the stop deceleration of position mode. The decay and the stop
// deceleration exist once in the drive; gain set 1 holds copies of gain set
// 0's. Whether the drive has the decay takes no part in equality or copy.
class PositionLoopSettings {
public:
    PositionLoopSettings() = default;
    PositionLoopSettings(const PositionLoopSettings&) = delete;
    PositionLoopSettings& operator=(const PositionLoopSettings&) = delete;

    bool Equals(const PositionLoopSettings& other) const;
    void CopyFrom(const PositionLoopSettings& other);

    int32_t GetGainSetOption() const { return m_gainSetOption; }
    void SetGainSetOption(int32_t value) { m_gainSetOption = value; }
    double GetProportionalGain() const { return m_proportionalGain; }
    void SetProportionalGain(double value) { m_proportionalGain = value; }
    double GetIntegralGain() const { return m_integralGain; }
    void SetIntegralGain(double value) { m_integralGain = value; }
    double GetDerivativeGain() const { return m_derivativeGain; }
    void SetDerivativeGain(double value) { m_derivativeGain = value; }
    double GetVelocityFeedForwardGain() const { return m_velocityFeedForwardGain; }
    void SetVelocityFeedForwardGain(double value) { m_velocityFeedForwardGain = value; }
    double GetAccelerationFeedForwardGain() const { return m_accelerationFeedForwardGain; }
    void SetAccelerationFeedForwardGain(double value) { m_accelerationFeedForwardGain = value; }
    bool GetDecayRateAvailable() const { return m_decayRateAvailable; }
    void SetDecayRateAvailable(bool value) { m_decayRateAvailable = value; }
    // The stored rate, or 0 when it lies outside 0 to 1.
    double GetIntegratorDecayRate() const
    {
        return m_integratorDecayRate >= 0.0 && m_integratorDecayRate <= 1.0 ? m_integratorDecayRate : 0.0;
    }
    void SetIntegratorDecayRate(double value) { m_integratorDecayRate = value; }
    double GetStopDeceleration() const { return m_stopDeceleration; }
    void SetStopDeceleration(double value) { m_stopDeceleration = value; }

private:
    static constexpr auto Fields()
    {
        return std::tuple{&PositionLoopSettings::m_gainSetOption,
                          &PositionLoopSettings::m_proportionalGain,
                          &PositionLoopSettings::m_integralGain,
                          &PositionLoopSettings::m_derivativeGain,
                          &PositionLoopSettings::m_velocityFeedForwardGain,
                          &PositionLoopSettings::m_accelerationFeedForwardGain,
                          &PositionLoopSettings::m_integratorDecayRate,
                          &PositionLoopSettings::m_stopDeceleration};
    }

    int32_t m_gainSetOption = 0;
    double m_proportionalGain = 0.0;
    double m_integralGain = 0.0;
    double m_derivativeGain = 0.0;
    double m_velocityFeedForwardGain = 0.0;
    double m_accelerationFeedForwardGain = 0.0;
    bool m_decayRateAvailable = false;
    double m_integratorDecayRate = 0.0;
    double m_stopDeceleration = 0.0;
};

inline bool PositionLoopSettings::Equals(const PositionLoopSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void PositionLoopSettings::CopyFrom(const PositionLoopSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
