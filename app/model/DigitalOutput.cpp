#include "app/model/DigitalOutput.h"

namespace qvx_drive {

DigitalOutput::DigitalOutput(int32_t index) : DigitalSignal(kSignalDigitalOutput, index)
{
    AllocateAssignments(1);
    // Outputs beyond the width of a mask have no pin to preset.
    if (index >= 0 && index < 32)
        SetAssignment(0, 0, 1u << index, 0, 0, 0);
}

}  // namespace qvx_drive
