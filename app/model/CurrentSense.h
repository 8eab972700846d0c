#pragma once

#include "app/model/ControlSignal.h"

#include <cstdint>

namespace qvx_drive {

// The motor current sense.
class CurrentSense : public ControlSignal {
public:
    CurrentSense();
};

}  // namespace qvx_drive
