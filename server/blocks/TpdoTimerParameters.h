#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The TPDO timers.
// Structure index 0x48. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CTpdoTimerParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40480000;

    CTpdoTimerParameters();
};
