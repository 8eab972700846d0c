#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The network I/O configuration (structure index 0x77, CANopen object 0x20A0,
// section "Network IO Configuration"): four 16-bit source and multiplexer
// selections, from level 52 on.
class CNetworkIOConfigurationParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40770000;
    static constexpr uint32_t kValueCount = 4;

    CNetworkIOConfigurationParameters();

    // selections[n] holds code 0x770000 + n.
    uint32_t selections[kValueCount] = {};
};
