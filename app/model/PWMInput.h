#pragma once

#include "app/model/DigitalSignal.h"

#include <cstdint>

namespace qvx_drive {

// The PWM command input.
class PWMInput : public DigitalSignal {
public:
    PWMInput();
};

}  // namespace qvx_drive
