#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The six live output values of the bi-quad filter chain (structure index
// 0x5D, object 0x2013), read-only.
class CBiQuadFilterOutputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x405D0000;
    static constexpr uint32_t kValueCount = 6;

    CBiQuadFilterOutputValues();

    // values[m - 1] holds output value m (id 0x5D0000 + m - 1).
    int32_t values[kValueCount] = {};
};
