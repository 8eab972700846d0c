/*
 * Fixes the signal kind to analog output and forwards the index.
 */
#include "app/model/AnalogOutput.h"

namespace qvx_drive {

AnalogOutput::AnalogOutput(int32_t index) : ControlSignal(kSignalAnalogOutput, index) {}

}  // namespace qvx_drive
