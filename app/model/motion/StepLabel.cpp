/*
 * Label steps are equal when their base parts and their names match exactly.
 */
#include "app/model/motion/StepLabel.h"

namespace qvx_drive {

bool StepLabel::Equals(const Action& other) const
{
    const auto* label = dynamic_cast<const StepLabel*>(&other);
    return label != nullptr && Action::Equals(other) && m_labelName == label->m_labelName;
}

}  // namespace qvx_drive
