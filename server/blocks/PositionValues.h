#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The position values.
// Structure index 0x3B. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CPositionValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x403B0000;

    CPositionValues();
};
