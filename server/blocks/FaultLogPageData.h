#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The fault log page selector (structure index 0x39, CANopen object 0x209B
// sub-index 1): the number of the first fault record the drive is to serve
// in the fault log block. No project keys.
class CFaultLogPageData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40390000;
    static constexpr uint32_t kPageId = 0x390000;

    CFaultLogPageData();

    // Code 0x390000; the caller chooses it before each page read.
    uint32_t firstRecord = 0;
};
