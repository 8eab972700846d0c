/*
 * Implements the comparison, validity check and operand choice of a test that jumps when its
 * comparison holds.
 */
#include "app/model/motion/TestNext.h"

namespace qvx_drive {

bool TestNext::Equals(const Action& other) const
{
    const auto* test = dynamic_cast<const TestNext*>(&other);
    if (test == nullptr || !TestEqual(*test) || m_operand != test->m_operand || m_value != test->m_value)
        return false;
    // With a comparison missing on either side, the tests are equal only if both lack it.
    if (!m_comparison || !test->m_comparison)
        return !m_comparison && !test->m_comparison;
    return m_comparison->Equals(*test->m_comparison);
}

bool TestNext::IsValid() const
{
    return m_operand != kNoOperand && m_comparison != nullptr && GetOutcome() == kJumpTo;
}

bool TestNext::SetOperand(uint32_t operand)
{
    // Maps 5 to 6 before the range check, so both store kNoOperand.
    return SetChoice(m_operand, operand == kNoOperand - 1 ? kNoOperand : operand, kNoOperand);
}

}  // namespace qvx_drive
