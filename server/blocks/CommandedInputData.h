#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The commanded input settings.
// Structure index 0x34. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CCommandedInputData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40340000;

    CCommandedInputData();
};
