#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The voltages of analog outputs 1 and 2 (structure index 0x05, object
// 0x2025), read-only, in volts: a raw word of 16384 is 10 V.
class CAnalogOutValue : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40050000;

    CAnalogOutValue();

    double outputOneVoltage = 0.0;  // 0x50000
    double outputTwoVoltage = 0.0;  // 0x50001
};
