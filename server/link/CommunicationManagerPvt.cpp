// The PVT spooler: it keeps the drive's 16-point PVT buffer filled from the
// point queue of the store without a thread of its own. The idle
// communication thread polls the drive's PVT status at most once a spooler
// polling interval; after each read reply a spooler pass looks at the
// answer of the poll and puts as many point writes as the drive has room
// for, the next poll and the status-word reads at the head of the queue.

#include <algorithm>
#include <chrono>

#include "interfaces/PellixTypes.h"
#include "server/link/CommunicationManager.h"
#include "server/link/TicketStatus.h"

namespace {

constexpr std::uint32_t kQuickStatusId = 0x510000;
constexpr std::uint32_t kSerialPointsInDriveId = 0x430001;
constexpr std::uint32_t kCanPointsInDriveId = 0x4D0006;
constexpr std::uint32_t kSerialPointId = 0x410003;
constexpr std::uint32_t kCanPointId = 0x4D0001;
constexpr std::uint32_t kCanAlternatePointId = 0x4D000E;
constexpr std::uint32_t kStatusWordIds[] = {0xD0005, 0xD0004, 0xD0000};
constexpr std::uint32_t kDriveStatusWordId = 0xD0005;
// The drive's PVT buffer.
constexpr std::size_t kDriveBufferPoints = 16;
constexpr std::uint32_t kPointsMask = 0x1F;

// The drive's status word shows a stopped motion: a stop or fault bit, or
// both halves of a quick stop.
bool MotionStopped(std::int32_t word)
{
    return (word & 0x08) != 0 || (word & 0x20) != 0 || (word & 0x12) == 0x12;
}

QueuedRequest PlainRead(std::uint32_t id)
{
    QueuedRequest request;
    request.id = id;
    request.operation = QueuedRequest::kRead;
    request.noReadBack = true;
    return request;
}

}  // namespace

std::uint32_t CCommunicationManager::SpoolerTick()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CCommunicationManager::EnablePolling(bool on)
{
    if (on) {
        // A motion that reached its end point is not polled again until a
        // new start sets the queue's run flag.
        ILinkServices* store = store_;
        const bool can = interfaceType_ == CAN_KVASER || interfaceType_ == POWER_LINK;
        if (endReached_ && (store == nullptr || !store->PvtIsStarted(can)))
            return;
        endReached_ = false;
    }
    pollingEnabled_ = on;
    lastPollTick_ = SpoolerTick() - static_cast<std::uint32_t>(std::max(GetSpoolerPollingInterval(), 0)) - 1;
    if (on) {
        pollOutstanding_ = false;
        SetWorkEvent();
    }
}

std::atomic<std::uint32_t>& CCommunicationManager::PollTicketSlot(bool can)
{
    if (quickStatusMode_)
        return quickPollTicket_;
    return can ? canPollTicket_ : pollTicket_;
}

QueuedRequest CCommunicationManager::MakePollRequest(bool can)
{
    QueuedRequest poll;
    poll.id = quickStatusMode_ ? kQuickStatusId : (can ? kCanPointsInDriveId : kSerialPointsInDriveId);
    poll.operation = QueuedRequest::kRead;
    poll.verified = true;
    poll.noReadBack = true;
    poll.ticket = NewTicket();
    // The poll this one replaces is not looked at any more: its status,
    // now or later, is not kept.
    const std::uint32_t previous = PollTicketSlot(can).exchange(poll.ticket);
    std::int32_t dropped = 0;
    if (previous != 0 && !TakeTicketStatus(previous, &dropped))
        ForgetTickets({previous});
    return poll;
}

bool CCommunicationManager::MakePvtStatusPoll(QueuedRequest* poll)
{
    if (poll == nullptr || !pollingEnabled_ || connected_ == 0 || pollOutstanding_)
        return false;
    const std::uint32_t now = SpoolerTick();
    if (now - lastPollTick_ < static_cast<std::uint32_t>(std::max(GetSpoolerPollingInterval(), 0)))
        return false;
    const bool can = interfaceType_ == CAN_KVASER || interfaceType_ == POWER_LINK;
    *poll = MakePollRequest(can);
    pollOutstanding_ = true;
    lastPollTick_ = now;
    return true;
}

void CCommunicationManager::CollectPointWriteStatuses()
{
    std::lock_guard guard(pointTicketLock_);
    for (auto it = pointWriteTickets_.begin(); it != pointWriteTickets_.end();) {
        std::int32_t status = 0;
        if (TakeTicketStatus(*it, &status)) {
            if (status != ticket_status::kSuccess)
                pointWriteFailed_ = true;
            it = pointWriteTickets_.erase(it);
        } else {
            ++it;
        }
    }
}

bool CCommunicationManager::TakePointWriteFailure()
{
    CollectPointWriteStatuses();
    return pointWriteFailed_.exchange(false);
}

std::size_t CCommunicationManager::PendingPointWrites()
{
    std::lock_guard guard(pointTicketLock_);
    return pointWriteTickets_.size();
}

