#pragma once

#include "app/model/ControlSignal.h"

#include <cstdint>

namespace qvx_drive {

// An analog output of the board; the index is its number.
class AnalogOutput : public ControlSignal {
public:
    explicit AnalogOutput(int32_t index);
};

}  // namespace qvx_drive
