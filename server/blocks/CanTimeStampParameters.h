#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The CAN time-stamp settings (structure index 0x62, object 0x20EB): the
// time of day in milliseconds, a count and a selector. Only firmware of
// feature levels 9 to 13 addresses them.
class CCanTimeStampParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40620000;

    CCanTimeStampParameters();

    uint32_t milliseconds = 0;  // 0x620000, 0 .. 86400000 (one day)
    uint32_t count = 0;         // 0x620001
    uint32_t selector = 0;      // 0x620002, 0 .. 2
};
