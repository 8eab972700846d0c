/*
 * Compares operators by class and kind, and limits the kind to an inclusive upper bound.
 */
#include "app/model/motion/BitSetOperator.h"

namespace qvx_drive {

bool BitSetOperator::Equals(const BitSetOperator& other) const
{
    return m_operatorClass == other.m_operatorClass && m_kind == other.m_kind;
}

bool BitSetOperator::SetKind(uint32_t kind)
{
    // With BitSetModify's bound of 4, kind 4 is stored and 5 is refused.
    if (kind > m_lastKind)
        return false;
    m_kind = kind;
    return true;
}

}  // namespace qvx_drive
