/*
 * Constructs the signal with a single assignment, unlike PWMDirInput's two.
 */
#include "app/model/PWMInput.h"

namespace qvx_drive {

PWMInput::PWMInput() : DigitalSignal(kSignalPWMInput, 0)
{
    AllocateAssignments(1);
}

}  // namespace qvx_drive
