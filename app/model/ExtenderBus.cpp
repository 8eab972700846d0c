/*
 * Builds an extender bus signal with one assignment slot, whatever its index.
 */
#include "app/model/ExtenderBus.h"

namespace qvx_drive {

ExtenderBus::ExtenderBus(int32_t index) : DigitalSignal(kSignalExtenderBus, index)
{
    AllocateAssignments(1);
}

}  // namespace qvx_drive
