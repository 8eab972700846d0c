/*
 * Fixes this signal's identity as kind kSignalCurrentSense with index 0.
 */
#include "app/model/CurrentSense.h"

namespace qvx_drive {

CurrentSense::CurrentSense() : ControlSignal(kSignalCurrentSense, 0) {}

}  // namespace qvx_drive
