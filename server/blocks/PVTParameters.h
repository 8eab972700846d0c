#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The PVT generator settings (structure index 0x40, "PVT Generator
// Section"). From level 16 "Input_Mode" reaches 3, which lets the drive
// session arm the generator; "Firing_Key" exists only at levels 34 and 35.
class CPVTParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40400000;

    CPVTParameters();

    uint32_t minimumPointInBuffer = 0;  // 0x400000, Minimum_Point_In_Buffer
    uint32_t inputMode = 0;             // 0x400001, Input_Mode
    uint32_t firingKey = 0;             // 0x400002, Firing_Key
};
