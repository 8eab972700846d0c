/*
 * Puts access to the command queue and the countdown under one lock: the overrides take it and
 * leave the work to the base class, while the other methods touch the two directly. The lock
 * covers a single call, so another thread's word can land between a clear and the append that
 * follows.
 */
#include "server/blocks/CommandWordBlock.h"

uint32_t CCommandWordBlock::GetPackedSize(uint32_t id, const UnitScalingTable& units)
{
    std::lock_guard guard(queueLock_);
    return CParameterData::GetPackedSize(id, units);
}

int32_t CCommandWordBlock::GetRawValue(uint32_t id, uint32_t& value)
{
    std::lock_guard guard(queueLock_);
    return CParameterData::GetRawValue(id, value);
}

int32_t CCommandWordBlock::SetRawValue(uint32_t id, uint32_t value, const UnitScalingTable& units)
{
    std::lock_guard guard(queueLock_);
    return CParameterData::SetRawValue(id, value, units);
}

int32_t CCommandWordBlock::PeekRawValue(uint32_t id, uint32_t& value)
{
    std::lock_guard guard(queueLock_);
    return CParameterData::PeekRawValue(id, value);
}

void CCommandWordBlock::AppendCommand(uint32_t word)
{
    std::lock_guard guard(queueLock_);
    commandQueue.items.push_back(word);
}

void CCommandWordBlock::ClearQueuedCommands()
{
    std::lock_guard guard(queueLock_);
    commandQueue.items.clear();
}

// The result is a snapshot copied under the lock, so a caller can walk it while the queue changes.
std::vector<uint32_t> CCommandWordBlock::QueuedCommands() const
{
    std::lock_guard guard(queueLock_);
    return {commandQueue.items.begin(), commandQueue.items.end()};
}

void CCommandWordBlock::StartCountdown()
{
    std::lock_guard guard(queueLock_);
    // Overwrites what is left of an earlier countdown: with the initial repeat count of 4, a
    // countdown at 2 goes back to 4.
    countdown = repeatCount;
}

uint32_t CCommandWordBlock::Countdown() const
{
    std::lock_guard guard(queueLock_);
    return countdown;
}
