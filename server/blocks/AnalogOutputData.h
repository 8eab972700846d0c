#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The analog output configuration.
// Structure index 0x14. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CAnalogOutputData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40140000;

    CAnalogOutputData();
};
