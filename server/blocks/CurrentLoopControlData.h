#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The current loop control settings (structure index 0x03). Only the motor
// type is declared yet, without a layout: no id of the block has a drive
// address.
class CCurrentLoopControlData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40030000;
    static constexpr uint32_t kMotorTypeId = 0x30010;

    CCurrentLoopControlData();

    uint32_t motorType = 0;  // 0x30010, Motor_Type
};
