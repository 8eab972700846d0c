/*
 * Builds the base signal first, then allocates its two assignments.
 */
#include "app/model/StepAndDirInput.h"

namespace qvx_drive {

StepAndDirInput::StepAndDirInput() : DigitalSignal(kSignalStepAndDirInput, 0)
{
    AllocateAssignments(2);
}

}  // namespace qvx_drive
