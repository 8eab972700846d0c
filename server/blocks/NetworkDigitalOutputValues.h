#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The network digital output values.
// Structure index 0x76. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CNetworkDigitalOutputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40760000;

    CNetworkDigitalOutputValues();
};
