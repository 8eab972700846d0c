#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The gear ratio that takes effect next (structure index 0x5F): the input
// count and the output count, which newer firmware carries signed.
class CNextGearRatio : public CParameterData {
public:
    CNextGearRatio();

    uint32_t inputCount = 1;
    uint32_t outputCount = 1;       // 0x5F0001, firmware levels 26 to 48
    int32_t signedOutputCount = 1;  // 0x5F0002, from level 49
};
