#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The position loop settings and gains.
// Structure index 0x01. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CPositionLoopData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40010000;

    CPositionLoopData();
};
