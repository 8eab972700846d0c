/*
 * Compares and validates the register and operator that calculation actions share; RegDyadic and
 * RegUnary build their own Equals and IsValid on these two methods.
 */
#include "app/model/motion/RegCalculation.h"

namespace qvx_drive {

bool RegCalculation::CalculationEqual(const RegCalculation& other) const
{
    if (!Action::Equals(other) || m_register != other.m_register)
        return false;
    // Two missing operators count as equal, one missing does not; past this check both pointers
    // can be dereferenced.
    if (!m_operator || !other.m_operator)
        return !m_operator && !other.m_operator;
    return m_operator->Equals(*other.m_operator);
}

bool RegCalculation::CalculationValid() const
{
    return m_register < kNoRegister && m_operator != nullptr && m_operator->GetKind() != DataModify::kNoOperation;
}

}  // namespace qvx_drive
