#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The motion engine configuration command.
// Structure index 0x6D. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CMotionEngineConfCommand : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x406D0000;

    CMotionEngineConfCommand();
};
