/*
 * Derives an induction motor's inductances and rotor resistance from its equivalent circuit. The
 * derived values are computed on each call from the stored circuit and the rated line frequency,
 * so they follow any change at once. They share the coupling factor Xm / (Xm + X2).
 */
#include "app/model/MotorIndECircDynamics.h"

namespace qvx_drive::Motor {

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

bool MotorIndECircDynamics::Equals(const Dynamics& other) const
{
    if (other.GetKind() != kDynamicsInductionCircuit)
        return false;
    const auto& circuit = static_cast<const MotorIndECircDynamics&>(other);
    return SharedValuesEqual(circuit) && m_r1 == circuit.m_r1 && m_r2 == circuit.m_r2 && m_x1 == circuit.m_x1 &&
           m_x2 == circuit.m_x2 && m_xm == circuit.m_xm;
}

void MotorIndECircDynamics::CopyFrom(const Dynamics& other)
{
    // Runs before the kind test so that the shared values are taken even when the circuit values
    // cannot be.
    CopySharedValues(other);
    if (other.GetKind() != kDynamicsInductionCircuit || this == &other)
        return;
    const auto& circuit = static_cast<const MotorIndECircDynamics&>(other);
    m_r1 = circuit.m_r1;
    m_r2 = circuit.m_r2;
    m_x1 = circuit.m_x1;
    m_x2 = circuit.m_x2;
    m_xm = circuit.m_xm;
}

// With X1 = 1, X2 = 1, Xm = 9 and 60 Hz the coupling is 0.9, so the result is (1 + 9 x 0.1) / 377,
// about 0.00504.
double MotorIndECircDynamics::GetInductance() const
{
    if (m_xm + m_x2 == 0)
        return 0;
    const double coupling = Divide(m_xm, m_xm + m_x2);
    return Divide(m_x1 + m_xm * (1 - coupling), kTwoPi * GetRatedLineFrequency());
}

// With the same reactances and R2 = 1 this gives 0.81.
double MotorIndECircDynamics::GetRotorResistance() const
{
    if (m_xm + m_x2 == 0)
        return 0;
    const double coupling = Divide(m_xm, m_xm + m_x2);
    return m_r2 * coupling * coupling;
}

double MotorIndECircDynamics::GetMagnetizingInductance() const
{
    if (m_xm + m_x2 == 0)
        return 0;
    // The same example gives 9 x 0.9 / 377, about 0.0215.
    return Divide(m_xm * Divide(m_xm, m_xm + m_x2), kTwoPi * GetRatedLineFrequency());
}

}  // namespace qvx_drive::Motor
