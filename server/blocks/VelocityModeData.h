#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The velocity mode values.
// Structure index 0x32. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CVelocityModeData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40320000;

    CVelocityModeData();
};
