#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The second cam table command (structure index 0x5C): twelve segments of
// six values that no firmware addresses; the server keeps them and serves
// them by id.
class CCamTableEntryCommandTwo : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x405C0000;
    static constexpr uint32_t kValueCount = 12 * 6;

    CCamTableEntryCommandTwo();

    // values[6 g + j] holds value j of segment g (start position, scale,
    // constant, linear, quadratic, cubic term); every scale term starts at 1.
    int32_t values[kValueCount] = {};
};
