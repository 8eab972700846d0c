#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The settings of the drive's waveform generator (structure index 0x2E),
// the test signal it can inject into a control loop. One layout for every
// firmware; each field travels by itself on a CAN link.
class CWaveFormGeneratorData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x402E0000;

    CWaveFormGeneratorData();

    uint32_t signalType = 1;                 // 0x2E0000, Signal_Type (0 to 4; the drive gives them meaning)
    uint32_t periodCount = 20000;            // 0x2E0001, Period_Count
    uint32_t dutyCycleCompareCount = 10000;  // 0x2E0002, Duty_Cycle_Compare_Count
    double amplitude = 0.0;                  // 0x2E0003, Amplitude
    double offset = 0.0;                     // 0x2E0004, Offset
    double lowerHalfSlope = 0.0;             // 0x2E0005, Lower_Half_Slope (L_H_S)
    double upperHalfSlope = 0.0;             // 0x2E0006, Upper_Half_Slope (U_H_S)
};
