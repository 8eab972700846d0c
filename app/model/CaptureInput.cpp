/*
 * Reserves two assignments, one for each way of wiring the input.
 */
#include "app/model/CaptureInput.h"

namespace qvx_drive {

CaptureInput::CaptureInput(int32_t index) : DigitalSignal(kSignalCaptureInput, index)
{
    AllocateAssignments(2);
}

}  // namespace qvx_drive
