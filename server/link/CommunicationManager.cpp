/*
 * Takes parameter requests from callers' threads, queues them for the communication thread and
 * hands back their results by ticket. A request passes from QueueRequest into queue_, and the work
 * event wakes the thread. The final status of a verified request comes back through
 * SetTicketStatus into ticketStatuses_, where callers poll or wait for it. Requests are accepted
 * only while connected_ is nonzero, so AttemptToConnect has to succeed first; it places its own
 * probe in the queue directly. The link settings, the reply time-out formula and the delivery of
 * error events to the owner are here as well.
 */
#include "server/link/CommunicationManager.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <thread>

#include "interfaces/PellixTypes.h"
#include "server/link/InterfaceSelector.h"
#include "server/link/LogFolder.h"
#include "server/link/TicketStatus.h"

namespace {

std::atomic<CCommunicationManager*> newestManager{nullptr};
std::atomic<std::int32_t> spoolerPollingInterval{20};

// Wire and member types whose requests are never merged: queues and PVT
// points, whose every request carries other data, and bit fields.
bool MayMerge(const LinkRequestDescriptor& d)
{
    switch (d.wireType) {
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 19:
        return false;
    default:
        return d.memberType != 9;
    }
}

// Options that change how an answer is handled count as part of the request: a read with
// kUnpackOption and one without it stay two entries. The ticket is not compared, because only
// unverified requests are looked up for merging.
bool SameRequest(const QueuedRequest& a, const QueuedRequest& b)
{
    return a.id == b.id && a.verified == b.verified && a.noReadBack == b.noReadBack &&
           a.unpackOption == b.unpackOption && a.operation == b.operation;
}

}  // namespace

// The pointer carries no ownership and is good only while that manager lives; its destructor
// withdraws it.
CCommunicationManager* GetNewestCommunicationManager()
{
    return newestManager;
}

std::int32_t GetSpoolerPollingInterval()
{
    return spoolerPollingInterval;
}

void SetSpoolerPollingInterval(std::int32_t milliseconds)
{
    spoolerPollingInterval = milliseconds;
}

CCommunicationManager::CCommunicationManager(const ILinkSettings& settings)
{
    std::string why;
    const std::string prefix = LogFilePrefix(settings, &why);
    if (prefix.empty()) {
        // No folder for the logs: they stay closed (never the current folder).
        std::fprintf(stderr, "The communication log is not written: %s\n", why.c_str());
    } else {
        log_.Open(prefix);
        ReadLogSettings(prefix + "LogData.txt");
    }
    // Created before the communication thread starts, because RaiseEvent uses events_ without a
    // null check.
    events_ = std::make_unique<CLinkEventDispatcher>(
        [this](std::int32_t code, std::int32_t value) { DeliverEvent(code, value); });
    StartThread();
    newestManager = this;
}

CCommunicationManager::~CCommunicationManager()
{
    // No handler runs once the manager starts to come apart (at most the
    // dispatcher's limit for one that is still running).
    StopEvents();
    // Set before the work event, so that a thread woken by it already finds the stop request.
    stopRequested_ = true;
    SetWorkEvent();
    JoinThreadWithin(std::chrono::milliseconds(5000));
    // Closed last, so that a thread let go is logged.
    log_.Close();
    // The slot is cleared only if it still names this manager: when A is made, then B, destroying
    // A leaves B in place. The exchange writes the current value into its first argument on
    // failure, hence the local copy of this.
    CCommunicationManager* self = this;
    newestManager.compare_exchange_strong(self, nullptr);
    store_ = nullptr;
}

