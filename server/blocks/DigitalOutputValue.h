#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The digital output values.
// Structure index 0x17. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CDigitalOutputValue : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40170000;

    CDigitalOutputValue();
};
