#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The digital input function masks (structure index 0x12, "I/O Section"):
// one mask word per input function, codes 0x120000 to 0x120029. The values
// are declared, their layouts are not yet: no id has a drive address.
class CDigitalInputData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40120000;
    static constexpr uint32_t kMaskCount = 42;

    CDigitalInputData();

    // masks[n] holds code 0x120000 + n; 0x120012 (DI_User_Disable_Mask)
    // starts with bit 15 set.
    uint32_t masks[kMaskCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32768};
};
