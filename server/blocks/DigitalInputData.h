#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The digital input function masks (structure index 0x12, object 0x2058,
// "I/O Section"): one 16-bit mask over the digital inputs per input
// function, codes 0x120000 to 0x120029; bit j of a mask stands for input j.
// "DI_Active_Level_Mask" holds the active level of each input instead.
// Which functions exist, and where each sits in the message, changes with
// the firmware feature level.
class CDigitalInputData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40120000;
    static constexpr uint32_t kMaskCount = 42;

    CDigitalInputData();

    // masks[n] holds code 0x120000 + n; 0x120012 (DI_User_Disable_Mask)
    // starts with bit 15 set.
    uint32_t masks[kMaskCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32768};
};
