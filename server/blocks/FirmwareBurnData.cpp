/*
 * Binds one image block to a drive object and feeds it from a queue: blocks enter at the back, and
 * a packing moves the front one into currentBlock before the bytes are written out. One mutex
 * guards the flag, the queue and that move, while the size query only looks at the front.
 */
#include "server/blocks/FirmwareBurnData.h"

#include <utility>

#include "server/params/ParameterTables.h"

namespace {
namespace firmware_burn_data {

using B = CFirmwareBurnData;

constexpr MemberDecl kMembers[] = {
    {0x100000, wire::kImage, wire::kImage, Member<&B::currentBlock>},
};

constexpr auto kLevel1 = MakeLayout(Row().Object(0x2085, 0x85).Access(2), {Row(0x100000)});

constexpr LayoutLevel kLevels[] = {{1, kLevel1}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = 0x40100000,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace firmware_burn_data
}  // namespace

CFirmwareBurnData::CFirmwareBurnData() : CParameterData(firmware_burn_data::kTables) {}

CFirmwareBurnData::CFirmwareBurnData(const BlockTables& tables) : CParameterData(tables) {}

void CFirmwareBurnData::ClearQueuedBlocks()
{
    // Flag and queue change under one lock, so no reader sees the flag cleared while old blocks
    // still count.
    std::lock_guard lock(queueLock);
    dataQueued = false;
    queuedBlocks.clear();
}

void CFirmwareBurnData::QueueDataBlock(ByteList bytes)
{
    std::lock_guard lock(queueLock);
    dataQueued = true;
    queuedBlocks.push_back(std::move(bytes));
}

bool CFirmwareBurnData::IsDataQueued() const
{
    std::lock_guard lock(queueLock);
    // Stays true after the last block is taken, since taking a block does not touch the flag.
    return dataQueued;
}

std::size_t CFirmwareBurnData::QueuedBlockCount() const
{
    std::lock_guard lock(queueLock);
    return queuedBlocks.size();
}

void CFirmwareBurnData::TakeOldestBlock()
{
    if (queuedBlocks.empty())
        return;
    currentBlock = std::move(queuedBlocks.front());
    queuedBlocks.pop_front();
}

ByteList CFirmwareBurnData::PackValues(uint32_t id, const UnitScalingTable& units)
{
    std::lock_guard lock(queueLock);
    TakeOldestBlock();
    return CParameterData::PackValues(id, units);
}

uint32_t CFirmwareBurnData::GetPackedSize(uint32_t id, const UnitScalingTable& units)
{
    std::lock_guard lock(queueLock);
    // A base size of 0 is returned as it is, even when blocks wait.
    const uint32_t current = CParameterData::GetPackedSize(id, units);
    // The image is the block itself, the oldest queued one when any waits.
    if (current == 0 || queuedBlocks.empty())
        return current;
    return static_cast<uint32_t>(queuedBlocks.front().size());
}

void CFirmwareBurnData::PackField(ByteList& image, const ParameterBinding&, const UnitScalingTable&)
{
    std::lock_guard lock(queueLock);
    TakeOldestBlock();
    // Appends, so bytes already in the image stay in front.
    image.insert(image.end(), currentBlock.begin(), currentBlock.end());
}
