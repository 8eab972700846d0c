/*
 * Compares bit set modifications by calculation part and mask, and edits the mask bit by bit
 * through the shared mask helpers, which ignore bits from 16 on.
 */
#include "app/model/motion/BitSetUnary.h"

#include "app/model/motion/MaskBits.h"

namespace qvx_drive {

bool BitSetUnary::Equals(const Action& other) const
{
    const auto* unary = dynamic_cast<const BitSetUnary*>(&other);
    return unary != nullptr && CalculationEqual(*unary) && m_mask == unary->m_mask;
}

void BitSetUnary::SetBit(uint32_t bit)
{
    SetMaskBit(m_mask, bit);
}

bool BitSetUnary::FirstBit(uint32_t& bit) const
{
    return FirstMaskBit(m_mask, bit);
}

}  // namespace qvx_drive
