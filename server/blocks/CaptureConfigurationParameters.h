#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The capture configuration.
// Structure index 0x4F. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CCaptureConfigurationParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x404F0000;

    CCaptureConfigurationParameters();
};
