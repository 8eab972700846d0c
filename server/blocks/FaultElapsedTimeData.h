#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The time-out window per drive event.
// Structure index 0x31. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CFaultElapsedTimeData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40310000;

    CFaultElapsedTimeData();
};
