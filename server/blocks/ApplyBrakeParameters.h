#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The brake delays and stop limits (structure index 0x44, "Drive
// Parameters Section"). Each firmware generation adds one field: level 4
// the quick stop limit, 29 its velocity-mode copy, 50 the stop jerk limit.
class CApplyBrakeParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40440000;

    CApplyBrakeParameters();

    // With flag 0 the stop jerk limit returns to its initial value; any other
    // flag changes nothing.
    void ResetValues(uint32_t flag) override;

    uint32_t delayAfterApplyingBrakes = 10;               // 0x440000, Delay_After_Applying_Brakes
    uint32_t delayBeforeDisengagingBrakes = 10;           // 0x440001, Delay_Before_Disengaging_Brakes
    double quickStopDecelerationLimit = 0.2;              // 0x440002, Quick_Stop_Deacceleration_Limit
    double quickStopDecelerationLimitVelocityMode = 0.2;  // 0x440003, Quick_Stop_Deacceleration_Limit_Velocity_Mode
    double stopJerkLimitTorqueMode = 0.499999;            // 0x440004, Stop_Jerk_Limit_Torque_Mode
};
