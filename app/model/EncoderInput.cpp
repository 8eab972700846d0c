/*
 * Gives an encoder input two assignment slots and sets both to zeros for index 0 only.
 */
#include "app/model/EncoderInput.h"

namespace qvx_drive {

EncoderInput::EncoderInput(int32_t index) : DigitalSignal(kSignalEncoderInput, index)
{
    AllocateAssignments(2);
    if (index == 0) {
        SetAssignment(0, 0, 0, 0, 0, 0);
        SetAssignment(1, 0, 0, 0, 0, 0);
    }
}

}  // namespace qvx_drive
