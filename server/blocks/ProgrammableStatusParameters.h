#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The drive's programmable status table (structure index 0x4C): one 16-bit
// word per status condition, codes 0x4C0000 to 0x4C0066, no project key.
// The values are declared, their layouts are not yet: no id has a drive
// address.
class CProgrammableStatusParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x404C0000;
    static constexpr uint32_t kConditionCount = 0x67;

    CProgrammableStatusParameters();

    // conditions[n] holds code 0x4C0000 + n.
    uint32_t conditions[kConditionCount] = {};
};
