#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The live values of the velocity loop (structure index 0x32), read from
// the drive only: five values, or seven (with the reference and the
// offset) at feature levels 42 to 44 and from level 50. No project carries
// them.
class CVelocityModeData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40320000;

    CVelocityModeData();

    double feedback = 0.0;            // 0x320000
    double measuredPostFilter = 0.0;  // 0x320001, the velocity after the feedback filter
    double target = 0.0;              // 0x320002
    double demand = 0.0;              // 0x320003
    double error = 0.0;               // 0x320004
    double reference = 0.0;           // 0x320005 (seven-value layouts)
    double offset = 0.0;              // 0x320006 (seven-value layouts)
};
