#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The live values of the PWM-and-direction input (structure index 0x58),
// read-only, from level 31; both go through the pulse-input unit class.
class CPwmAndDirectionInputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40580000;

    CPwmAndDirectionInputValues();

    double pwmInputValue = 0.0;  // 0x580000
    double pwmDutyCycle = 0.0;   // 0x580001
};