// A true result means the link was up, not that a new entry was made: a request merged into an
// equal waiting one also returns true. The option bits are split from the id here, so
// kFrontOfQueue and kNoMerge affect only this call and are not kept in the entry.
bool CCommunicationManager::QueueRequest(std::uint32_t code, std::uint8_t operation, std::uint32_t ticket)
{
    QueuedRequest request;
    request.verified = (code & kVerified) != 0;
    request.noReadBack = (code & kNoReadBack) != 0;
    request.unpackOption = (code & kUnpackOption) != 0;
    request.id = code & kIdMask;
    request.operation = operation;
    request.ticket = ticket;

    bool connected = false;
    {
        std::lock_guard queueGuard(queueLock_);
        // Read under the queue lock to pair with LoseConnection, which clears the flag before it
        // empties the queue. A request therefore either sees the link down or is in the queue in
        // time to be dropped with the rest.
        connected = connected_ != 0;

        bool put = true;
        // A verified request is never merged, since its ticket needs a status of its own.
        if (!request.verified && (code & kNoMerge) == 0) {
            const auto equal = std::find_if(queue_.begin(), queue_.end(), [&](const QueuedRequest& waiting) {
                return SameRequest(waiting, request);
            });
            if (equal != queue_.end()) {
                ILinkServices* store = store_;
                // An equal entry is waiting, so a second one is added only when the store's
                // descriptor forbids merging; with no store the new request is merged. A merged
                // request does not move the waiting one, even with kFrontOfQueue.
                put = store != nullptr && !MayMerge(store->GetRequestDescriptor(equal->operation, equal->id));
            }
        }
        if (put && connected) {
            if (code & kFrontOfQueue) {
                queue_.push_front(request);
            } else {
                // A write goes ahead of a waiting read of the same id, so that
                // the read's answer cannot undo the value being written.
                auto at = queue_.end();
                // With reads of ids 5 and 7 waiting, a write of 7 gives read 5, write 7, read 7.
                // With no such read waiting, the write goes to the end.
                if (operation == QueuedRequest::kWrite)
                    at = std::find_if(queue_.begin(), queue_.end(), [&](const QueuedRequest& waiting) {
                        return waiting.operation == QueuedRequest::kRead && waiting.id == request.id;
                    });
                queue_.insert(at, request);
            }
            SetWorkEvent();
        }
    }

    if (connected)
        return true;
    if (operation == QueuedRequest::kWrite) {
        // Called after the queue lock is released, so the store's own locking is not nested inside
        // it.
        if (ILinkServices* store = store_)
            store->MarkProjectChanged();
    }
    return false;
}

bool CCommunicationManager::QueueWrite(std::uint32_t code)
{
    return QueueRequest(code, QueuedRequest::kWrite, 0);
}

bool CCommunicationManager::QueueRead(std::uint32_t code)
{
    return QueueRequest(code, QueuedRequest::kRead, 0);
}

std::uint32_t CCommunicationManager::QueueVerifiedWrite(std::uint32_t code)
{
    // Held over both numbering and queuing, so that writes from here enter the queue in ticket
    // order. A refused request uses up its number, and the caller gets 0.
    std::lock_guard guard(verifiedWriteLock_);
    const std::uint32_t ticket = NewTicket();
    return QueueRequest(code | kVerified, QueuedRequest::kWrite, ticket) ? ticket : 0;
}

std::uint32_t CCommunicationManager::QueueVerifiedRead(std::uint32_t code)
{
    std::lock_guard guard(verifiedReadLock_);
    const std::uint32_t ticket = NewTicket();
    return QueueRequest(code | kVerified, QueuedRequest::kRead, ticket) ? ticket : 0;
}

std::uint32_t CCommunicationManager::NextTicket(std::uint32_t last)
{
    const std::uint32_t next = last + 1;
    // Zero is skipped because it stands for a refused request: after 0xFFFFFFFF the sum wraps to 0
    // and 1 is returned.
    return next == 0 ? 1 : next;
}

std::uint32_t CCommunicationManager::NewTicket()
{
    std::lock_guard guard(ticketCounterLock_);
    ticketCounter_ = NextTicket(ticketCounter_);
    return ticketCounter_;
}

void CCommunicationManager::SetTicketStatus(std::uint32_t ticket, std::int32_t status)
{
    {
        std::lock_guard guard(ticketLock_);
        // The mark is used up by the first status that arrives for the ticket; a later one under
        // the same number would be recorded.
        if (forgottenTickets_.erase(ticket) != 0)
            return;
        // A multimap keeps equal keys in the order of insertion.
        ticketStatuses_.emplace(ticket, status);
    }
    // Waiters for different tickets share this condition variable, so all are woken and each
    // checks its own ticket.
    ticketChanged_.notify_all();
}

bool CCommunicationManager::TakeTicketStatus(std::uint32_t ticket, std::int32_t* status)
{
    std::lock_guard guard(ticketLock_);
    const auto it = ticketStatuses_.find(ticket);
    if (it == ticketStatuses_.end())
        return false;
    *status = it->second;
    ticketStatuses_.erase(it);
    return true;
}

bool CCommunicationManager::WaitTicketStatusUntil(std::uint32_t ticket, std::chrono::steady_clock::time_point deadline,
                                                  std::int32_t* status)
{
    std::unique_lock guard(ticketLock_);
    // The condition is tested before the first sleep, so a status recorded before the call is
    // taken at once, even when the deadline has already passed.
    if (!ticketChanged_.wait_until(guard, deadline, [&] { return ticketStatuses_.count(ticket) != 0; }))
        return false;
    const auto it = ticketStatuses_.find(ticket);
    *status = it->second;
    ticketStatuses_.erase(it);
    return true;
}

bool CCommunicationManager::WaitTicketStatus(std::uint32_t ticket, std::chrono::milliseconds timeout,
                                             std::int32_t* status)
{
    return WaitTicketStatusUntil(ticket, std::chrono::steady_clock::now() + timeout, status);
}

