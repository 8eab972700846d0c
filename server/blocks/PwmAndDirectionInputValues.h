#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The PWM and direction input values.
// Structure index 0x58. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CPwmAndDirectionInputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40580000;

    CPwmAndDirectionInputValues();
};
