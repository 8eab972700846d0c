/*
 * Builds the commutation input as signal index 0 with AllocateAssignments(3).
 */
#include "app/model/CommutationInput.h"

namespace qvx_drive {

CommutationInput::CommutationInput() : DigitalSignal(kSignalCommutationInput, 0)
{
    AllocateAssignments(3);
}

}  // namespace qvx_drive
