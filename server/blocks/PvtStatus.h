#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The PVT status of the drive.
// Structure index 0x43. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CPvtStatus : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40430000;

    CPvtStatus();
};
