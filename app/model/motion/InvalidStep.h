#pragma once

#include "app/model/motion/Step.h"

namespace qvx_drive {

// Stands for a program record that cannot be understood; never valid.
class InvalidStep : public Step {
public:
    InvalidStep() : Step(0) {}
};

}  // namespace qvx_drive
