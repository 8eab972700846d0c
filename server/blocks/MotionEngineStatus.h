#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The motion engine's read-only status (structure index 0x6F, drive object
// 0x2029): status word, status value, three further status words and the
// state code at levels 47 and 48 (state code at sub-index 6); from level 49
// the state code moves to sub-index 4 and the status bits take sub-index 3
// in place of the status words 2 to 4. A change of its values does not mark
// the project as changed.
class CMotionEngineStatus : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x406F0000;
    static constexpr uint32_t kStateCodeId = 0x6F0005;
    static constexpr uint32_t kStatusBitsId = 0x6F0006;

    CMotionEngineStatus();
    ~CMotionEngineStatus() override;

    uint32_t statusWord = 0;   // 0x6F0000
    uint32_t statusValue = 0;  // 0x6F0001
    uint32_t statusWord2 = 0;  // 0x6F0002
    uint32_t statusWord3 = 0;  // 0x6F0003
    uint32_t statusWord4 = 0;  // 0x6F0004
    uint32_t stateCode = 0;    // 0x6F0005
    // 0x6F0006 (the word) and 0x6F0007 to 0x6F000E (bits 0 to 7). It has no
    // initial value of its own: a read from the drive fills it; zero until then.
    uint32_t statusBits = 0;
};
