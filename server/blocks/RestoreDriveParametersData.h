#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "server/guard/GuardValues.h"
#include "server/params/ParameterData.h"

// The restore command block (structure index 0x0F, write-only): the drive
// reloads its parameters from non-volatile memory when it receives the
// command words in their fixed sequence: under levels 1 and 2 the guard
// word and a countdown (4, 3, 2, 1) in four writes of 0x0F0001, from level
// 3 on four guard words, one per write of 0x0F0002, from the block's queue.
//
// As in the store command block, the queue and the countdown have a lock of
// their own, held by every append, take and clear and by both packers; it
// is taken inside the store lock, never the other way round.
class CRestoreDriveParametersData : public CParameterData {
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
    uint32_t GetPackedSize(uint32_t id, const UnitScalingTable& units) override;
    // Field by field: the countdown counts down once it has been packed, as
    // in a whole write, so the four writes carry 4, 3, 2, 1 on every link.
    void PackField(ByteList& image, const ParameterBinding& field, const UnitScalingTable& units) override;
    int32_t GetRawValue(uint32_t id, uint32_t& value) override;
    int32_t SetRawValue(uint32_t id, uint32_t value, const UnitScalingTable& units) override;
    int32_t PeekRawValue(uint32_t id, uint32_t& value) override;

    // Appends one command word at the back of the queue.
    void AppendCommand(uint32_t word);
    // Removes every pending command word; the countdown stays.
    void ClearQueuedCommands();
    std::vector<uint32_t> QueuedCommands() const;
    // Countdown := repeat count, at the start of a sequence.
    void StartCountdown();
    uint32_t Countdown() const;

    uint32_t countdown = 0;                                   // 0x0F0001
    uint32_t guardWord = qvx::guard::kStoreRestoreGuardWord;  // 0x0F0000
    uint32_t repeatCount = 4;
    ValueQueue<uint32_t> commandQueue;                        // 0x0F0002

private:
    // Recursive: a peek of an entry other than the queue reads through
    // GetRawValue, which takes the lock as well.
    mutable std::recursive_mutex queueLock_;
};
