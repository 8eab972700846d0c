#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The temperature protection settings (structure index 0x1B, object 0x2054,
// "Drive Parameters Section"): the disable and enable levels of the drive's
// analog temperature sensor (up to level 16) and of an external analog
// sensor, and from level 34 the disable and enable resistances and the
// configuration option of a motor thermistor (disable before enable on the
// wire).
class CAmplifierTemperatureData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x401B0000;

    CAmplifierTemperatureData();

    double driveAnalogTemperatureDisableLevel = 0.8;      // 0x1B0000, Drive_Analog_Temperature_Disable_Level
    double driveAnalogTemperatureEnableLevel = 0.7;       // 0x1B0001, Drive_Analog_Temperature_Enable_Level
    double externalAnalogTemperatureDisableLevel = 65.0;  // 0x1B0002, External_Analog_Temperature_Disable_Level
    double externalAnalogTemperatureEnableLevel = 0.0;    // 0x1B0003, External_Analog_Temperature_Enable_Level
    uint32_t thermistorEnableResistance = 65535;          // 0x1B0004, Thermistor_Enable_Resistance
    uint32_t thermistorDisableResistance = 65535;         // 0x1B0005, Thermistor_Disable_Resistance
    uint32_t thermistorConfigurationOption = 0;           // 0x1B0006, Thermistor_Configuration_Option
};
