/*
 * Bases equality on the kind alone and leaves copying to derived limiters.
 */
#include "app/model/CommandLimiter.h"

namespace qvx_drive {

bool CommandLimiter::Equals(const CommandLimiter& other) const
{
    return m_kind == other.m_kind;
}

void CommandLimiter::CopyFrom(const CommandLimiter&) {}

}  // namespace qvx_drive
