#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The internal current-loop test values (structure index 0x09, object
// 0x20FA), read-only: eight 16-bit words, each its raw value. They hold 0
// until the drive is first read.
class CInternalCLValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40090000;
    static constexpr uint32_t kValueCount = 8;

    CInternalCLValues();

    double testValues[kValueCount] = {};  // 0x90000 to 0x90007
};
