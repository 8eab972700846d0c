/*
 * Compares and checks a change of dynamics whose setters store whatever they are given, so IsValid
 * is where bad values are caught.
 */
#include "app/model/motion/ModifyDynamics.h"

#include <cmath>

namespace qvx_drive {

bool ModifyDynamics::Equals(const Action& other) const
{
    const auto* modify = dynamic_cast<const ModifyDynamics*>(&other);
    return modify != nullptr && Action::Equals(other) && m_flag == modify->m_flag && m_velocity == modify->m_velocity &&
           m_acceleration == modify->m_acceleration && m_deceleration == modify->m_deceleration &&
           m_jerk == modify->m_jerk;
}

bool ModifyDynamics::IsValid() const
{
    for (double value : {m_velocity, m_acceleration, m_deceleration}) {
        // NaN fails every ordered comparison and would slip past the test against 0 alone; jerk
        // and flag are not checked.
        if (!std::isfinite(value) || value <= 0.0)
            return false;
    }
    return true;
}

}  // namespace qvx_drive
