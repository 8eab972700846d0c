#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The homing speeds, method and acceleration (structure index 0x3F,
// "Position Section").
class CHomingConfigurationParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x403F0000;

    CHomingConfigurationParameters();

    double speedDuringSearchForSwitch = 0.0;  // 0x3F0000, Speed_During_Search_for_Switch
    double speedDuringSearchForZero = 0.0;    // 0x3F0001, Speed_During_Search_for_Zero
    uint32_t homingMethod = 35;               // 0x3F0002, Homing_Method
    double acceleration = 0.01;               // 0x3F0003, Acceleration
};
