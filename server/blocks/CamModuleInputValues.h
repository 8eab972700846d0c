#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The cam module input values.
// Structure index 0x59. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CCamModuleInputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40590000;

    CCamModuleInputValues();
};
