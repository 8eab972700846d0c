#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The network I/O configuration.
// Structure index 0x77. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CNetworkIOConfigurationParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40770000;

    CNetworkIOConfigurationParameters();
};
