/*
 * Adds type, dwell and two names to a move with dynamics. Copying demands the same move kind and
 * index type, while comparing accepts any index and lets the field checks decide.
 */
#include "app/model/motion/Index.h"

#include <cmath>

namespace qvx_drive {

bool Index::SetDwell(double seconds)
{
    // The finite check is needed for NaN, which would pass the test for a negative value.
    if (!std::isfinite(seconds) || seconds < 0.0)
        return false;
    m_dwell = seconds;
    return true;
}

const Index* Index::SameType(const Move& other) const
{
    const auto* index = dynamic_cast<const Index*>(&other);
    if (index == nullptr || index->GetMoveKind() != GetMoveKind() || index->m_indexType != m_indexType)
        return nullptr;
    return index;
}

bool Index::Equals(const Move& other) const
{
    const auto* index = dynamic_cast<const Index*>(&other);
    return index != nullptr && IndexEqual(*index);
}

void Index::Assign(const Move& other)
{
    // An index of another type changes nothing and gives the caller no sign, so a relative index
    // never takes over an absolute one's values.
    if (const Index* index = SameType(other))
        CopyIndex(*index);
}

bool Index::IsValid() const
{
    return m_dwell >= 0.0 && DynamicsValid();
}

void Index::CopyIndex(const Index& other)
{
    CopyDynamics(other);
    m_indexType = other.m_indexType;
    m_dwell = other.m_dwell;
    m_name = other.m_name;
    m_secondName = other.m_secondName;
}

bool Index::IndexEqual(const Index& other) const
{
    return Move::Equals(other) && DynamicsEqual(other) && m_indexType == other.m_indexType && m_name == other.m_name &&
           m_secondName == other.m_secondName && m_dwell == other.m_dwell;
}

}  // namespace qvx_drive
