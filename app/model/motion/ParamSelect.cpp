/*
 * Compares parameter selections by their base action, set, flag and group, and accepts no group
 * but 0.
 */
#include "app/model/motion/ParamSelect.h"

namespace qvx_drive {

bool ParamSelect::Equals(const Action& other) const
{
    const auto* select = dynamic_cast<const ParamSelect*>(&other);
    return select != nullptr && Action::Equals(other) && m_parameterSet == select->m_parameterSet &&
           m_flag == select->m_flag && m_group == select->m_group;
}

bool ParamSelect::SetGroup(uint32_t group)
{
    // A refused group leaves the stored one as it was.
    if (group != 0)
        return false;
    m_group = group;
    return true;
}

}  // namespace qvx_drive
