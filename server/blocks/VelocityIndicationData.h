#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The velocity indication values.
// Structure index 0x33. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CVelocityIndicationData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40330000;

    CVelocityIndicationData();
};
