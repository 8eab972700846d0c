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
    // Of several sets racing here, the last hand-over carries the flag that
    // stands last, so the amplifier block ends with the view's flag.
    if (!handOverPending.exchange(false) || amplifierEnable == nullptr)
        return;
    amplifierEnable->SetUserInhibit(inhibitFlag.load() != 0);
}
