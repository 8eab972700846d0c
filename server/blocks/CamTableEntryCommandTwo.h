#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The second cam table entry command.
// Structure index 0x5C. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CCamTableEntryCommandTwo : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x405C0000;

    CCamTableEntryCommandTwo();
};
