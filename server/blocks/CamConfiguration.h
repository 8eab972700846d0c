#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The cam configuration.
// Structure index 0x5A. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CCamConfiguration : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x405A0000;

    CCamConfiguration();
};
