/*
 * Constructs the signal and allocates two assignments, one per channel.
 */
#include "app/model/PWMDirInput.h"

namespace qvx_drive {

PWMDirInput::PWMDirInput() : DigitalSignal(kSignalPWMDirInput, 0)
{
    AllocateAssignments(2);
}

}  // namespace qvx_drive
