#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The bi-quad filter settings.
// Structure index 0x5E. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CBiquadFilterParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x405E0000;

    CBiquadFilterParameters();
};
