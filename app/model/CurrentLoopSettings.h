#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// The current loop: the motor type word, the torque and flux gains and the
// field-weakening speed. Every field starts at 0 and is filled by a read.
class CurrentLoopSettings {
public:
    CurrentLoopSettings() = default;
    CurrentLoopSettings(const CurrentLoopSettings&) = delete;
    CurrentLoopSettings& operator=(const CurrentLoopSettings&) = delete;

    bool Equals(const CurrentLoopSettings& other) const;
    void CopyFrom(const CurrentLoopSettings& other);

    int32_t GetMotorType() const { return m_motorType; }
    void SetMotorType(int32_t motorType) { m_motorType = motorType; }
    // Bit 2 of the motor type set and its two low bits not both set: 4, 5,
    // 6, 12, 13, 14.
    bool HasMotorTypeBit2() const { return HasBitWithoutBothLowBits(4); }
    // Bit 3 set and the two low bits not both set: 8, 9, 10, 12, 13, 14.
    bool HasMotorTypeBit3() const { return HasBitWithoutBothLowBits(8); }

    double GetTorqueProportionalGain() const { return m_torqueProportionalGain; }
    void SetTorqueProportionalGain(double value) { m_torqueProportionalGain = value; }
    double GetTorqueIntegralGain() const { return m_torqueIntegralGain; }
    void SetTorqueIntegralGain(double value) { m_torqueIntegralGain = value; }
    double GetFluxProportionalGain() const { return m_fluxProportionalGain; }
    void SetFluxProportionalGain(double value) { m_fluxProportionalGain = value; }
    double GetFluxIntegralGain() const { return m_fluxIntegralGain; }
    void SetFluxIntegralGain(double value) { m_fluxIntegralGain = value; }
    // The speed above which the loop weakens the field; the drive holds 60
    // times this value as an integer.
    double GetFieldWeakeningSpeed() const { return m_fieldWeakeningSpeed; }
    void SetFieldWeakeningSpeed(double value) { m_fieldWeakeningSpeed = value; }

private:
    static constexpr auto Fields()
    {
        return std::tuple{&CurrentLoopSettings::m_motorType,          &CurrentLoopSettings::m_torqueProportionalGain,
                          &CurrentLoopSettings::m_torqueIntegralGain, &CurrentLoopSettings::m_fluxProportionalGain,
                          &CurrentLoopSettings::m_fluxIntegralGain,   &CurrentLoopSettings::m_fieldWeakeningSpeed};
    }

    bool HasBitWithoutBothLowBits(int32_t bit) const
    {
        return m_motorType >= 0 && m_motorType <= 15 && (m_motorType & bit) != 0 && (m_motorType & 3) != 3;
    }

    int32_t m_motorType = 0;
    double m_torqueProportionalGain = 0.0;
    double m_torqueIntegralGain = 0.0;
    double m_fluxProportionalGain = 0.0;
    double m_fluxIntegralGain = 0.0;
    double m_fieldWeakeningSpeed = 0.0;
};

inline bool CurrentLoopSettings::Equals(const CurrentLoopSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void CurrentLoopSettings::CopyFrom(const CurrentLoopSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
