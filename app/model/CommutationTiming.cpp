/*
 * Builds the commutation timing signal at index 0 with AllocateAssignments(1).
 */
#include "app/model/CommutationTiming.h"

namespace qvx_drive {

CommutationTiming::CommutationTiming() : DigitalSignal(kSignalCommutationTiming, 0)
{
    AllocateAssignments(1);
}

}  // namespace qvx_drive
