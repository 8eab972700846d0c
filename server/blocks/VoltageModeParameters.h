#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The voltage mode settings.
// Structure index 0x65. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CVoltageModeParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40650000;

    CVoltageModeParameters();
};
