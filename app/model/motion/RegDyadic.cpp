/*
 * Compares, validates and selects the two alternative operands on top of the shared calculation
 * rules. A successful select call clears the other operand, while validity asks only that at least
 * one is set.
 */
#include "app/model/motion/RegDyadic.h"

namespace qvx_drive {

bool RegDyadic::Equals(const Action& other) const
{
    const auto* dyadic = dynamic_cast<const RegDyadic*>(&other);
    return dyadic != nullptr && CalculationEqual(*dyadic) && m_operandA == dyadic->m_operandA &&
           m_operandB == dyadic->m_operandB;
}

bool RegDyadic::IsValid() const
{
    return CalculationValid() && (m_operandA != kNoOperandA || m_operandB != kNoOperandB);
}

bool RegDyadic::SelectOperandA(uint32_t operand)
{
    if (!SetOperandA(operand))
        return false;
    // Cleared only once operand A is accepted, so a refused value does not cost the stored operand
    // B.
    m_operandB = kNoOperandB;
    return true;
}

bool RegDyadic::SelectOperandB(uint32_t operand)
{
    if (!SetOperandB(operand))
        return false;
    m_operandA = kNoOperandA;
    return true;
}

}  // namespace qvx_drive
