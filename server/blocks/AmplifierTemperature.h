#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The amplifier temperature values.
// Structure index 0x26. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CAmplifierTemperature : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40260000;

    CAmplifierTemperature();
};
