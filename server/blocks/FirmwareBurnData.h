#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "server/params/ParameterData.h"

// The firmware programming block (structure index 0x10): the firmware
// programming engine queues the image block by block through the store's
// byte-array set of 0x100000, and every packing of a write takes the oldest
// queued block off the queue and sends it. With an empty queue a packing
// sends the block sent last again.
//
// Queueing runs on a caller's thread and packing on the communication
// thread, so every queue operation takes the block's own lock, the innermost
// lock of the server.
class CFirmwareBurnData : public CParameterData {
public:
    CFirmwareBurnData();

    // Clears dataQueued and drops every queued block; the current block stays.
    void ClearQueuedBlocks();
    // Sets dataQueued and appends the bytes at the back of the queue.
    void QueueDataBlock(ByteList bytes);
    // Whether firmware data was queued since the last clearing.
    bool IsDataQueued() const;
    // Number of blocks still waiting.
    std::size_t QueuedBlockCount() const;

    ByteList PackValues(uint32_t id, const UnitScalingTable& units) override;
    // The size of the block the next packing would send; the queue stays.
    uint32_t GetPackedSize(uint32_t id, const UnitScalingTable& units) override;
    void PackField(ByteList& image, const ParameterBinding& field, const UnitScalingTable& units) override;

    // The block most recently taken off the queue, bound to 0x100000.
    ByteList currentBlock;

protected:
    // For a block of the same kind under another structure index.
    explicit CFirmwareBurnData(const BlockTables& tables);

private:
    // Makes the oldest queued block the current one; caller holds queueLock.
    void TakeOldestBlock();

    mutable std::mutex queueLock;
    bool dataQueued = false;
    std::deque<ByteList> queuedBlocks;
};
