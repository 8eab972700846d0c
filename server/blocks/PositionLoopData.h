#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The position loop settings (structure index 0x01): the gains of both gain
// sets, the feedback direction and the integrator decay rate. Gain set 1
// and the two separately addressable direction bits come with feature
// level 29, the decay rate with level 15.
class CPositionLoopData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40010000;

    CPositionLoopData();

    double proportionalGain = 0.0;             // 0x10000, Proportional_Gain
    double integralGain = 0.0;                 // 0x10001, Integral_Gain
    double derivativeGain = 0.0;               // 0x10002, Derivative_Gain
    double velocityFeedForwardGain = 0.0;      // 0x10003, Velocity_Feed_Forward_Gain
    double accelerationFeedForwardGain = 0.0;  // 0x10004, Acceleration_Feed_Forward_Gain
    // 0x10005, Feedback_Direction; ids 0x1000C and 0x1000D are its bits 0
    // and 1 (from level 29).
    int32_t feedbackDirection = 0;
    double integratorDecayRate = 0.2;              // 0x10006, Integrator_Decay_Rate
    double proportionalGainSet1 = 0.0;             // 0x10007, Proportional_Gain_Set1
    double integralGainSet1 = 0.0;                 // 0x10008, Integral_Gain_Set1
    double derivativeGainSet1 = 0.0;               // 0x10009, Derivative_Gain_Set1
    double velocityFeedForwardGainSet1 = 0.0;      // 0x1000A, Velocity_Feed_Forward_Gain_Set1
    double accelerationFeedForwardGainSet1 = 0.0;  // 0x1000B, Acceleration_Feed_Forward_Gain_Set1
};
