#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "server/guard/GuardValues.h"
#include "server/params/ParameterData.h"

// What the store and restore command blocks share: the guard word, the
// countdown of the old firmware's four writes, the queue of command words
// the newer firmware takes, and the lock of the queue and the countdown.
// Each block packs its own writes.
//
// The queue and the countdown are filled on a caller's thread and consumed
// by the communication thread as it packs each write, so they have a lock
// of their own: every append, take and clear and both packers hold it. It
// is taken inside the store lock, never the other way round.
class CCommandWordBlock : public CParameterData {
public:
    uint32_t GetPackedSize(uint32_t id, const UnitScalingTable& units) override;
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
    uint32_t guardWord = qvx::guard::kStoreRestoreGuardWord;
    uint32_t countdown = 0;
    ValueQueue<uint32_t> commandQueue;

protected:
    explicit CCommandWordBlock(const BlockTables& tables) : CParameterData(tables) {}

    // Recursive: a peek of an entry other than the queue reads through
    // GetRawValue, which takes the lock as well.
    mutable std::recursive_mutex queueLock_;
};
