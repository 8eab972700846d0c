/*
 * Builds the encoder output signal at fixed index 0 with one assignment slot.
 */
#include "app/model/EncoderOutput.h"

namespace qvx_drive {

EncoderOutput::EncoderOutput() : DigitalSignal(kSignalEncoderOutput, 0)
{
    AllocateAssignments(1);
}

}  // namespace qvx_drive
