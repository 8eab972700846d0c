#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The temperature readings (structure index 0x26, object 0x2021),
// read-only: the amplifier temperature (up to level 18), the motor
// temperature and, from level 34, the thermistor resistance in ohms.
class CAmplifierTemperature : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40260000;

    CAmplifierTemperature();

    double amplifierTemperature = 0.0;  // 0x260000
    double motorTemperature = 0.0;      // 0x260001
    uint32_t thermistorResistance = 0;  // 0x260002
};
