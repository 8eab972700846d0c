#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The network digital inputs (structure index 0x78, CANopen object 0x20A3):
// four read-only 16-bit banks, from level 52 on.
class CNetworkDigitalInputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40780000;
    static constexpr uint32_t kValueCount = 4;

    CNetworkDigitalInputValues();

    // inputBanks[n] holds code 0x780000 + n.
    uint32_t inputBanks[kValueCount] = {};
};
