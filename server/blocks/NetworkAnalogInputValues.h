#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The network analog input values (structure index 0x75, CANopen object
// 0x20A4): eight read-only 16-bit values the fieldbus master sends, from
// level 52 on.
class CNetworkAnalogInputValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40750000;
    static constexpr uint32_t kValueCount = 8;

    CNetworkAnalogInputValues();

    // analogInputs[n] holds code 0x750000 + n.
    uint32_t analogInputs[kValueCount] = {};
};
