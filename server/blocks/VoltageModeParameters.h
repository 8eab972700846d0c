#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The voltage-mode settings (structure index 0x65, object 0x2031, "Voltage
// Mode Parameters"; its keys hold blanks). Level 30 firmware knows the block
// without an address, 31 addresses the first two settings, 32 all four.
class CVoltageModeParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40650000;

    CVoltageModeParameters();

    double irCompensation = 0.0;                 // 0x650000
    double voltageConstant = 32767.0 / 32768.0;  // 0x650001
    uint32_t compensationDeadBand = 0;           // 0x650002
    uint32_t compensationGain = 1;               // 0x650003
};
