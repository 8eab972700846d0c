#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The real-time trigger configuration word (structure index 0x60). Both ids
// are bit fields of the one word; no firmware gives the block an address,
// so the word lives in the server only.
class CRealTimeTriggerConfiguration : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40600000;

    CRealTimeTriggerConfiguration();

    uint32_t configuration = 0;  // 0x600000 and 0x600001
};
