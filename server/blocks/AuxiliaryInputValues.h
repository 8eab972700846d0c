#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The live values of the auxiliary input (structure index 0x3E),
// read-only. From level 48 the drive sends two 16-bit readings of the input
// (sub-indices 2 and 3) in place of the 32-bit value.
class CAuxiliaryInputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x403E0000;

    CAuxiliaryInputValues();

    int32_t auxiliaryInputValue = 1;  // 0x3E0000, to level 47
    int32_t firstInputWord = 1;       // 0x3E0001, from level 48
    int32_t secondInputWord = 0;      // 0x3E0002, from level 48
};
