#include "app/model/DigitalInput.h"

namespace qvx_drive {

DigitalInput::DigitalInput(int32_t index) : DigitalSignal(kSignalDigitalInput, index)
{
    AllocateAssignments(1);
    // Inputs beyond the width of a mask have no pin to preset.
    if (index >= 0 && index < 32)
        SetAssignment(0, 1u << index, 0, 0, 0, 0);
}

}  // namespace qvx_drive
