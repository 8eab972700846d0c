#pragma once

#include "app/model/DigitalSignal.h"

#include <cstdint>

namespace qvx_drive {

// The emulated encoder output.
class EncoderOutput : public DigitalSignal {
public:
    EncoderOutput();
};

}  // namespace qvx_drive
