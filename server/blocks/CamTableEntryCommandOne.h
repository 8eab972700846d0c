#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The first cam table command (structure index 0x5B, object 0x204B, "Cam
// Table Entry One"): twenty segments of start position, scale term and the
// constant, linear, quadratic and cubic terms (segment 0 has no start
// position). Only segments 0 to 3 reach the drive and project files; the
// others are kept here and served by id.
class CCamTableEntryCommandOne : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x405B0000;
    static constexpr uint32_t kValueCount = 5 + 19 * 6;

    CCamTableEntryCommandOne();

    // values[n] holds id 0x5B0000 + n; every scale term starts at 1.
    int32_t values[kValueCount] = {};
};
