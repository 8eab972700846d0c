#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "server/guard/GuardValues.h"
#include "server/params/ParameterData.h"

// The store command block (structure index 0x0E, write-only): the drive
// copies its working parameters into non-volatile memory when it receives
// the command words in their fixed sequence. Firmware of levels 1 and 2
// takes the guard word and a countdown (4, 3, 2, 1) in four writes of
// 0x0E0001; newer firmware takes four guard words, one per write of
// 0x0E0002, from the block's queue.
//
// The queue and the countdown are filled on a caller's thread and consumed
// by the communication thread as it packs each write, so they have a lock
// of their own: every append, take and clear and both packers hold it. It
// is taken inside the store lock, never the other way round.
class CStoreDriveParametersData : public CParameterData {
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
    uint32_t GetPackedSize(uint32_t id, const UnitScalingTable& units) override;
    // The same rules field by field.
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

    uint32_t repeatCount = 4;
    uint32_t guardWord = qvx::guard::kStoreRestoreGuardWord;  // 0x0E0000
    uint32_t countdown = 0;                                   // 0x0E0001
    ValueQueue<uint32_t> commandQueue;                        // 0x0E0002

private:
    // The countdown step of a write: the word that goes out in the
    // countdown's place is the countdown, or when it is 0 the oldest queued
    // word. Caller holds queueLock_.
    uint32_t TakeCountdownWord();

    // Recursive: a peek of an entry other than the queue reads through
    // GetRawValue, which takes the lock as well.
    mutable std::recursive_mutex queueLock_;
};
