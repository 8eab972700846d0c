#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The three values the capture channels latched (structure index 0x50),
// read-only, from level 10.
class CCaptureValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40500000;

    CCaptureValues();

    int32_t captureA = 0;  // 0x500000
    int32_t captureB = 0;  // 0x500001
    int32_t captureC = 0;  // 0x500002
};
