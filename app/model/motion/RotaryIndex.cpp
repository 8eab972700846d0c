/*
 * Compares, copies and validates a rotary index by its position and direction.
 */
#include "app/model/motion/RotaryIndex.h"

#include <cmath>

namespace qvx_drive {

bool RotaryIndex::Equals(const Move& other) const
{
    const auto* index = dynamic_cast<const RotaryIndex*>(&other);
    return index != nullptr && IndexEqual(*index) && m_position == index->m_position &&
           m_direction == index->m_direction;
}

void RotaryIndex::Assign(const Move& other)
{
    const auto* index = dynamic_cast<const RotaryIndex*>(SameType(other));
    if (index == nullptr)
        return;
    CopyIndex(*index);
    m_position = index->m_position;
    m_direction = index->m_direction;
}

bool RotaryIndex::IsValid() const
{
    // Position 0 is a valid target, unlike a relative distance of 0; only NaN and the infinities
    // are refused before the index rule.
    return std::isfinite(m_position) && Index::IsValid();
}

}  // namespace qvx_drive
