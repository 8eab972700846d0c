#pragma once

#include "app/model/motion/Action.h"

namespace qvx_drive {

// Stops the motion; the program keeps no record of it. Always complete.
class Stop : public Action {
public:
    Stop() : Action(kStopKind) {}

    bool IsValid() const override { return true; }
};

}  // namespace qvx_drive
