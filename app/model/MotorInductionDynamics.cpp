/*
 * Compares and copies the seven values both induction kinds share, and gives derived classes a
 * guarded division. Each kind can thus take over the ratings of the other.
 */
#include "app/model/MotorInductionDynamics.h"

#include <cmath>

namespace qvx_drive::Motor {

bool MotorInductionDynamics::IsInduction(const Dynamics& other)
{
    return other.GetKind() == kDynamicsInductionCircuit || other.GetKind() == kDynamicsInductionPower;
}

bool MotorInductionDynamics::SharedValuesEqual(const MotorInductionDynamics& other) const
{
    return m_poles == other.m_poles && m_ratedPower == other.m_ratedPower &&
           m_ratedBusVoltage == other.m_ratedBusVoltage && m_ratedLineFrequency == other.m_ratedLineFrequency &&
           m_ratedLineCurrent == other.m_ratedLineCurrent && m_ratedBaseSpeed == other.m_ratedBaseSpeed &&
           m_magnetizingCurrent == other.m_magnetizingCurrent;
}

void MotorInductionDynamics::CopySharedValues(const Dynamics& other)
{
    // The kind test must stay ahead of the static_cast, which checks nothing itself. For any other
    // kind the target keeps its values, pole count included.
    if (!IsInduction(other) || this == &other)
        return;
    const auto& induction = static_cast<const MotorInductionDynamics&>(other);
    m_poles = induction.m_poles;
    m_ratedPower = induction.m_ratedPower;
    m_ratedBusVoltage = induction.m_ratedBusVoltage;
    m_ratedLineFrequency = induction.m_ratedLineFrequency;
    m_ratedLineCurrent = induction.m_ratedLineCurrent;
    m_ratedBaseSpeed = induction.m_ratedBaseSpeed;
    m_magnetizingCurrent = induction.m_magnetizingCurrent;
}

double MotorInductionDynamics::Divide(double numerator, double denominator)
{
    if (denominator == 0)
        return 0;
    const double result = numerator / denominator;
    // A tiny divisor can still overflow: 1e300 / 1e-300 is infinite and gives 0, as does a NaN
    // operand.
    return std::isfinite(result) ? result : 0.0;
}

}  // namespace qvx_drive::Motor
