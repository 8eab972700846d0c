#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The internal commutation values.
// Structure index 0x0A. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CInternalCommutationValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x400A0000;

    CInternalCommutationValues();
};
