#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The summation node input values.
// Structure index 0x72. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CSummationNodeInputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40720000;

    CSummationNodeInputValues();
};
