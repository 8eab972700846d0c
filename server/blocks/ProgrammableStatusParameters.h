#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The drive's programmable status table (structure index 0x4C): one 16-bit
// word per status condition, codes 0x4C0000 to 0x4C0066, on CANopen object
// 0x205B, one sub-index per condition; no project key. Which conditions the
// drive has, and at which sub-index, changes with the firmware level.
class CProgrammableStatusParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x404C0000;
    static constexpr uint32_t kConditionCount = 0x67;

    CProgrammableStatusParameters();

    // conditions[n] holds code 0x4C0000 + n. Conditions 0x0A, 0x1C to 0x1E,
    // 0x25 to 0x2A and 0x38 have no start value of their own; they start at
    // 0 like the others until the drive or a caller sets them.
    uint32_t conditions[kConditionCount] = {};
};
