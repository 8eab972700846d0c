#pragma once

#include "app/model/MotorInductionDynamics.h"

namespace qvx_drive::Motor {

// An induction motor described by its name-plate power data; the circuit
// quantities are estimated from the rated values.
class MotorIndPowerDynamics : public MotorInductionDynamics {
public:
    MotorIndPowerDynamics() = default;

    int32_t GetKind() const override { return kDynamicsInductionPower; }
    bool Equals(const Dynamics& other) const override;
    // The shared values from either induction kind, the power data from this
    // kind.
    void CopyFrom(const Dynamics& other) override;
    double GetResistance() const override { return m_resistance; }
    double GetInductance() const override { return m_inductance; }
    // P (f - n) / (1.5 (I^2 - Im^2) n).
    double GetRotorResistance() const override;
    // P / (sqrt(I^2 - Im^2) 3 pi p n Im).
    double GetMagnetizingInductance() const override;

    void SetResistance(double ohm) { m_resistance = ohm; }
    void SetInductance(double henry) { m_inductance = henry; }
    double GetPowerFactor() const { return m_powerFactor; }
    void SetPowerFactor(double value) { m_powerFactor = value; }
    // A fraction, not a percentage.
    double GetEfficiency() const { return m_efficiency; }
    void SetEfficiency(double fraction) { m_efficiency = fraction; }

private:
    // I^2 - Im^2, or 0 when the line current is not above the magnetising
    // current.
    double LoadCurrentSquared() const;

    double m_resistance = 0;
    double m_inductance = 0;  // henry
    double m_powerFactor = 0;
    double m_efficiency = 0;
};

}  // namespace qvx_drive::Motor
