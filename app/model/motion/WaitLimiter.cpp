/*
 * Holds a wait's time-out as a flag and a time that are set and cleared together.
 */
#include "app/model/motion/WaitLimiter.h"

#include <cmath>

namespace qvx_drive {

void WaitLimiter::SetTimeout(double seconds)
{
    m_timeoutEnabled = true;
    m_timeout = seconds;
}

void WaitLimiter::ClearTimeout()
{
    m_timeoutEnabled = false;
    m_timeout = 0.0;
}

bool WaitLimiter::TimeoutEqual(const WaitLimiter& other) const
{
    // The match is exact, with no tolerance for rounding.
    return m_timeoutEnabled == other.m_timeoutEnabled && m_timeout == other.m_timeout;
}

bool WaitLimiter::TimeoutValid() const
{
    return !m_timeoutEnabled || (std::isfinite(m_timeout) && m_timeout > 0.0);
}

}  // namespace qvx_drive
