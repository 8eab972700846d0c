#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The command profiler settings (structure index 0x37, object 0x203C,
// "Command Profiler Section"): how fast the command may change, per sign of
// the target and direction of the change, and the S-curve limits. One set
// of change limits up to feature level 17; one per command mode (custom,
// torque, velocity, position) from 18, with S-curve limits of the custom
// and position modes from 21; two configurations from 48, configuration 0
// being the storage of the custom mode.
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
    // set, then the custom (also configuration 0, 0x37001A to 0x37001D),
    // torque, velocity and position sets.
    double changeLimits[kChangeLimitCount] = {
        kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit,
        kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit,
        kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit};
    // The four change limits of configuration 1, 0x37001E to 0x370021.
    double configOneChangeLimits[4] = {kLargestLimit, kLargestLimit, kLargestLimit, kLargestLimit};

    // S-curve maximum velocity, acceleration and deceleration.
    static constexpr uint32_t kVelocity = 0;
    static constexpr uint32_t kAcceleration = 1;
    static constexpr uint32_t kDeceleration = 2;
    // Custom mode and configuration 0: 0x370014 to 0x370016, 0x370022 to 0x370024.
    double customSCurve[3] = {kLargestLimit, 1.0, 1.0};
    // Configuration 1: 0x370025 to 0x370027.
    double configOneSCurve[3] = {kLargestLimit, 1.0, 1.0};
    // Position mode: 0x370017 to 0x370019.
    double positionSCurve[3] = {kLargestLimit, 1.0, 1.0};
};
