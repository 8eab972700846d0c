#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The position loop settings and gains (structure index 0x01). Only the
// gains of set 0 are declared yet, without a layout: no id of the block
// has a drive address.
class CPositionLoopData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40010000;

    CPositionLoopData();

    double proportionalGain = 0.0;           // 0x10000, Proportional_Gain
    double integralGain = 0.0;               // 0x10001, Integral_Gain
    double derivativeGain = 0.0;             // 0x10002, Derivative_Gain
    double velocityFeedForwardGain = 0.0;    // 0x10003, Velocity_Feed_Forward_Gain
    double accelerationFeedForwardGain = 0.0;  // 0x10004, Acceleration_Feed_Forward_Gain
};