IReplyClock::TimePoint CCommunicationManager::WaitNow()
{
    IReplyClock* const clock = replyClock_;
    return clock != nullptr ? clock->Now() : std::chrono::steady_clock::now();
}

void CCommunicationManager::SleepOnWaitClock(std::chrono::milliseconds duration)
{
    IReplyClock* const clock = replyClock_;
    if (clock == nullptr) {
        std::this_thread::sleep_for(duration);
        return;
    }
    // The condition never holds, so the wait lasts until the deadline on the clock.
    clock->WaitUntil(clock->Now() + duration, [] { return false; });
}

bool CCommunicationManager::WaitTicketOnWaitClock(std::uint32_t ticket, IReplyClock::TimePoint deadline,
                                                  std::int32_t* status)
{
    IReplyClock* const clock = replyClock_;
    if (clock == nullptr)
        return WaitTicketStatusUntil(ticket, deadline, status);
    bool taken = false;
    clock->WaitUntil(deadline, [&] {
        // The condition takes the status itself, so finding and removing it happen under one hold
        // of ticketLock_.
        taken = TakeTicketStatus(ticket, status);
        return taken;
    });
    return taken;
}

void CCommunicationManager::ForgetTicketStatuses()
{
    std::lock_guard guard(ticketLock_);
    ticketStatuses_.clear();
    forgottenTickets_.clear();
}

void CCommunicationManager::ForgetTickets(const std::deque<std::uint32_t>& tickets)
{
    // A bound on tickets that never come back (none should): the oldest
    // marks go first.
    constexpr std::size_t kForgottenLimit = 4096;
    std::lock_guard guard(ticketLock_);
    for (const std::uint32_t ticket : tickets) {
        if (ticket == 0)
            continue;  // refused: it never gets a status
        // A status already recorded is dropped now; otherwise the ticket is marked so that
        // SetTicketStatus discards the status when it comes.
        if (ticketStatuses_.erase(ticket) == 0)
            forgottenTickets_.insert(ticket);
    }
    while (forgottenTickets_.size() > kForgottenLimit)
        forgottenTickets_.erase(forgottenTickets_.begin());
}

std::size_t CCommunicationManager::RecordedTicketStatuses()
{
    std::lock_guard guard(ticketLock_);
    return ticketStatuses_.size();
}

bool CCommunicationManager::WithdrawRequest(std::uint32_t ticket)
{
    if (ticket == 0)
        return false;
    bool withdrawn = false;
    {
        std::lock_guard guard(queueLock_);
        const auto waiting = std::find_if(queue_.begin(), queue_.end(), [&](const QueuedRequest& request) {
            return request.verified && request.ticket == ticket;
        });
        if (waiting != queue_.end()) {
            queue_.erase(waiting);
            withdrawn = true;
        }
    }
    // Removing the last entry can leave the manager idle without any message ending, so waiters
    // are told here, after the queue lock is released.
    if (withdrawn)
        NotifyIdleChanged();
    return withdrawn;
}

std::int32_t CCommunicationManager::SetComPort(const std::string& port)
{
    return SetLinkComPort(link_, port);
}

std::string CCommunicationManager::GetComPort()
{
    std::string port;
    GetLinkComPort(link_, &port);
    if (port.size() > 255)
        port.resize(255);
    return port;
}

std::int32_t CCommunicationManager::BaudRateFromText(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    // Capping after each digit keeps the 64-bit product from overflowing however long the text is:
    // "99999999999" ends at 2147483647, while " -9600x" gives -9600.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t CCommunicationManager::SetBaudRate(const std::string& text)
{
    const std::int32_t rate = BaudRateFromText(text);
    const std::int32_t code = SetLinkBaudRate(link_, rate);
    // The reply time-out divides by it.
    baudRate_ = rate == 0 ? 1 : rate;
    return code;
}

std::string CCommunicationManager::GetBaudRate()
{
    std::int32_t rate = 0;
    GetLinkBaudRate(link_, &rate);
    return std::to_string(rate);
}

std::int32_t CCommunicationManager::SetNormalTimeOut()
{
    timeOutBase_ = kNormalTimeOut;
    return SetLinkRxTimeOut(link_, kNormalTimeOut);
}

std::int32_t CCommunicationManager::ExtendTimeOut()
{
    timeOutBase_ = kExtendedTimeOut;
    return SetLinkRxTimeOut(link_, kExtendedTimeOut);
}

std::int32_t CCommunicationManager::ReplyTimeOut(std::int32_t expectedLength, std::int32_t baudRate, std::int32_t base)
{
    const std::int64_t rate = baudRate <= 0 ? 1 : baudRate;
    // For 515 bytes at 9600 baud with base 220: 5150000 / 9600 is 536 after truncation, plus 220
    // makes 756 ms. The 64-bit product matters, as lengths above 214748 would overflow 32 bits.
    const std::int64_t ms = std::int64_t{expectedLength} * 10000 / rate + base;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ms, 0, std::numeric_limits<std::int32_t>::max()));
}

