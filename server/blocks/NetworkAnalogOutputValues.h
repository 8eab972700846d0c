#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The network analog output values (structure index 0x79, CANopen object
// 0x20A8): four 16-bit values, read-write, from level 52 on.
class CNetworkAnalogOutputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40790000;
    static constexpr uint32_t kValueCount = 4;

    CNetworkAnalogOutputValues();

    // analogOutputs[n] holds code 0x790000 + n.
    uint32_t analogOutputs[kValueCount] = {};
};
