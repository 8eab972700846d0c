#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The velocity loop settings.
// Structure index 0x1F. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CVelocityLoopControlData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x401F0000;

    CVelocityLoopControlData();
};
