#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The analog input values.
// Structure index 0x0C. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CAnalogInputs : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x400C0000;

    CAnalogInputs();
};
