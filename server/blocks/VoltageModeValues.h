#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The voltage mode values.
// Structure index 0x64. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CVoltageModeValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40640000;

    CVoltageModeValues();
};
