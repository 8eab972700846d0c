#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The digital input values.
// Structure index 0x16. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CDigitalInputValue : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40160000;

    CDigitalInputValue();
};
