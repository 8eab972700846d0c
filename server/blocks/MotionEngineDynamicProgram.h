#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The motion engine dynamic program.
// Structure index 0x73. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CMotionEngineDynamicProgram : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40730000;

    CMotionEngineDynamicProgram();
};
