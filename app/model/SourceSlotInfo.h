#pragma once

#include <cstdint>

namespace qvx_drive {

// The ten places a source can take: 0 and 6 to 9 in each command
// configuration, 1 to 5 shared by both.
enum SourceSlot : int32_t {
    kSlotCommandInput = 0,
    kSlotCurrentLimitInput = 1,
    kSlotMotorTemperatureInput = 2,
    kSlotPositionFeedback = 3,
    kSlotVelocityFeedback = 4,
    kSlotCurrentFeedback = 5,
    kSlotSummationOffset = 6,
    kSlotCurrentLoopOffset = 7,
    kSlotVelocityLoopOffset = 8,
    kSlotPositionLoopOffset = 9,
    kSourceSlotCount = 10,  // also "in no slot"
};

// What a slot's source measures.
enum SourceQuantity : int32_t {
    kQuantityNone = 0,
    kQuantityCurrent = 1,
    kQuantityPosition = 2,
    kQuantityTemperature = 3,
    kQuantityVelocity = 4,
};

// The quantity tag of one source slot.
struct SourceSlotInfo {
    int32_t slot = 0;
    int32_t quantity = kQuantityNone;
};

}  // namespace qvx_drive
