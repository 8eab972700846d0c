#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The two live inputs of the drive's summation node (structure index 0x72,
// object 0x2016), read-only, known to every firmware.
class CSummationNodeInputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40720000;

    CSummationNodeInputValues();

    int32_t inputs[2] = {};  // 0x720000, 0x720001
};
