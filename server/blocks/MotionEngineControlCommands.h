#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The command channel into the motion engine (structure index 0x6E, drive
// object 0x20C9). At level 47 the command word is seen as bit fields; from
// level 49 it is a plain command code at sub-index 1 with a 16-bit argument
// at sub-index 2, and a CAN read or write of either carries the whole object
// in one transfer. The drive acts on a command when the block is written.
class CMotionEngineControlCommands : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x406E0000;
    static constexpr uint32_t kCommandWordId = 0x6E0000;
    static constexpr uint32_t kArgumentId = 0x6E0007;

    CMotionEngineControlCommands();
    ~CMotionEngineControlCommands() override;

    uint32_t commandWord = 0;  // 0x6E0000 to 0x6E0006
    uint32_t argument = 0;     // 0x6E0007
};
