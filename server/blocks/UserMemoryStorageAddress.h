#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The user memory read and write addresses. Its block id is that of the
// user memory window block (0x40680000), not the one of its own index.
// Structure index 0x67. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CUserMemoryStorageAddress : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40680000;

    CUserMemoryStorageAddress();
};
