#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The motor description the drive keeps (structure index 0x1E, "Motor
// Parameters Section").
// One of the six stored sets: it has factory values (SetDefaults). Only the
// values named below are declared yet, without a layout: no id of the block
// has a drive address.
class CStoredMotorData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x401E0000;

    CStoredMotorData();

    void SetDefaults(uint32_t a, uint32_t b, uint32_t c) override;

    // The motor's maximum current, maximum speed and continuous rated
    // current; a stored value that is not a number becomes -1 (stored and
    // returned).
    float GetMaximumCurrent();
    float GetMaximumSpeed();
    float GetContinuousRatedCurrent();

    float motorMaximumCurrent = 1.0f;            // 0x1E0007, Motor_Maximum_Current
    float motorMaximumSpeed = 1.0f;              // 0x1E0008, Motor_Maximum_Speed
    float motorContinuousRatedCurrent = 1.0f;    // 0x1E000A, Motor_Continuous_Rated_Current
};
