#pragma once

// The helpers the MotorPoleLoopEditor files share.

#include <cmath>

#include "app/model/CurrentLoopSettings.h"
#include "app/model/transfer/TransferManager.h"

namespace motor_pole_loop_editor {

constexpr int kPowerBoardClass = 33;

inline bool Within(double value, double minimum, double maximum)
{
    return std::isfinite(value) && value >= minimum && value <= maximum;
}

}  // namespace motor_pole_loop_editor
