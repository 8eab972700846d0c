/*
 * Compares and copies permanent-magnet models, with the kind number guarding an unchecked
 * downcast, so a model of another kind compares unequal.
 */
#include "app/model/MotorMagnetDynamics.h"

namespace qvx_drive::Motor {

bool MotorMagnetDynamics::Equals(const Dynamics& other) const
{
    if (other.GetKind() != kDynamicsMagnet)
        return false;
    const auto& magnet = static_cast<const MotorMagnetDynamics&>(other);
    return m_poles == magnet.m_poles && m_resistance == magnet.m_resistance && m_inductance == magnet.m_inductance &&
           m_backEmfConstant == magnet.m_backEmfConstant && m_torqueConstant == magnet.m_torqueConstant;
}

void MotorMagnetDynamics::CopyFrom(const Dynamics& other)
{
    // When SetDynamicsKind switches from an induction model it ends here, so the new model keeps
    // its defaults, pole count included.
    if (other.GetKind() != kDynamicsMagnet)
        return;
    const auto& magnet = static_cast<const MotorMagnetDynamics&>(other);
    m_poles = magnet.m_poles;
    m_resistance = magnet.m_resistance;
    m_inductance = magnet.m_inductance;
    m_backEmfConstant = magnet.m_backEmfConstant;
    m_torqueConstant = magnet.m_torqueConstant;
}

}  // namespace qvx_drive::Motor
