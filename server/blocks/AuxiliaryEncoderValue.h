#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The auxiliary encoder value.
// Structure index 0x63. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CAuxiliaryEncoderValue : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40630000;

    CAuxiliaryEncoderValue();
};
