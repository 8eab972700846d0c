#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The voltage protection settings (structure index 0x1A, object 0x2033,
// "Voltage Section"): the bus over- and under-voltage limits and the shunt
// regulator's enable threshold in volts, the shunt regulator configuration
// and the external shunt resistor's resistance, power and inductance.
class CVoltageProtectionData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x401A0000;

    CVoltageProtectionData();

    double overVoltageLimit = 380.0;               // 0x1A0000, Over-Voltage_Limit
    double underVoltageLimit = 90.0;               // 0x1A0001, Under-Voltage_Limit
    double shuntRegulatorEnableThreshold = 380.0;  // 0x1A0002, Shunt_Regulator_Enable_Threshold
    uint32_t shuntRegulatorConfiguration = 0;      // 0x1A0003, Shunt_Regulator_Configuration
    uint32_t externalShuntResistance = 0;          // 0x1A0004, External_Shunt_Resistance
    uint32_t externalShuntPower = 0;               // 0x1A0005, External_Shunt_Power
    uint32_t externalShuntInductance = 0;          // 0x1A0006, External_Shunt_Inductance
};
