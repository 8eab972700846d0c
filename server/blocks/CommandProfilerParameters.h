#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The command profiler settings (structure index 0x37, "Command Profiler
// Section"): how fast the command may change, per sign of the target and
// direction of the change. Only the change limits of the single set
// (0x370000 to 0x370003) and of the custom, torque, velocity and position
// sets (0x370004 to 0x370013) are declared yet, without a layout: no id
// of the block has a drive address.
class CCommandProfilerParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40370000;
    static constexpr uint32_t kChangeLimitCount = 20;
    // 2^15 - 2^-32, the largest limit the drive's 48-bit field holds.
    static constexpr double kLargestLimit = 32768.0 - 0x1p-32;

    CCommandProfilerParameters();

    // changeLimits[n] holds code 0x370000 + n: four limits (positive target
    // positive change, positive target negative change, negative target
    // negative change, negative target positive change) for the single
    // set, then the custom, torque, velocity and position sets.
    double changeLimits[kChangeLimitCount] = {
        kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit,
        kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit,
        kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit,
        kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit};
};
