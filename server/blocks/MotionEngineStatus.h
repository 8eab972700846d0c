#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The motion engine status. A change of its values does not mark the
// project as changed.
// Structure index 0x6F. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CMotionEngineStatus : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x406F0000;

    CMotionEngineStatus();
};
