/*
 * Supplies the shared comparison and validity rule that derived calculations combine with their
 * operands.
 */
#include "app/model/motion/BitSetCalculation.h"

namespace qvx_drive {

bool BitSetCalculation::CalculationEqual(const BitSetCalculation& other) const
{
    if (!Action::Equals(other) || m_bitSet != other.m_bitSet)
        return false;
    if (!m_operator || !other.m_operator)
        return !m_operator && !other.m_operator;
    return m_operator->Equals(*other.m_operator);
}

bool BitSetCalculation::CalculationValid() const
{
    // The operator can hold kNoOperation as its kind, so having an operator is not enough.
    return m_bitSet < kNoBitSet && m_operator != nullptr && m_operator->GetKind() != BitSetModify::kNoOperation;
}

}  // namespace qvx_drive
