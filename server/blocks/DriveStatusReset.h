#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The drive status reset.
// Structure index 0x1C. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CDriveStatusReset : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x401C0000;

    CDriveStatusReset();
};
