#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The analog input configuration.
// Structure index 0x15. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CAnalogInputData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40150000;

    CAnalogInputData();
};
