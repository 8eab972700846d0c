/*
 * Keeps two alternative operands of which at most one is set, on top of the shared calculation
 * rules.
 */
#include "app/model/motion/BitSetDyadic.h"

namespace qvx_drive {

bool BitSetDyadic::Equals(const Action& other) const
{
    const auto* dyadic = dynamic_cast<const BitSetDyadic*>(&other);
    return dyadic != nullptr && CalculationEqual(*dyadic) && m_operandA == dyadic->m_operandA &&
           m_operandB == dyadic->m_operandB;
}

bool BitSetDyadic::IsValid() const
{
    return CalculationValid() && (m_operandA != kNoOperandA || m_operandB != kNoOperandB);
}

bool BitSetDyadic::SetOperandA(uint32_t operand)
{
    // A refused value returns before the other operand is touched. With B at 2, setting A to 3
    // leaves B at 6; setting A to its none value clears both, and the action is then invalid.
    if (!SetChoice(m_operandA, operand, kNoOperandA))
        return false;
    m_operandB = kNoOperandB;
    return true;
}

bool BitSetDyadic::SetOperandB(uint32_t operand)
{
    if (!SetChoice(m_operandB, operand, kNoOperandB))
        return false;
    m_operandA = kNoOperandA;
    return true;
}

}  // namespace qvx_drive
