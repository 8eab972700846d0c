#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The user units the drive keeps (structure index 0x1D).
// One of the six stored sets: it has factory values (SetDefaults). Only the
// values named below are declared yet, without a layout: no id of the block
// has a drive address.
class CStoredUserUnits : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x401D0000;

    CStoredUserUnits();

    void SetDefaults(uint32_t a, uint32_t b, uint32_t c) override;

    int32_t motorPageVelocityDistanceAndTime = 0x201;  // 0x1D004B
};
