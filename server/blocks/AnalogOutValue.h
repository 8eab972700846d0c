#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The analog output values.
// Structure index 0x05. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CAnalogOutValue : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40050000;

    CAnalogOutValue();
};
