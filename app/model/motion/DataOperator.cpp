/*
 * Compares operators and limits their kind; with a last kind of 5, 5 is stored while 6 leaves the
 * old kind.
 */
#include "app/model/motion/DataOperator.h"

namespace qvx_drive {

bool DataOperator::Equals(const DataOperator& other) const
{
    return m_operatorClass == other.m_operatorClass && m_kind == other.m_kind;
}

bool DataOperator::SetKind(uint32_t kind)
{
    if (kind > m_lastKind)
        return false;
    m_kind = kind;
    return true;
}

}  // namespace qvx_drive
