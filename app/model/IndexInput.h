#pragma once

#include "app/model/DigitalSignal.h"

#include <cstdint>

namespace qvx_drive {

// The index input of encoder input 0 or 1.
class IndexInput : public DigitalSignal {
public:
    explicit IndexInput(int32_t index);
};

}  // namespace qvx_drive
