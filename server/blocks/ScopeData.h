#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The oscilloscope recording set-up (trace mode, trigger, counts,
// channel selectors).
// Structure index 0x06. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CScopeData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40060000;

    CScopeData();
};
