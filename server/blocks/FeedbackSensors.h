#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The feedback sensor readings (structure index 0x08, object 0x200E),
// read-only: the primary feedback position, the Hall state, the
// synchronization error and a fourth reading. The fields travel in an order
// of their own: position, fourth reading, synchronization error, Hall state.
class CFeedbackSensors : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40080000;

    CFeedbackSensors();

    int32_t primaryFeedbackPosition = 0;  // 0x80000
    uint32_t hallState = 0;               // 0x80001
    int32_t synchronizationError = 0;     // 0x80002
    uint32_t fourthFeedbackReading = 0;   // 0x80003
};
