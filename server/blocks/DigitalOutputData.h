#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The digital output configuration (structure index 0x11, object 0x205A,
// "I/O Section"): for each drive event or state a 16-bit mask of the
// outputs it drives, codes 0x110000 to 0x11006B; bit n of a mask stands for
// output n + 1. "DO_Active_Level_Mask" holds the active level of each
// output instead (bit set: active high). Which masks exist, and where each
// sits in the message, changes with the firmware feature level.
class CDigitalOutputData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40110000;
    static constexpr uint32_t kMaskCount = 108;

    CDigitalOutputData();

    // masks[n] holds code 0x110000 + n. The fault masks that drive the last
    // output start with bit 15 set (see the constructor); every other mask
    // starts at 0.
    uint32_t masks[kMaskCount] = {};
};
