#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The maximum number of recoveries per drive event (structure index 0x2B,
// "Event Handling Section"), codes 0x2B0000 to 0x2B0033; CANopen object
// 0x2068. Index 0x24 is in no layout: code reaches it only.
class CFaultRetryParamData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x402B0000;
    static constexpr uint32_t kIndexCount = 0x34;

    CFaultRetryParamData();

    // recoveries[n] holds code 0x2B0000 + n.
    uint32_t recoveries[kIndexCount] = {1,     1,     1,     1,     65535, 1,     1,     0,     1,     0,     0,
                                        0,     0,     0,     0,     0,     0,     32768, 0,     10,    65535, 10,
                                        10,    10,    10,    10,    10,    10,    65535, 0,     65535, 65535, 65535,
                                        65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535,
                                        65535, 65535, 65535, 0,     1,     0,     65535, 0};
};
