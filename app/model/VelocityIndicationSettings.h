/*
 * A plain record of velocity limits with one availability flag. Values go in and out through
 * accessors without checks, and a single member list drives both comparison and copying through
 * the shared record helpers. The limits are not checked against each other, so whoever fills the
 * record is responsible for consistent values.
 */
#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// The velocity limits and windows the drive judges the measured velocity
// against, and the velocity loop's integrator decay window.
class VelocityIndicationSettings {
public:
    VelocityIndicationSettings() = default;
    VelocityIndicationSettings(const VelocityIndicationSettings&) = delete;
    VelocityIndicationSettings& operator=(const VelocityIndicationSettings&) = delete;

    bool Equals(const VelocityIndicationSettings& other) const;
    void CopyFrom(const VelocityIndicationSettings& other);

    double GetMotorOverSpeedLimit() const { return m_motorOverSpeedLimit; }
    void SetMotorOverSpeedLimit(double value) { m_motorOverSpeedLimit = value; }
    // Never above 0.
    double GetNegativeVelocityLimit() const { return m_negativeVelocityLimit; }
    // Stores the value unchanged, so the caller must pass 0 or less to keep the rule given at the
    // getter.
    void SetNegativeVelocityLimit(double value) { m_negativeVelocityLimit = value; }
    double GetPositiveVelocityLimit() const { return m_positiveVelocityLimit; }
    void SetPositiveVelocityLimit(double value) { m_positiveVelocityLimit = value; }
    double GetZeroSpeedLimit() const { return m_zeroSpeedLimit; }
    void SetZeroSpeedLimit(double value) { m_zeroSpeedLimit = value; }
    double GetAtSpeedLimit() const { return m_atSpeedLimit; }
    void SetAtSpeedLimit(double value) { m_atSpeedLimit = value; }
    double GetVelocityFollowingErrorLimit() const { return m_velocityFollowingErrorLimit; }
    void SetVelocityFollowingErrorLimit(double value) { m_velocityFollowingErrorLimit = value; }
    // The drive has the integrator decay window.
    bool GetDecayWindowAvailable() const { return m_decayWindowAvailable; }
    // Does not touch the window value: GetIntegratorDecayWindow returns whatever is stored even
    // while this flag is false, so test the flag first.
    void SetDecayWindowAvailable(bool value) { m_decayWindowAvailable = value; }
    double GetIntegratorDecayWindow() const { return m_integratorDecayWindow; }
    void SetIntegratorDecayWindow(double value) { m_integratorDecayWindow = value; }

private:
    // Lists all the data members, including the availability flag, so two records with the same
    // numbers but different flags are unequal, and a copy takes over the flag. Add a new member
    // here too, or both operations will pass over it.
    static constexpr auto Fields()
    {
        return std::tuple{&VelocityIndicationSettings::m_motorOverSpeedLimit,
                          &VelocityIndicationSettings::m_negativeVelocityLimit,
                          &VelocityIndicationSettings::m_positiveVelocityLimit,
                          &VelocityIndicationSettings::m_zeroSpeedLimit,
                          &VelocityIndicationSettings::m_atSpeedLimit,
                          &VelocityIndicationSettings::m_velocityFollowingErrorLimit,
                          &VelocityIndicationSettings::m_decayWindowAvailable,
                          &VelocityIndicationSettings::m_integratorDecayWindow};
    }

    double m_motorOverSpeedLimit = 0.0;
    double m_negativeVelocityLimit = 0.0;
    double m_positiveVelocityLimit = 0.0;
    double m_zeroSpeedLimit = 0.0;
    double m_atSpeedLimit = 0.0;
    double m_velocityFollowingErrorLimit = 0.0;
    bool m_decayWindowAvailable = false;
    double m_integratorDecayWindow = 0.0;
};

// Defined below the class because Fields has a deduced return type, and its body must be seen
// before it can be called. The inline keyword lets several source files include this header
// without duplicate definitions.
inline bool VelocityIndicationSettings::Equals(const VelocityIndicationSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void VelocityIndicationSettings::CopyFrom(const VelocityIndicationSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
