#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The current loop values.
// Structure index 0x02. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CCurrentLoopData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40020000;

    CCurrentLoopData();
};
