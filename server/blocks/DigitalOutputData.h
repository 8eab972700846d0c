#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The digital output configuration.
// Structure index 0x11. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CDigitalOutputData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40110000;

    CDigitalOutputData();
};
