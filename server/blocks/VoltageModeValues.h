#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The live voltage-mode velocity (structure index 0x64, object 0x2020),
// read-only, a signed 16-bit count.
class CVoltageModeValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40640000;

    CVoltageModeValues();

    int32_t velocity = 0;  // 0x640000
};
