#pragma once

#include "app/model/motion/Action.h"

namespace qvx_drive {

// Runs the drive's homing method as a step. Always complete.
class Home : public Action {
public:
    Home() : Action(kHomeKind) {}

    bool IsValid() const override { return true; }
};

}  // namespace qvx_drive
