#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The network analog output values.
// Structure index 0x79. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CNetworkAnalogOutputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40790000;

    CNetworkAnalogOutputValues();
};
