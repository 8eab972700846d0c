/*
 * Compares and validates a plain wait, whose duration is the inherited time-out.
 */
#include "app/model/motion/WaitTime.h"

#include <cmath>

namespace qvx_drive {

bool WaitTime::Equals(const Action& other) const
{
    const auto* wait = dynamic_cast<const WaitTime*>(&other);
    return wait != nullptr && TestEqual(*wait) && TimeoutEqual(*wait);
}

bool WaitTime::IsValid() const
{
    // Unlike TimeoutValid, a time of 0 fails here unless the option flag is set.
    return GetOptionFlag() || (std::isfinite(GetTimeout()) && GetTimeout() > 0.0);
}

}  // namespace qvx_drive
