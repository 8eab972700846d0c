#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The fault log page selection.
// Structure index 0x39. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CFaultLogPageData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40390000;

    CFaultLogPageData();
};
