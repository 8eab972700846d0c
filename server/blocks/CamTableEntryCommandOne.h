#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The first cam table entry command.
// Structure index 0x5B. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CCamTableEntryCommandOne : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x405B0000;

    CCamTableEntryCommandOne();
};
