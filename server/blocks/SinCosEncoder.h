#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The SinCos encoder values.
// Structure index 0x56. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CSinCosEncoder : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40560000;

    CSinCosEncoder();
};
