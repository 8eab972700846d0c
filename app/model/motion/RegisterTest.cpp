/*
 * Compares and validates a register test and keeps its two sources exclusive, since each
 * successful source setter resets the other one.
 */
#include "app/model/motion/RegisterTest.h"

namespace qvx_drive {

bool RegisterTest::Equals(const Action& other) const
{
    const auto* test = dynamic_cast<const RegisterTest*>(&other);
    if (test == nullptr || !TestEqual(*test) || m_sourceA != test->m_sourceA || m_sourceB != test->m_sourceB ||
        m_value != test->m_value)
        return false;
    // Comparisons are matched by content, not by pointer; two absent ones are equal, and a single
    // absent one makes the tests differ.
    if (!m_comparison || !test->m_comparison)
        return !m_comparison && !test->m_comparison;
    return m_comparison->Equals(*test->m_comparison);
}

bool RegisterTest::IsValid() const
{
    return (m_sourceA != kNoSourceA || m_sourceB != kNoSourceB) && m_comparison != nullptr &&
           GetOutcome() != kNoOutcome;
}

bool RegisterTest::SetSourceA(uint32_t source)
{
    if (!SetChoice(m_sourceA, source, kNoSourceA))
        return false;
    // Reached only when source A was accepted; a refused value leaves source B selected.
    m_sourceB = kNoSourceB;
    return true;
}

bool RegisterTest::SetSourceB(uint32_t source)
{
    if (!SetChoice(m_sourceB, source, kNoSourceB))
        return false;
    m_sourceA = kNoSourceA;
    return true;
}

}  // namespace qvx_drive
