#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The command profiler's live input value (structure index 0x36, object
// 0x2014); read-only, not in project files.
class CCommandProfilerValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40360000;

    CCommandProfilerValues();

    double input = 0.0;  // 0x360000, Command Limiter Input
};
