#include "server/blocks/CommandedUserInhibit.h"

#include "server/blocks/AmplifierEnableData.h"

int32_t CCommandedUserInhibit::GetRawValue(uint32_t id, uint32_t& value, const UnitScalingTable&)
{
    if (id == kInhibitId)
        value = inhibitFlag.load();
    return 0;
}

int32_t CCommandedUserInhibit::SetRawValue(uint32_t id, uint32_t value, const UnitScalingTable&)
{
    if (id != kInhibitId)
        return 0;
    inhibitFlag.store(value != 0 ? 1 : 0);
    handOverPending.store(true);
    return 0;
}

void CCommandedUserInhibit::CompleteOutsideStoreLock()
{
    // A set stores the flag before it marks the hand-over, and a hand-over
    // reads the flag after it takes the mark, under the lock: whichever
    // hand-over takes the last mark passes on the last flag, and no older
    // flag can reach the block after it. Waiting for the lock also keeps a
    // caller that finds nothing pending from returning while another
    // caller's hand-over is still on its way.
    std::lock_guard guard(handOverLock);
    if (!handOverPending.exchange(false) || amplifierEnable == nullptr)
        return;
    amplifierEnable->SetUserInhibit(inhibitFlag.load() != 0);
}
