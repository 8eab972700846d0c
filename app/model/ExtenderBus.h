#pragma once

#include "app/model/DigitalSignal.h"

#include <cstdint>

namespace qvx_drive {

// A line (0 to 3) of the extender bus to an I/O board.
class ExtenderBus : public DigitalSignal {
public:
    explicit ExtenderBus(int32_t index);
};

}  // namespace qvx_drive
