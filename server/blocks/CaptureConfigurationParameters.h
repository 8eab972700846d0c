#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The settings of the drive's three capture channels (structure index
// 0x4F, "Capture Configuration Parameters"): for each an edge
// configuration, a trigger and a source in two words. Level 10 has capture
// one only, level 12 all three.
class CCaptureConfigurationParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x404F0000;
    static constexpr uint32_t kChannels = 3;

    CCaptureConfigurationParameters();

    // Channel n (0 to 2) has ids 0x4F0000 + 4n to 0x4F0003 + 4n.
    uint32_t edgeConfiguration[kChannels] = {};
    uint32_t trigger[kChannels] = {};
    uint32_t sourceLow[kChannels] = {};
    uint32_t sourceHigh[kChannels] = {};
};
