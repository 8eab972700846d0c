#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The position indication values.
// Structure index 0x3C. Only the position limits are declared yet, without
// a layout: no id of the block has a drive address.
class CPositionIndicationData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x403C0000;

    CPositionIndicationData();

    int32_t upperMeasuredPositionLimit = 2000000;   // 0x3C0002, Upper_Measured_Position_Limit
    int32_t lowerMeasuredPositionLimit = -2000000;  // 0x3C0003, Lower_Measured_Position_Limit
    int32_t upperTargetPositionLimit = 200000;      // 0x3C0007, Upper_Target_position_Limit
    int32_t lowerTargetPositionLimit = -200000;     // 0x3C0008, Lower_Target_Position_Limit
    int32_t positionLimitsControl = 3;              // 0x3C0009, Position_Limits_Control
};
