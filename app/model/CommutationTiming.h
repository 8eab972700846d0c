#pragma once

#include "app/model/DigitalSignal.h"

#include <cstdint>

namespace qvx_drive {

// The commutation timing signal.
class CommutationTiming : public DigitalSignal {
public:
    CommutationTiming();
};

}  // namespace qvx_drive
