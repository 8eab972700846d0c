#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The analog input configuration (structure index 0x15, object 0x2044,
// "I/O Section"): an offset in volts and a scale factor for each of the
// four analog inputs. One set up to feature level 28 (codes 0x150000 to
// 0x150007); four sets from level 29 (up to 0x15001F); from level 48 two
// sets under codes 0x150020 to 0x15002F, which hold the values of sets 0
// and 1. Which set the drive applies is the drive's own choice.
class CAnalogInputData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40150000;
    static constexpr uint32_t kSetCount = 4;
    static constexpr uint32_t kInputCount = 4;

    CAnalogInputData();

    // Element set * 4 + input (input 0 is the first analog input).
    double offsets[kSetCount * kInputCount] = {};
    int32_t scaleFactors[kSetCount * kInputCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};
