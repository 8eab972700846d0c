#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The drive power-up settings.
// Structure index 0x2A. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CDrivePowerUpData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x402A0000;

    CDrivePowerUpData();
};
