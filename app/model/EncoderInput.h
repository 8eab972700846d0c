#pragma once

#include "app/model/DigitalSignal.h"

#include <cstdint>

namespace qvx_drive {

// An encoder input: index 0 the primary input, which is usable at once (both
// slots defined and empty); index 1 the auxiliary input, defined from the
// board's values.
class EncoderInput : public DigitalSignal {
public:
    explicit EncoderInput(int32_t index);
};

}  // namespace qvx_drive
