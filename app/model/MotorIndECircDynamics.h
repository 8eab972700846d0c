#pragma once

#include "app/model/MotorInductionDynamics.h"

namespace qvx_drive::Motor {

// An induction motor described by its equivalent circuit: stator and rotor
// resistance, stator and rotor leakage reactance, magnetising reactance.
class MotorIndECircDynamics : public MotorInductionDynamics {
public:
    MotorIndECircDynamics() = default;

    int32_t GetKind() const override { return kDynamicsInductionCircuit; }
    bool Equals(const Dynamics& other) const override;
    // The shared values from either induction kind, the circuit from this kind.
    void CopyFrom(const Dynamics& other) override;
    // R1.
    double GetResistance() const override { return m_r1; }
    // (X1 + Xm (1 - Xm / (Xm + X2))) / (2 pi f).
    double GetInductance() const override;
    // R2 (Xm / (Xm + X2))^2.
    double GetRotorResistance() const override;
    // Xm (Xm / (Xm + X2)) / (2 pi f).
    double GetMagnetizingInductance() const override;

    double GetR1() const { return m_r1; }
    void SetR1(double ohm) { m_r1 = ohm; }
    double GetR2() const { return m_r2; }
    void SetR2(double ohm) { m_r2 = ohm; }
    double GetX1() const { return m_x1; }
    void SetX1(double ohm) { m_x1 = ohm; }
    double GetX2() const { return m_x2; }
    void SetX2(double ohm) { m_x2 = ohm; }
    double GetXm() const { return m_xm; }
    void SetXm(double ohm) { m_xm = ohm; }

private:
    double m_r1 = 0;
    double m_r2 = 0;
    double m_x1 = 0;
    double m_x2 = 0;
    double m_xm = 0;
};

}  // namespace qvx_drive::Motor
