#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The deadband values.
// Structure index 0x54. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CDeadBandValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40540000;

    CDeadBandValues();
};
