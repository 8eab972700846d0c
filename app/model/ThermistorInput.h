#pragma once

#include "app/model/ControlSignal.h"

#include <cstdint>

namespace qvx_drive {

// The motor thermistor input.
class ThermistorInput : public ControlSignal {
public:
    ThermistorInput();
};

}  // namespace qvx_drive
