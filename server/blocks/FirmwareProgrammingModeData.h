#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The firmware programming mode. Its block id is that of the firmware
// programming block (0x40100000), not the one of its own index.
// Structure index 0x22. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CFirmwareProgrammingModeData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40100000;

    CFirmwareProgrammingModeData();
};
