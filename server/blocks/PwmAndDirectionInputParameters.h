#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The PWM and direction input settings.
// Structure index 0x57. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CPwmAndDirectionInputParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40570000;

    CPwmAndDirectionInputParameters();
};
