#pragma once

#include "app/model/DigitalSignal.h"

#include <cstdint>

namespace qvx_drive {

// A plain digital output; its one wiring is the output of its own number.
class DigitalOutput : public DigitalSignal {
public:
    explicit DigitalOutput(int32_t index);
};

}  // namespace qvx_drive
