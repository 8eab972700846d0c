#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The velocity thresholds and limits (structure index 0x33), kept in the
// project beside the velocity loop settings. The integrator decay window
// comes with feature level 31.
class CVelocityIndicationData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40330000;

    CVelocityIndicationData();

    double motorOverSpeedLimit = 200000.0;           // 0x330000, Motor_Over_Speed_Limit
    double zeroSpeedLimit = 100.0;                   // 0x330001, Zero_Speed_Limit
    double velocityAtSpeedLimit = 0.0;               // 0x330002, Velocity_At_Speed_Limit
    double velocityLoopFollowingErrorLimit = 0.0;    // 0x330003, Velocity_Loop_Following_Error_Limit
    double positiveVelocityLimit = 1000.0;           // 0x330004, Positive_Velocity_Limit
    double negativeVelocityLimit = -1000.0;          // 0x330005, Negative_Velocity_Limit
    double velocityLoopIntegratorDecayWindow = 0.0;  // 0x330006, Velocity_Loop_Integrator_Decay_Window
};
