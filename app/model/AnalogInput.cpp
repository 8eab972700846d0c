/*
 * Fixes the signal kind to analog input and forwards the index.
 */
#include "app/model/AnalogInput.h"

namespace qvx_drive {

AnalogInput::AnalogInput(int32_t index) : ControlSignal(kSignalAnalogInput, index) {}

}  // namespace qvx_drive
