/*
 * Compares, copies and validates a relative index, adding its distance and option to what Index
 * handles itself.
 */
#include "app/model/motion/RelativeIndex.h"

#include <cmath>

namespace qvx_drive {

bool RelativeIndex::Equals(const Move& other) const
{
    const auto* index = dynamic_cast<const RelativeIndex*>(&other);
    return index != nullptr && IndexEqual(*index) && m_distance == index->m_distance && m_option == index->m_option;
}

void RelativeIndex::Assign(const Move& other)
{
    const auto* index = dynamic_cast<const RelativeIndex*>(SameType(other));
    if (index == nullptr)
        return;
    CopyIndex(*index);
    m_distance = index->m_distance;
    m_option = index->m_option;
}

bool RelativeIndex::IsValid() const
{
    // The finite test is needed because NaN also compares unequal to 0.
    return std::isfinite(m_distance) && m_distance != 0.0 && Index::IsValid();
}

}  // namespace qvx_drive
