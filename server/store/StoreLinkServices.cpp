/*
 * Hands the communication manager's requests on to the parameter store and turns the answers into
 * the forms its interface expects: a flat request descriptor, a returned list, a bool for a
 * status. Point queue calls take another path: PvtQueue picks one of two queues by the `can` flag
 * and the call goes to that queue. GetTransmitMessage is the one method that takes the store lock
 * here.
 */
#include "server/store/StoreLinkServices.h"

#include <mutex>

#include "server/store/DriveParameterStore.h"

namespace {
namespace store_link_services {

// Parameters whose values are guard values: the guard word and the command
// queue of the store and restore command blocks, the access value and the
// operational mode's command word.
constexpr uint32_t kGuardIds[] = {0x0E0000, 0x0E0002, 0x0F0000, 0x0F0002, 0x450000, 0x200001};

}  // namespace store_link_services
}  // namespace

// Copies the store's entry for `id` into the descriptor, then looks for guard parameters in the
// same block to set carriesGuardValue. The flag covers the whole request, so it can be set for an
// `id` that is no guard parameter itself.
LinkRequestDescriptor CStoreLinkServices::GetRequestDescriptor(std::uint8_t operation, std::uint32_t id)
{
    const ParameterEntry entry = store_.GetRequestDescriptor(operation, id);
    LinkRequestDescriptor descriptor;
    descriptor.address = entry.address;
    descriptor.access = entry.access;
    descriptor.subIndex = entry.subIndex;
    descriptor.wireType = entry.binding.wireType;
    descriptor.memberType = entry.binding.memberType;
    descriptor.blockTransfer = entry.blockTransfer != 0;
    descriptor.reservedOption = entry.reservedOption != 0;
    // Without an address the guard check is skipped and carriesGuardValue keeps its initial value.
    if (entry.address == 0)
        return descriptor;
    // A request sends the fields of its block up to its own sub-index, so it
    // carries a guard value when a guard parameter of the same block lies
    // within them.
    const uint32_t blockIndex = (id >> 16) & 0x7FF;
    // The block number is the id's upper half cut to 11 bits: for id 0x0E0005 it is 0x0E, so
    // 0x0E0000 and 0x0E0002 are looked at and the other guard ids are passed over.
    for (uint32_t guardId : store_link_services::kGuardIds) {
        if (((guardId >> 16) & 0x7FF) != blockIndex)
            continue;
        // The guard's place is asked from the store for the same operation, so that both
        // sub-indexes come from the same kind of request. With the guard at sub-index 2, a request
        // for sub-index 3 carries it and one for sub-index 1 does not. A guard entry with address
        // 0 or sub-index 0 is left out.
        const ParameterEntry guard = store_.GetRequestDescriptor(operation, guardId);
        if (guard.address != 0 && guard.subIndex != 0 && entry.subIndex >= guard.subIndex)
            descriptor.carriesGuardValue = true;
    }
    return descriptor;
}

std::uint32_t CStoreLinkServices::GetDataSize(std::uint32_t id)
{
    return store_.GetDataSize(id);
}

std::vector<std::uint8_t> CStoreLinkServices::GetPackedBytes(std::uint32_t id)
{
    return store_.GetPackedBytes(id);
}

std::int32_t CStoreLinkServices::UnpackReply(std::uint32_t id, const std::vector<std::uint8_t>& data,
                                             std::uint32_t option)
{
    return store_.UnpackReply(id, data, option);
}

void CStoreLinkServices::MarkProjectChanged()
{
    store_.MarkParameterSetsChanged();
}

bool CStoreLinkServices::GetTransmitMessage(std::vector<std::uint8_t>& body, std::int32_t& expectedLength)
{
    // One hold of the lock covers both reads, so the body and the expected reply length belong to
    // the same message.
    std::lock_guard guard(store_.StoreLock());
    body = store_.transmitMessage.GetMessageBytes();
    expectedLength = store_.transmitMessage.GetExpectedReplyLength();
    return true;
}

std::uint64_t CStoreLinkServices::ChangeMark()
{
    return store_.ChangeMark();
}

std::int32_t CStoreLinkServices::UnpackReplySince(std::uint32_t id, const std::vector<std::uint8_t>& data,
                                                  std::uint32_t option, std::uint64_t mark)
{
    // A skipped reply is told apart by kUnpackSkipped, which replaces the store's own result; the
    // caller must test for it before reading the value as an unpacking status.
    bool skipped = false;
    const std::int32_t result = store_.UnpackReplySince(id, data, option, mark, skipped);
    return skipped ? kUnpackSkipped : result;
}

std::vector<std::uint32_t> CStoreLinkServices::GetBlockIds(std::uint32_t id, std::uint8_t readFlag)
{
    std::vector<std::uint32_t> ids;
    store_.GetBlockIds(id, readFlag, ids);
    return ids;
}

std::vector<std::uint8_t> CStoreLinkServices::GetPackedBlockParts(std::uint32_t id)
{
    return store_.GetPackedBlockParts(id);
}

std::uint32_t CStoreLinkServices::SumFieldSizes(std::uint32_t id)
{
    return store_.SumFieldSizes(id);
}

std::int32_t CStoreLinkServices::UnpackBlockReply(std::uint32_t id, const std::vector<std::uint8_t>& data,
                                                  std::uint32_t option)
{
    return store_.UnpackBlockReply(id, data, option);
}

bool CStoreLinkServices::GetLinkValue(std::uint32_t id, std::int32_t* value)
{
    // The store reports success as 0, which becomes true here. `value` is dereferenced unchecked,
    // so it must not be null.
    return store_.GetParameterValueInt(id, *value) == 0;
}

// The point queues are the blocks' own, each under its own locks: the
// store's lock is not taken, so the spooler never waits for a caller's
// store work.
PvtPointQueue& CStoreLinkServices::PvtQueue(bool can)
{
    return can ? store_.canOpenCommands.canPointQueue : store_.pvtData.pointQueue;
}

std::size_t CStoreLinkServices::PvtQueueSize(bool can)
{
    return PvtQueue(can).Size();
}

bool CStoreLinkServices::PvtIsStarted(bool can)
{
    return PvtQueue(can).IsStarted();
}

void CStoreLinkServices::PvtSetStarted(bool can, bool started)
{
    PvtQueue(can).SetStarted(started);
}

void CStoreLinkServices::PvtClearQueues(bool can)
{
    // Waiting and sent points are cleared by two separate calls on the queue; dropping either
    // would leave part of the old motion behind.
    PvtQueue(can).ClearPvtQueue();
    PvtQueue(can).ClearSentPoints();
}

std::size_t CStoreLinkServices::PvtAppendRepeatedPoints(bool can, std::size_t room)
{
    return PvtQueue(can).AppendRepeatedPoints(room);
}

bool CStoreLinkServices::PvtCountPointsToEnd(bool can, std::size_t& count)
{
    return PvtQueue(can).CountPointsToEnd(count);
}

void CStoreLinkServices::PvtPeekPoint(bool can, std::size_t n)
{
    PvtQueue(can).PeekPvtPoint(n);
}

void CStoreLinkServices::PvtConsumePoints(bool can, std::size_t pointsInDrive, std::size_t n)
{
    PvtQueue(can).ConsumePoints(pointsInDrive, n);
}

bool CStoreLinkServices::PvtIsFrontPointPending()
{
    // Has no `can` flag: it asks the queue of pvtData, not the CANopen one.
    return PvtQueue(false).IsFrontPointPending();
}

bool CStoreLinkServices::PvtIsClosingPointOwed(bool can)
{
    return PvtQueue(can).IsClosingPointOwed();
}
