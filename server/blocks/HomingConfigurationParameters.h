#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The homing settings.
// Structure index 0x3F. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CHomingConfigurationParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x403F0000;

    CHomingConfigurationParameters();
};
