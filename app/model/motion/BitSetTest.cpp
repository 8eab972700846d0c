/*
 * Holds and checks a test of masked bits against a pattern, keeping at most one of its two sources
 * selected because each setter resets the other.
 */
#include "app/model/motion/BitSetTest.h"

#include "app/model/motion/MaskBits.h"

namespace qvx_drive {

bool BitSetTest::Equals(const Action& other) const
{
    const auto* test = dynamic_cast<const BitSetTest*>(&other);
    if (test == nullptr || !TestEqual(*test) || m_sourceA != test->m_sourceA || m_sourceB != test->m_sourceB ||
        m_mask != test->m_mask || m_pattern != test->m_pattern)
        return false;
    // Two missing operators count as equal and one missing as different, which also guards the
    // dereference below.
    if (!m_operator || !test->m_operator)
        return !m_operator && !test->m_operator;
    return m_operator->Equals(*test->m_operator);
}

bool BitSetTest::IsValid() const
{
    return (GetOptionFlag() || m_mask != 0) && (m_sourceA != kNoSourceA || m_sourceB != kNoSourceB) &&
           m_operator != nullptr && GetOutcome() != kNoOutcome;
}

bool BitSetTest::SetSourceA(uint32_t source)
{
    if (!SetChoice(m_sourceA, source, kNoSourceA))
        return false;
    // Done only after the choice is accepted, so a refused value leaves source B selected.
    m_sourceB = kNoSourceB;
    return true;
}

bool BitSetTest::SetSourceB(uint32_t source)
{
    if (!SetChoice(m_sourceB, source, kNoSourceB))
        return false;
    m_sourceA = kNoSourceA;
    return true;
}

void BitSetTest::SetBit(uint32_t bit)
{
    SetMaskBit(m_mask, bit);
}

bool BitSetTest::FirstBit(uint32_t& bit) const
{
    return FirstMaskBit(m_mask, bit);
}

}  // namespace qvx_drive
