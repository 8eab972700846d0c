#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The settings of the set-up software the drive keeps (structure index 0x24,
// "Software Parameters Section").
// One of the six stored sets: it has factory values (SetDefaults). Only the
// values named below are declared yet, without a layout: no id of the block
// has a drive address.
class CStoredSetupSoftwareData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40240000;

    CStoredSetupSoftwareData();

    void SetDefaults(uint32_t a, uint32_t b, uint32_t c) override;

    float nominalBusVoltage = 350.5f;  // 0x240000, nominal_bus_voltage
};
