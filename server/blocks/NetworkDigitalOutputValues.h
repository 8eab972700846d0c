#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The network digital outputs (structure index 0x76, CANopen object 0x20A7):
// four 16-bit banks, read-write, from level 52 on.
class CNetworkDigitalOutputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40760000;
    static constexpr uint32_t kValueCount = 4;

    CNetworkDigitalOutputValues();

    // outputBanks[n] holds code 0x760000 + n.
    uint32_t outputBanks[kValueCount] = {};
};
