#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The fault log counters.
// Structure index 0x38. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CFaultLogCountersData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40380000;

    CFaultLogCountersData();
};
