/*
 * Compares and validates the start of another sequence through a target pointer the step does not
 * own, so the target must still exist during both calls.
 */
#include "app/model/motion/SeqStart.h"

#include "app/model/motion/Sequence.h"

namespace qvx_drive {

bool SeqStart::Equals(const Action& other) const
{
    const auto* start = dynamic_cast<const SeqStart*>(&other);
    if (start == nullptr || !Action::Equals(other) || m_targetArea != start->m_targetArea)
        return false;
    if (!m_target || !start->m_target)
        return !m_target && !start->m_target;
    // Unnamed sequences all have the empty name: the number tells them apart.
    return m_target->GetNumber() == start->m_target->GetNumber() && m_target->GetName() == start->m_target->GetName();
}

bool SeqStart::IsValid() const
{
    // The null test comes before the reads through m_target; area 2 fails first.
    return m_targetArea != kNoArea && m_target != nullptr &&
           static_cast<uint32_t>(m_target->GetArea()) == m_targetArea && m_target->GetStepCount() > 0;
}

}  // namespace qvx_drive
