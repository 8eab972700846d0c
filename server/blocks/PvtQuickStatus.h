#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The PVT quick status word.
// Structure index 0x51. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CPvtQuickStatus : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40510000;

    CPvtQuickStatus();
};
