#pragma once

#include "app/model/DigitalSignal.h"

#include <cstdint>

namespace qvx_drive {

// A high-speed capture input (index 0 to 2), wired one of two ways.
class CaptureInput : public DigitalSignal {
public:
    explicit CaptureInput(int32_t index);
};

}  // namespace qvx_drive
