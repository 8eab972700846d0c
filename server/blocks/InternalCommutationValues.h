#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The internal commutation values (structure index 0x0A, object 0x20FB),
// read-only: electrical cycle position, synchronization capture, maximum
// synchronization adjustment factor and a fourth value, 32 bits each. They
// hold 0 until the drive is first read.
class CInternalCommutationValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x400A0000;

    CInternalCommutationValues();

    int32_t electricalCyclePosition = 0;           // 0xA0000
    int32_t synchronizationCapture = 0;            // 0xA0001
    int32_t maximumSynchronizationAdjustment = 0;  // 0xA0002
    int32_t fourthCommutationValue = 0;            // 0xA0003
};
