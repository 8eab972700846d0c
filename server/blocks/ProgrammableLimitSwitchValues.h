#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The programmable limit switch values.
// Structure index 0x7B. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CProgrammableLimitSwitchValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x407B0000;

    CProgrammableLimitSwitchValues();
};
