/*
 * Compares and checks a wait on masked bits, whose operator is owned here and may be absent until
 * one is set; without it the wait is not valid.
 */
#include "app/model/motion/BitSetWait.h"

#include "app/model/motion/BitSetModify.h"
#include "app/model/motion/MaskBits.h"

namespace qvx_drive {

namespace {

// Compares by value through the virtual Equals, not by address; two null operators are equal, one
// null is not.
bool SameOperator(const BitSetOperator* a, const BitSetOperator* b)
{
    if (!a || !b)
        return !a && !b;
    return a->Equals(*b);
}

}  // namespace

bool BitSetWait::Equals(const Action& other) const
{
    const auto* wait = dynamic_cast<const BitSetWait*>(&other);
    return wait != nullptr && TestEqual(*wait) && TimeoutEqual(*wait) && m_bitSet == wait->m_bitSet &&
           m_mask == wait->m_mask && m_pattern == wait->m_pattern &&
           SameOperator(m_operator.get(), wait->m_operator.get());
}

bool BitSetWait::IsValid() const
{
    return (GetOptionFlag() || m_mask != 0) && m_bitSet != kNoBitSet && m_operator != nullptr && TimeoutValid();
}

void BitSetWait::SetBit(uint32_t bit)
{
    SetMaskBit(m_mask, bit);
}

bool BitSetWait::FirstBit(uint32_t& bit) const
{
    return FirstMaskBit(m_mask, bit);
}

bool BitSetWait::SetOperator(std::unique_ptr<BitSetOperator> op)
{
    // A null operator passes this check and clears the current one. A refused operator is
    // destroyed on return, since the parameter already owns it.
    if (dynamic_cast<const BitSetModify*>(op.get()) != nullptr)
        return false;
    m_operator = std::move(op);
    return true;
}

}  // namespace qvx_drive
