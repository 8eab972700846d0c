#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The homing settings.
// Structure index 0x3F. Only the speeds and the acceleration are declared
// yet, without a layout: no id of the block has a drive address.
class CHomingConfigurationParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x403F0000;

    CHomingConfigurationParameters();

    double speedDuringSearchForSwitch = 0.0;  // 0x3F0000, Speed_During_Search_for_Switch
    double speedDuringSearchForZero = 0.0;    // 0x3F0001, Speed_During_Search_for_Zero
    double acceleration = 0.01;               // 0x3F0003, Acceleration
};
