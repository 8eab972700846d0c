#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The voltage protection settings (structure index 0x1A, "Voltage
// Section"). Only the external shunt values are declared yet, without a
// layout: no id of the block has a drive address.
class CVoltageProtectionData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x401A0000;

    CVoltageProtectionData();

    uint32_t externalShuntResistance = 0;  // 0x1A0004, External_Shunt_Resistance
    uint32_t externalShuntPower = 0;       // 0x1A0005, External_Shunt_Power
};
