#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The motion engine's start-up configuration (structure index 0x6D, drive
// object 0x20C8): one 16-bit word holding the default mode (bits 0..2), the
// motion select source (bits 3..4), the sequence to execute (bits 5..8) and
// whether that sequence runs on the first enable (bit 9). The five ids share
// the word and its one sub-index, so the block is one field on the wire and
// one project line ("Motion_Engine_Config_Word", from level 53); the fields
// are reached one by one through get and set. At level 46 the block has no
// drive address.
class CMotionEngineConfCommand : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x406D0000;
    static constexpr uint32_t kConfigWordId = 0x6D0000;
    static constexpr uint32_t kDefaultModeId = 0x6D0001;
    static constexpr uint32_t kMotionSelectSourceId = 0x6D0002;
    static constexpr uint32_t kSequenceToExecuteId = 0x6D0003;
    static constexpr uint32_t kExecuteOnFirstEnableId = 0x6D0004;

    CMotionEngineConfCommand();
    ~CMotionEngineConfCommand() override;

    uint32_t configWord = 0;  // 0x6D0000 to 0x6D0004
};
