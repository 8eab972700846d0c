/*
 * Turns the reboot request into values in the linked block; without a link, or for another id, it
 * returns 1 and changes nothing.
 */
#include "server/blocks/OperationalModeUserInterface.h"

#include "server/blocks/OperationalModeData.h"
#include "server/guard/GuardValues.h"

int32_t COperationalModeUserInterface::SetRawValue(uint32_t id, uint32_t, const UnitScalingTable&)
{
    if (operationalMode == nullptr || id != kRebootRequestId)
        return 1;
    operationalMode->operationalMode = 0;
    operationalMode->modeCommandWord = qvx::guard::kRebootModeCommand;
    return 0;
}
