#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The network digital input values.
// Structure index 0x78. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CNetworkDigitalInputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40780000;

    CNetworkDigitalInputValues();
};
