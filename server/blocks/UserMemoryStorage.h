#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// One 64-byte user memory window.
// Structure index 0x68. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CUserMemoryStorage : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40680000;

    CUserMemoryStorage();
};
