/*
 * Builds a digital signal of the index-input kind with one assignment allocated.
 */
#include "app/model/IndexInput.h"

namespace qvx_drive {

IndexInput::IndexInput(int32_t index) : DigitalSignal(kSignalIndexInput, index)
{
    AllocateAssignments(1);
}

}  // namespace qvx_drive
