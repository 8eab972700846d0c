#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The auxiliary input values.
// Structure index 0x3E. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CAuxiliaryInputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x403E0000;

    CAuxiliaryInputValues();
};
