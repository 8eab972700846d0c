/*
 * Constructs the input as a ControlSignal with its fixed arguments.
 */
#include "app/model/ThermistorInput.h"

namespace qvx_drive {

ThermistorInput::ThermistorInput() : ControlSignal(kSignalThermistorInput, 0) {}

}  // namespace qvx_drive
