#pragma once

#include "app/model/ControlSignal.h"

#include <cstdint>

namespace qvx_drive {

// An analog input of the board; the index is its number.
class AnalogInput : public ControlSignal {
public:
    explicit AnalogInput(int32_t index);
};

}  // namespace qvx_drive
