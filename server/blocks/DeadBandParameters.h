#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The deadband settings.
// Structure index 0x53. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CDeadBandParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40530000;

    CDeadBandParameters();
};