std::vector<QueuedRequest> CCommunicationManager::FeedPvtSpooler()
{
    std::vector<QueuedRequest> list;
    ILinkServices* store = store_;
    if (!pollingEnabled_ || store == nullptr)
        return list;
    const bool can = interfaceType_ == CAN_KVASER || interfaceType_ == POWER_LINK;
    const bool quick = quickStatusMode_;
    const std::uint32_t interval = static_cast<std::uint32_t>(std::max(GetSpoolerPollingInterval(), 0));

    // The point writes of the previous passes that have ended.
    CollectPointWriteStatuses();

    std::int32_t pollStatus = 0;
    const std::uint32_t pollTicket = PollTicketSlot(can);
    if (pollTicket == 0 || !TakeTicketStatus(pollTicket, &pollStatus)) {
        // No answer to the poll yet: a new poll once the interval has
        // passed, unless one is on its way.
        const std::uint32_t now = SpoolerTick();
        if (now - lastPollTick_ > interval && !pollOutstanding_) {
            if (!quick) {
                list.push_back(PlainRead(0xD0000));
                list.push_back(PlainRead(0xD0004));
            }
            list.push_back(MakePollRequest(can));
            pollOutstanding_ = true;
            lastPollTick_ = now;
        }
    } else if (pollStatus != ticket_status::kSuccess) {
        // The poll went unanswered (or was refused): its value is stale.
        // The poll stays outstanding, so the feeding stops until the
        // spooler is switched on again.
    } else {
        std::int32_t value = 0;
        std::size_t inDrive = 0;
        if (quick) {
            store->GetLinkValue(kQuickStatusId, &value);
            inDrive = static_cast<std::uint32_t>(value) & kPointsMask;
        } else {
            store->GetLinkValue(can ? kCanPointsInDriveId : kSerialPointsInDriveId, &value);
            inDrive = static_cast<std::size_t>(std::max(value, 0));
        }
        std::size_t toSend = 0;
        if (inDrive < kDriveBufferPoints && pollingEnabled_) {
            const std::size_t room = kDriveBufferPoints - inDrive;
            const std::size_t waiting = store->PvtQueueSize(can);
            bool stopped = false;
            // A drive that took the end point of a profile before this
            // poll (late points after an underrun go at once) reports an
            // empty buffer too: the motion is complete only once the
            // closing zero-time point went out, so that one is still sent.
            if (room == kDriveBufferPoints && waiting == 0 && !store->PvtIsClosingPointOwed(can)) {
                // The motion is complete.
                pollingEnabled_ = false;
                endSeen_ = false;
                store->PvtSetStarted(can, false);
            } else {
                const bool started = store->PvtIsStarted(can);
                std::int32_t word = 0;
                if (endSeen_ && store->GetLinkValue(kDriveStatusWordId, &word) && MotionStopped(word)) {
                    // The drive stopped the motion: what waits is dropped.
                    store->PvtSetStarted(can, false);
                    store->PvtClearQueues(can);
                    pollingEnabled_ = false;
                    endReached_ = false;
                    endSeen_ = false;
                    stopped = true;
                }
                if (!stopped) {
                    endSeen_ = started;
                    toSend = waiting == 0 ? store->PvtAppendRepeatedPoints(can, room) : std::min(room, waiting);
                }
            }
            if (toSend != 0) {
                const bool end = store->PvtCountPointsToEnd(can, toSend);
                endReached_ = end && !quick;
                if (endReached_) {
                    pollingEnabled_ = false;
                    endSeen_ = false;
                }
                const std::uint32_t pointId =
                    can ? (alternatePointId_ ? kCanAlternatePointId : kCanPointId) : kSerialPointId;
                std::deque<std::uint32_t> tickets;
                for (std::size_t i = 0; i < toSend; ++i) {
                    // Each write its own ticket: a later success never
                    // hides an earlier refusal.
                    QueuedRequest write;
                    write.id = pointId;
                    write.operation = QueuedRequest::kWrite;
                    write.verified = true;
                    write.noReadBack = true;
                    write.ticket = NewTicket();
                    tickets.push_back(write.ticket);
                    list.push_back(write);
                }
                {
                    std::lock_guard guard(pointTicketLock_);
                    pointWriteTickets_.insert(pointWriteTickets_.end(), tickets.begin(), tickets.end());
                }
                list.push_back(MakePollRequest(can));
                if (quick) {
                    list.push_back(PlainRead(kDriveStatusWordId));
                } else {
                    for (const std::uint32_t id : kStatusWordIds)
                        list.push_back(PlainRead(id));
                }
                store->PvtPeekPoint(can, toSend);
            }
        }
        store->PvtConsumePoints(can, inDrive, toSend);
        pollOutstanding_ = false;
        lastPollTick_ = SpoolerTick();
    }

    // A command point waiting at the front goes out at once.
    if (!can && list.empty() && store->PvtIsFrontPointPending()) {
        QueuedRequest write;
        write.id = kSerialPointId;
        write.operation = QueuedRequest::kWrite;
        write.noReadBack = true;
        list.push_back(write);
    }
    return list;
}
