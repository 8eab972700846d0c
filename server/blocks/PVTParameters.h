#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The PVT generator settings.
// Structure index 0x40. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CPVTParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40400000;

    CPVTParameters();
};
