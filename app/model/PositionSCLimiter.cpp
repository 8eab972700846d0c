/*
 * Compares and copies the three position limits through the CommandLimiter interface, downcasting
 * the other limiter to reach them.
 */
#include "app/model/PositionSCLimiter.h"

namespace qvx_drive {

bool PositionSCLimiter::Equals(const CommandLimiter& other) const
{
    if (!CommandLimiter::Equals(other))
        return false;
    // The static cast checks nothing at run time, so it relies on the base comparison above having
    // turned away limiters of another kind.
    const auto& limiter = static_cast<const PositionSCLimiter&>(other);
    return m_maxVelocity == limiter.m_maxVelocity && m_maxAcceleration == limiter.m_maxAcceleration &&
           m_maxDeceleration == limiter.m_maxDeceleration;
}

void PositionSCLimiter::CopyFrom(const CommandLimiter& other)
{
    // The kind is tested before the cast below; a limiter of another kind leaves this one
    // unchanged.
    if (other.GetKind() != GetKind() || this == &other)
        return;
    const auto& limiter = static_cast<const PositionSCLimiter&>(other);
    m_maxVelocity = limiter.m_maxVelocity;
    m_maxAcceleration = limiter.m_maxAcceleration;
    m_maxDeceleration = limiter.m_maxDeceleration;
}

}  // namespace qvx_drive
