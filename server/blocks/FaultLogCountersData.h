#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The fault log counters (structure index 0x38, CANopen object 0x2028): one
// 16-bit counter per drive event, codes 0x380000 to 0x380045, and the drive's
// total run time in milliseconds at 0x38003C (48 bits on the wire, first in
// the image from level 7 on). A pure image of the drive: no project keys.
class CFaultLogCountersData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40380000;
    static constexpr uint32_t kFirstId = 0x380000;
    static constexpr uint32_t kIdCount = 0x46;
    static constexpr uint32_t kRunTimeId = 0x38003C;

    CFaultLogCountersData();

    // counters[n] holds code 0x380000 + n; counters[0x3C] is unused, that
    // code being the run time.
    uint32_t counters[kIdCount] = {};
    // The total run time in milliseconds; the drive gives it, it has no
    // start value of its own.
    uint64_t runTime = 0;
};
