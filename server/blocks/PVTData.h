#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The PVT point stream of the serial-type links.
// Structure index 0x41. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CPVTData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40410000;

    CPVTData();
};
