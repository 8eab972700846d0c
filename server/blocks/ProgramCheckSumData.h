#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The program checksum.
// Structure index 0x21. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CProgramCheckSumData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40210000;

    CProgramCheckSumData();
};
