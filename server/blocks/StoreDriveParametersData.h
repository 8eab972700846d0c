#pragma once

#include <cstdint>

#include "server/blocks/CommandWordBlock.h"

// The store command block (structure index 0x0E, write-only): the drive
// copies its working parameters into non-volatile memory when it receives
// the command words in their fixed sequence. Firmware of levels 1 and 2
// takes the guard word and a countdown (4, 3, 2, 1) in four writes of
// 0x0E0001; newer firmware takes four guard words, one per write of
// 0x0E0002, from the block's queue.
// The queue, the countdown and their lock are the command blocks' own
// (CommandWordBlock.h).
class CStoreDriveParametersData : public CCommandWordBlock {
public:
    static constexpr uint32_t kBlockId = 0x400E0000;
    static constexpr uint32_t kGuardId = 0x0E0000;
    static constexpr uint32_t kCountdownId = 0x0E0001;
    static constexpr uint32_t kQueueId = 0x0E0002;

    CStoreDriveParametersData();

    // One write: the queue entry sends the oldest queued word; any other id
    // sends the countdown (or, when it is 0, the oldest queued word in its
    // place) and then counts the countdown down.
    ByteList PackValues(uint32_t id, const UnitScalingTable& units) override;
    // The same rules field by field.
    void PackField(ByteList& image, const ParameterBinding& field, const UnitScalingTable& units) override;

private:
    // The countdown step of a write: the word that goes out in the
    // countdown's place is the countdown, or when it is 0 the oldest queued
    // word. Caller holds queueLock_.
    uint32_t TakeCountdownWord();
};
