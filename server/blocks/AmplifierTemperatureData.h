#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The amplifier temperature settings.
// Structure index 0x1B. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CAmplifierTemperatureData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x401B0000;

    CAmplifierTemperatureData();
};
