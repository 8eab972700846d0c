#pragma once

#include "app/model/DigitalSignal.h"

#include <cstdint>

namespace qvx_drive {

// The PWM-and-direction command input (two channels).
class PWMDirInput : public DigitalSignal {
public:
    PWMDirInput();
};

}  // namespace qvx_drive
