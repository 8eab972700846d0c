#pragma once

#include "app/model/DigitalSignal.h"

#include <cstdint>

namespace qvx_drive {

// The commutation (Hall) sensor input, wired one of three ways.
class CommutationInput : public DigitalSignal {
public:
    CommutationInput();
};

}  // namespace qvx_drive
