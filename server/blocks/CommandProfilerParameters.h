#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The command profiler settings.
// Structure index 0x37. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CCommandProfilerParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40370000;

    CCommandProfilerParameters();
};
