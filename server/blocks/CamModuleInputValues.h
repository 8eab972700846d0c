#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The three live input values of the drive's cam module (structure index
// 0x59, object 0x2026), read-only; the first two travel as 16 bits.
class CCamModuleInputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40590000;

    CCamModuleInputValues();

    // values[n] holds id 0x590000 + n.
    int32_t values[3] = {};
};
