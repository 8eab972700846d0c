#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The network analog input values.
// Structure index 0x75. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CNetworkAnalogInputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40750000;

    CNetworkAnalogInputValues();
};
