#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The fault log entries.
// Structure index 0x3A. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CFaultLogData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x403A0000;

    CFaultLogData();
};
