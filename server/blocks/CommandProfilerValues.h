#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The command profiler values.
// Structure index 0x36. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CCommandProfilerValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40360000;

    CCommandProfilerValues();
};
