#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The drive's program checksums (structure index 0x21, object 0x2086),
// read-only: three 16-bit words, one per kind of firmware image; 0 means
// the image checked good.
class CProgramCheckSumData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40210000;
    static constexpr uint32_t kWordCount = 3;

    CProgramCheckSumData();

    uint32_t checksumWords[kWordCount] = {};  // 0x210000 to 0x210002
};
