/*
 * Holds the comparison and the range check that the concrete actions build on.
 */
#include "app/model/motion/Action.h"

namespace qvx_drive {

bool Action::Equals(const Action& other) const
{
    return m_kind == other.m_kind && m_comment == other.m_comment;
}

bool Action::SetChoice(uint32_t& field, uint32_t value, uint32_t none)
{
    // The none value itself passes, so a choice can be withdrawn.
    if (value > none)
        return false;
    field = value;
    return true;
}

}  // namespace qvx_drive
