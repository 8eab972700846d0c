#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The programmable limit switch configuration.
// Structure index 0x7A. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CProgrammableLimitSwitchConfig : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x407A0000;

    CProgrammableLimitSwitchConfig();
};
