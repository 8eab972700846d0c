#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The voltage protection settings.
// Structure index 0x1A. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CVoltageProtectionData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x401A0000;

    CVoltageProtectionData();
};
