#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The PVT quick status word (structure index 0x51, serial index 0x0C,
// read-only, from level 11): bits 0 to 4 the points in the drive's PVT
// buffer, the bits above status flags.
class CPvtQuickStatus : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40510000;

    CPvtQuickStatus();

    uint32_t quickStatus = 0;  // 0x510000
};
