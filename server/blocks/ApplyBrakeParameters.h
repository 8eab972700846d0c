#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The brake and stop settings (structure index 0x44). Only the quick stop
// limits and the stop jerk limit are declared yet, without a layout: no id
// has a drive address.
class CApplyBrakeParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40440000;

    CApplyBrakeParameters();

    // With flag 0 the stop jerk limit returns to its initial value; any other
    // flag changes nothing.
    void ResetValues(uint32_t flag) override;

    double quickStopDecelerationLimit = 0.2;              // 0x440002, Quick_Stop_Deacceleration_Limit
    double quickStopDecelerationLimitVelocityMode = 0.2;  // 0x440003, Quick_Stop_Deacceleration_Limit_Velocity_Mode
    double stopJerkLimitTorqueMode = 0.499999;  // 0x440004, Stop_Jerk_Limit_Torque_Mode
};
