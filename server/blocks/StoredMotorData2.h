#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The second motor set the drive keeps (structure index 0x2D). The store's
// unit scaling keeps references to the maximum speed units and the
// commutation type.
// One of the six stored sets: it has factory values (SetDefaults). Only the
// values named below are declared yet, without a layout: no id of the block
// has a drive address.
class CStoredMotorData2 : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x402D0000;

    CStoredMotorData2();

    void SetDefaults(uint32_t a, uint32_t b, uint32_t c) override;

    std::string motorMaximumSpeedUnits = "RPM";  // 0x2D0002, Motor_Maximum_Speed_Units
    uint32_t motorCommutationType = 1;           // 0x2D0004, Motor_Commutation_Type
};
