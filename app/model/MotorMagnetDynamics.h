/*
 * Holds a permanent-magnet motor's electrical values exactly as they were set, deriving none of
 * them. Equals and CopyFrom rely on the reported kind before they cast, so no other class may
 * report the same one.
 */
#pragma once

#include "app/model/MotorDynamics.h"

namespace qvx_drive::Motor {

// A permanent-magnet motor.
class MotorMagnetDynamics : public Dynamics {
public:
    MotorMagnetDynamics() = default;

    int32_t GetKind() const override { return kDynamicsMagnet; }
    bool Equals(const Dynamics& other) const override;
    // From another permanent-magnet model only.
    void CopyFrom(const Dynamics& other) override;
    double GetResistance() const override { return m_resistance; }
    double GetInductance() const override { return m_inductance; }

    void SetResistance(double ohm) { m_resistance = ohm; }
    void SetInductance(double henry) { m_inductance = henry; }
    double GetBackEmfConstant() const { return m_backEmfConstant; }
    // Stored without touching the torque constant; a caller that changes one must set the other
    // itself.
    void SetBackEmfConstant(double value) { m_backEmfConstant = value; }
    double GetTorqueConstant() const { return m_torqueConstant; }
    void SetTorqueConstant(double value) { m_torqueConstant = value; }

private:
    double m_resistance = 0;
    double m_inductance = 0;  // henry
    double m_backEmfConstant = 0;
    double m_torqueConstant = 0;
};

}  // namespace qvx_drive::Motor
