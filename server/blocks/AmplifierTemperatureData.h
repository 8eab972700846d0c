#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The drive and external temperature limits (structure index 0x1B). Only
// the thermistor values are declared yet, without a layout: no id of the
// block has a drive address.
class CAmplifierTemperatureData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x401B0000;

    CAmplifierTemperatureData();

    uint32_t thermistorEnableResistance = 65535;   // 0x1B0004, Thermistor_Enable_Resistance
    uint32_t thermistorDisableResistance = 65535;  // 0x1B0005, Thermistor_Disable_Resistance
    uint32_t thermistorConfigurationOption = 0;    // 0x1B0006, Thermistor_Configuration_Option
};
