#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The live values of the sine/cosine encoder input (structure index 0x56,
// CANopen object 0x2027), read-only: the sine, cosine and combined signal
// levels (raw signed 16 bits times 2^-14) and three encoder fault words.
// Sine and cosine from level 22, all six from 23. No project keys.
class CSinCosEncoder : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40560000;

    CSinCosEncoder();

    double encoderSine = 0.0;    // 0x560000
    double encoderCosine = 0.0;  // 0x560001
    // The values below have no start value of their own; they start at 0
    // until the drive is read.
    double encoderSinCos = 0.0;      // 0x560002
    uint32_t encoderFaultWord1 = 0;  // 0x560003
    uint32_t encoderFaultWord2 = 0;  // 0x560004
    uint32_t encoderFaultWord3 = 0;  // 0x560005
};
