#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The live values of the programmable limit switches (structure index
// 0x7B, from level 53), read-only: the position they follow and one status
// word per pulse generator, bit 0 the state of its output.
class CProgrammableLimitSwitchValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x407B0000;

    CProgrammableLimitSwitchValues();

    int32_t plsInput = 0;         // 0x7B0000
    uint32_t pulseOneStatus = 0;  // 0x7B0001 word, 0x7B0002-0x7B0006 fields
    uint32_t pulseTwoStatus = 0;  // 0x7B0007 word, 0x7B0008-0x7B000C fields
};
