#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The captured values.
// Structure index 0x50. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CCaptureValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40500000;

    CCaptureValues();
};
