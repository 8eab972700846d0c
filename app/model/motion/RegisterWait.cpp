/*
 * Compares and validates a wait on a register value, combining its own fields with the shared test
 * and time-out checks.
 */
#include "app/model/motion/RegisterWait.h"

#include <cmath>

namespace qvx_drive {

bool RegisterWait::Equals(const Action& other) const
{
    const auto* wait = dynamic_cast<const RegisterWait*>(&other);
    // The value is compared exactly, without a tolerance, so a NaN value makes a wait unequal even
    // to itself.
    if (wait == nullptr || !TestEqual(*wait) || !TimeoutEqual(*wait) || m_register != wait->m_register ||
        m_value != wait->m_value)
        return false;
    if (!m_comparison || !wait->m_comparison)
        return !m_comparison && !wait->m_comparison;
    return m_comparison->Equals(*wait->m_comparison);
}

bool RegisterWait::IsValid() const
{
    // The pointer test must come before GetKind, because a new wait has no comparison.
    return m_register != kNoRegister && m_comparison != nullptr && m_comparison->GetKind() != DataCompare::kNoCompare &&
           std::isfinite(m_value) && TimeoutValid();
}

}  // namespace qvx_drive
