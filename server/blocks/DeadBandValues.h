#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The deadband function's live input value (structure index 0x54, object
// 0x2015), from feature level 20; read-only, not in project files.
class CDeadBandValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40540000;

    CDeadBandValues();

    double input = 0.0;  // 0x540000, DeadBand Input
};
