#pragma once

#include "app/model/DigitalSignal.h"

#include <cstdint>

namespace qvx_drive {

// A plain digital input; its one wiring is the input of its own number.
class DigitalInput : public DigitalSignal {
public:
    explicit DigitalInput(int32_t index);
};

}  // namespace qvx_drive
