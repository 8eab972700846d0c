#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The position presets, windows and limits (structure index 0x3C,
// "Position Section").
class CPositionIndicationData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x403C0000;

    CPositionIndicationData();

    int32_t presetPositionValue = 0;                // 0x3C0000, Preset_Position_Value
    int32_t homePositionValue = 0;                  // 0x3C0001, Home_Position_Value
    int32_t upperMeasuredPositionLimit = 2000000;   // 0x3C0002, Upper_Measured_Position_Limit
    int32_t lowerMeasuredPositionLimit = -2000000;  // 0x3C0003, Lower_Measured_Position_Limit
    int32_t inHomePositionWindow = 200;             // 0x3C0004, In_Home_Position_Window
    int32_t inPositionWindow = 100;                 // 0x3C0005, In_Position_Window
    int32_t followingErrorWindow = 1000;            // 0x3C0006, Following_Error_Window
    int32_t upperTargetPositionLimit = 200000;      // 0x3C0007, Upper_Target_position_Limit
    int32_t lowerTargetPositionLimit = -200000;     // 0x3C0008, Lower_Target_Position_Limit
    int32_t positionLimitsControl = 3;              // 0x3C0009, Position_Limits_Control
    int32_t integratorDecayWindow = 0;              // 0x3C000A, from level 31
};
