#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The live position signals of the position loop (structure index 0x3B),
// read-only. Firmware below level 50 sends the first four; the others then
// keep what they held.
class CPositionValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x403B0000;

    CPositionValues();

    int32_t positionMeasured = 0;      // 0x3B0000
    int32_t positionTarget = 0;        // 0x3B0001
    int32_t positionDemand = 0;        // 0x3B0002
    int32_t positionError = 0;         // 0x3B0003
    int32_t positionReference = 0;     // 0x3B0004, from level 50
    int32_t positionOffset = 0;        // 0x3B0005, from level 50
    int32_t positionCaptureValue = 0;  // 0x3B0006, from level 50
};
