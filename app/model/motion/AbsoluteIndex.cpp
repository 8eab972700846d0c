/*
 * Compares, copies and validates an index move by its shared index fields plus its own two
 * numbers.
 */
#include "app/model/motion/AbsoluteIndex.h"

#include <cmath>

namespace qvx_drive {

bool AbsoluteIndex::Equals(const Move& other) const
{
    const auto* index = dynamic_cast<const AbsoluteIndex*>(&other);
    // The doubles are compared exactly, without a tolerance, so a move whose position is NaN does
    // not even equal itself.
    return index != nullptr && IndexEqual(*index) && m_position == index->m_position &&
           m_displayValue == index->m_displayValue;
}

void AbsoluteIndex::Assign(const Move& other)
{
    const auto* index = dynamic_cast<const AbsoluteIndex*>(SameType(other));
    // On a null result nothing has been copied yet, so this move keeps all its values.
    if (index == nullptr)
        return;
    CopyIndex(*index);
    m_position = index->m_position;
    m_displayValue = index->m_displayValue;
}

bool AbsoluteIndex::IsValid() const
{
    // A target that is not a number cannot be sent.
    return std::isfinite(m_position) && Index::IsValid();
}

}  // namespace qvx_drive
