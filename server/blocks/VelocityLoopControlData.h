#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The velocity loop settings (structure index 0x1F): the feedback direction
// and filter coefficient, the gains of both gain sets and the integrator
// decay rate. The decay rate comes with feature level 15; gain set 1 and
// the two separately addressable direction bits with level 29.
class CVelocityLoopControlData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x401F0000;

    CVelocityLoopControlData();

    // 0x1F0000, Feedback_Direction; ids 0x1F000B and 0x1F000C are its bits
    // 0 and 1 (from level 29).
    int32_t feedbackDirection = 0;
    double feedbackFilterCoefficient = 0.9999999;       // 0x1F0001, Feedback_Filter_Coefficient
    double proportionalGain = 0.0;                      // 0x1F0002, Proportional_Gain
    double integralGain = 0.0;                          // 0x1F0003, Integral_Gain
    double derivativeGain = 0.0;                        // 0x1F0004, Derivative_Gain
    double accelerationFeedForwardGain = 0.0;           // 0x1F0005, Acceleration_Feed_Forward_Gain
    double integratorDecayRate = 0.2;                   // 0x1F0006, Integrator_Decay_Rate (1.0 is 100 %)
    double proportionalGainSet1 = 0.0;                  // 0x1F0007, Proportional_Gain_Set1
    double integralGainSet1 = 0.0;                      // 0x1F0008, Integral_Gain_Set1
    double derivativeGainSet1 = 0.0;                    // 0x1F0009, Derivative_Gain_Set1
    double accelerationFeedForwardGainSet1 = 0.999999;  // 0x1F000A, Acceleration_Feed_Forward_Gain_Set1
};
