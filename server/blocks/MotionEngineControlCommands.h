#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The motion engine control commands.
// Structure index 0x6E. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CMotionEngineControlCommands : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x406E0000;

    CMotionEngineControlCommands();
};
