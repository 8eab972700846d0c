/*
 * Compares and copies the two change limits, but only between limiters of the same kind.
 */
#include "app/model/CurrentFDLimiter.h"

namespace qvx_drive {

bool CurrentFDLimiter::Equals(const CommandLimiter& other) const
{
    if (!CommandLimiter::Equals(other))
        return false;
    // The static_cast relies on the kind check above, so no other class may use kLimiterCurrentFD.
    const auto& limiter = static_cast<const CurrentFDLimiter&>(other);
    return m_positiveChangeLimit == limiter.m_positiveChangeLimit &&
           m_negativeChangeLimit == limiter.m_negativeChangeLimit;
}

void CurrentFDLimiter::CopyFrom(const CommandLimiter& other)
{
    // A different kind leaves both limits unchanged and reports nothing.
    if (other.GetKind() != GetKind() || this == &other)
        return;
    const auto& limiter = static_cast<const CurrentFDLimiter&>(other);
    m_positiveChangeLimit = limiter.m_positiveChangeLimit;
    m_negativeChangeLimit = limiter.m_negativeChangeLimit;
}

}  // namespace qvx_drive
