#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The firmware programming mode word (structure index 0x22, object 0x2084),
// write-only: it puts the drive into the programming mode a burn needs.
class CFirmwareProgrammingModeData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40220000;

    CFirmwareProgrammingModeData();

    uint32_t programmingMode = 0;  // 0x220000
};
