#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The drive status reset words (structure index 0x1C), write-only: six
// 16-bit words with the bit positions of the status history; a set bit
// resets that history bit. Written to object 0x2002 up to level 7 and to
// the status history's own object 0x2003 from level 8.
class CDriveStatusReset : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x401C0000;
    static constexpr uint32_t kWordCount = 6;

    CDriveStatusReset();

    uint32_t resetWords[kWordCount] = {};  // 0x1C0000 to 0x1C0005
};
