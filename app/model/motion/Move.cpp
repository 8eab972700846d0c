/*
 * Compares two moves by kind and number, and copies the number between moves of one kind.
 */
#include "app/model/motion/Move.h"

namespace qvx_drive {

bool Move::Equals(const Move& other) const
{
    return m_moveKind == other.m_moveKind && m_number == other.m_number;
}

void Move::Assign(const Move& other)
{
    if (other.m_moveKind != m_moveKind)
        return;
    m_number = other.m_number;
}

}  // namespace qvx_drive
