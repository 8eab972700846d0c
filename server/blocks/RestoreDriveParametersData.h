#pragma once

#include <cstdint>

#include "server/blocks/CommandWordBlock.h"

// The restore command block (structure index 0x0F, write-only): the drive
// reloads its parameters from non-volatile memory when it receives the
// command words in their fixed sequence: under levels 1 and 2 the guard
// word and a countdown (4, 3, 2, 1) in four writes of 0x0F0001, from level
// 3 on four guard words, one per write of 0x0F0002, from the block's queue.
// The queue, the countdown and their lock are the command blocks' own
// (CommandWordBlock.h).
class CRestoreDriveParametersData : public CCommandWordBlock {
public:
    static constexpr uint32_t kBlockId = 0x400F0000;
    static constexpr uint32_t kGuardId = 0x0F0000;
    static constexpr uint32_t kCountdownId = 0x0F0001;
    static constexpr uint32_t kQueueId = 0x0F0002;

    CRestoreDriveParametersData();

    // One write: the queue entry sends the oldest queued word; any other
    // id (the block id too) is packed as the base packs it and then counts
    // the countdown down.
    ByteList PackValues(uint32_t id, const UnitScalingTable& units) override;
    // Field by field: the countdown counts down once it has been packed, as
    // in a whole write, so the four writes carry 4, 3, 2, 1 on every link.
    void PackField(ByteList& image, const ParameterBinding& field, const UnitScalingTable& units) override;
};
