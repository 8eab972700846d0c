#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The bi-quad filter output values.
// Structure index 0x5D. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CBiQuadFilterOutputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x405D0000;

    CBiQuadFilterOutputValues();
};
