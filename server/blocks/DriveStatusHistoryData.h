#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The drive status history (structure index 0x27, object 0x2003),
// read-only: six 16-bit words, one bit per drive event.
class CDriveStatusHistoryData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40270000;
    static constexpr uint32_t kWordCount = 6;

    CDriveStatusHistoryData();

    uint32_t historyWords[kWordCount] = {};  // 0x270000 to 0x270005
};
