#pragma once

#include "app/model/DigitalSignal.h"

#include <cstdint>

namespace qvx_drive {

// The step-and-direction command input (two channels).
class StepAndDirInput : public DigitalSignal {
public:
    StepAndDirInput();
};

}  // namespace qvx_drive
