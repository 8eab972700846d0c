#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The voltages of the analog inputs (structure index 0x0C, object 0x201A),
// read-only, in volts: a raw word of 8192 is 10 V. Inputs 1 to 4 always;
// input 5 only at the firmware levels 43 to 45 and 51, elsewhere it keeps
// its last value and has no drive address.
class CAnalogInputs : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x400C0000;
    static constexpr uint32_t kInputCount = 5;

    CAnalogInputs();

    double inputVoltages[kInputCount] = {};  // 0xC0000 to 0xC0004
};
