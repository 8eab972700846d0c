/*
 * Keeps and compares the speed, ramps and jerk shared by the moves built on it. The fields start
 * at 0, which the setters refuse, so a move becomes valid only once speed and both ramps have been
 * given.
 */
#include "app/model/motion/DynMove.h"

#include <cmath>

namespace qvx_drive {

bool DynMove::SetPositive(double& field, double value)
{
    if (!std::isfinite(value) || value <= 0.0)
        return false;
    field = value;
    return true;
}

bool DynMove::Equals(const Move& other) const
{
    const auto* dyn = dynamic_cast<const DynMove*>(&other);
    return dyn != nullptr && Move::Equals(other) && DynamicsEqual(*dyn);
}

void DynMove::Assign(const Move& other)
{
    const auto* dyn = dynamic_cast<const DynMove*>(&other);
    // The cast accepts any move with dynamics, so the kind check keeps an index from taking over a
    // jog's values.
    if (dyn != nullptr && dyn->GetMoveKind() == GetMoveKind())
        CopyDynamics(*dyn);
}

bool DynMove::IsValid() const
{
    return DynamicsValid();
}

void DynMove::CopyDynamics(const DynMove& other)
{
    // Qualified so that the virtual Assign, which leads back here, is not entered again.
    Move::Assign(other);
    m_velocity = other.m_velocity;
    m_acceleration = other.m_acceleration;
    m_deceleration = other.m_deceleration;
    m_jerk = other.m_jerk;
}

bool DynMove::DynamicsEqual(const DynMove& other) const
{
    return m_velocity == other.m_velocity && m_acceleration == other.m_acceleration &&
           m_deceleration == other.m_deceleration && m_jerk == other.m_jerk;
}

bool DynMove::DynamicsValid() const
{
    return m_velocity > 0.0 && m_acceleration > 0.0 && m_deceleration > 0.0;
}

}  // namespace qvx_drive