std::size_t CCommunicationManager::QueueLength()
{
    std::lock_guard guard(queueLock_);
    return queue_.size();
}

void CCommunicationManager::AttemptToConnect()
{
    tries_ = 1;
    // Cleared before the queue is emptied, so that no caller can slip a request in ahead of the
    // probe.
    connected_ = 0;
    probeInProgress_ = true;
    probeAnsweredWithStatus_ = false;
    lastTry_ = false;
    PurgeLinkRxQueue(link_);
    PurgeLinkTxQueue(link_);
    // Only what an earlier probe left under its ticket: statuses of other
    // callers' tickets stay theirs to collect.
    {
        std::lock_guard guard(ticketLock_);
        ticketStatuses_.erase(kProbeTicket);
    }
    ResetStoreForProbe();
    ClearMessageRing();

    EmptyQueue();
    {
        std::lock_guard guard(queueLock_);
        // Built by hand because QueueRequest refuses everything while connected_ is 0.
        QueuedRequest probe;
        probe.verified = true;
        probe.id = kProbeId;
        probe.operation = QueuedRequest::kRead;
        probe.ticket = kProbeTicket;
        queue_.push_back(probe);
        SetWorkEvent();
    }

    std::int32_t status = 0;
    if (!WaitTicketOnWaitClock(kProbeTicket, WaitNow() + kProbeWait, &status))
        return;
    // A drive status other than success still shows that a drive replied, so it counts as
    // connected. Both early returns leave connected_ at 0.
    if (status != ticket_status::kSuccess && !probeAnsweredWithStatus_)
        return;
    // Set before AfterConnect, so that requests queued from there on are accepted.
    connected_ = 1;
    probeInProgress_ = false;
    lastTry_ = false;
    tries_ = kDefaultTries;
    AfterConnect();
}

void CCommunicationManager::EmptyQueue()
{
    std::deque<QueuedRequest> dropped;
    {
        std::lock_guard guard(queueLock_);
        // Swapped out under the queue lock and settled after its release, so that queueLock_ and
        // ticketLock_ are never held together here. Unverified requests vanish without a trace.
        dropped.swap(queue_);
    }
    for (const QueuedRequest& request : dropped)
        if (request.verified)
            SetTicketStatus(request.ticket, ticket_status::kAbandoned);
    NotifyIdleChanged();
}

void CCommunicationManager::LoseConnection()
{
    connected_ = 0;
    EmptyQueue();
}

void CCommunicationManager::SetWorkEvent()
{
    {
        // QueueRequest and AttemptToConnect call this while holding queueLock_, so code that holds
        // workLock_ must not take queueLock_.
        std::lock_guard guard(workLock_);
        workSignalled_ = true;
    }
    workChanged_.notify_all();
}

void CCommunicationManager::ResetWorkEventLocked()
{
    std::lock_guard guard(workLock_);
    workSignalled_ = false;
}

void CCommunicationManager::WaitForWork(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(workLock_);
    // The signal stays set after the wait; until ResetWorkEventLocked clears it, further calls
    // return at once.
    workChanged_.wait_for(guard, timeout, [this] { return workSignalled_; });
}

void CCommunicationManager::RaiseEvent(std::int32_t code, std::int32_t value)
{
    events_->Post(code, value);
}

void CCommunicationManager::StopEvents()
{
    // A handler may call this itself; its own thread cannot have finished then, so that case is
    // not logged as a late handler.
    if (!events_->Stop() && !events_->OnDeliveryThread())
        LogReportedFault("an error event handler did not return in time; its thread was let go");
}

void CCommunicationManager::DeliverEvent(std::int32_t code, std::int32_t value)
{
    ILinkErrorSink* owner = owner_;
    if (owner == nullptr)
        return;
    // An exception that escaped a thread's function would end the whole process, so a failing
    // handler is only logged.
    try {
        owner->ErrorEventCallback(code, value);
    } catch (const std::exception& e) {
        LogReportedFault(std::string("an error event handler failed: ") + e.what());
    } catch (...) {
        LogReportedFault("an error event handler failed");
    }
}

// Hooks of later work.

bool CCommunicationManager::BuildTransmitMessage(std::vector<std::uint8_t>* body, std::int32_t* expectedLength)
{
    // Without a store, or with a null output, the answer is false and the outputs stay untouched.
    ILinkServices* store = store_;
    if (store == nullptr || body == nullptr || expectedLength == nullptr)
        return false;
    return store->GetTransmitMessage(*body, *expectedLength);
}

// The PVT spooler's hooks are in CommunicationManagerPvt.cpp.
