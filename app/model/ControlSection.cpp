/*
 * Looks up gain sets with a bounds check, so callers must handle null for any index but 0 and 1.
 */
#include "app/model/ControlSection.h"

namespace qvx_drive {

LoopGainSet* ControlSection::GetGainSet(int index)
{
    return index >= 0 && index < kGainSetCount ? m_gainSets[static_cast<std::size_t>(index)].get() : nullptr;
}

const LoopGainSet* ControlSection::GetGainSet(int index) const
{
    return index >= 0 && index < kGainSetCount ? m_gainSets[static_cast<std::size_t>(index)].get() : nullptr;
}

}  // namespace qvx_drive
