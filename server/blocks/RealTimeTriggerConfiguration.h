#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The real-time trigger configuration.
// Structure index 0x60. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CRealTimeTriggerConfiguration : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40600000;

    CRealTimeTriggerConfiguration();
};
