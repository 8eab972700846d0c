/*
 * Compares and copies the four rate limits through the base class interface, which requires a cast
 * back to this type.
 */
#include "app/model/VelocityFDLimiter.h"

namespace qvx_drive {

bool VelocityFDLimiter::Equals(const CommandLimiter& other) const
{
    // Must come before the cast: static_cast checks nothing at run time.
    if (!CommandLimiter::Equals(other))
        return false;
    const auto& limiter = static_cast<const VelocityFDLimiter&>(other);
    return m_positiveTargetPositiveChange == limiter.m_positiveTargetPositiveChange &&
           m_positiveTargetNegativeChange == limiter.m_positiveTargetNegativeChange &&
           m_negativeTargetPositiveChange == limiter.m_negativeTargetPositiveChange &&
           m_negativeTargetNegativeChange == limiter.m_negativeTargetNegativeChange;
}

void VelocityFDLimiter::CopyFrom(const CommandLimiter& other)
{
    // The kind stands in for a type check. A limiter of another kind is ignored without notice,
    // leaving these values as they were.
    if (other.GetKind() != GetKind() || this == &other)
        return;
    const auto& limiter = static_cast<const VelocityFDLimiter&>(other);
    m_positiveTargetPositiveChange = limiter.m_positiveTargetPositiveChange;
    m_positiveTargetNegativeChange = limiter.m_positiveTargetNegativeChange;
    m_negativeTargetPositiveChange = limiter.m_negativeTargetPositiveChange;
    m_negativeTargetNegativeChange = limiter.m_negativeTargetNegativeChange;
}

}  // namespace qvx_drive
