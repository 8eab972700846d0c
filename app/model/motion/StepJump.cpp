/*
 * Compares jumps by the content of their target steps, not by pointer, and accepts only label
 * steps as targets.
 */
#include "app/model/motion/StepJump.h"

namespace qvx_drive {

bool StepJump::Equals(const Action& other) const
{
    const auto* jump = dynamic_cast<const StepJump*>(&other);
    if (jump == nullptr || !Action::Equals(other))
        return false;
    // Two jumps without targets are equal.
    if (!m_target || !jump->m_target)
        return !m_target && !jump->m_target;
    return m_target->Equals(*jump->m_target);
}

bool StepJump::IsValid() const
{
    return m_target != nullptr && m_target->GetControlKind() == kStepLabelKind;
}

}  // namespace qvx_drive
