#pragma once
// The message engine of one drive session. Callers on any thread queue
// requests (a parameter id and an operation) and return at once; the
// communication thread takes them one at a time, builds the drive message
// from the parameter store, hands it to the current transport, checks the
// reply, retries, copies the answered data back into the store, reads
// writes back, and raises error events. A verified request carries a
// ticket; every ticket ends with one final status (TicketStatus.h), which a
// caller collects or waits for.
//
// Lock order: a caller's own lock (VerifiedWriteLock, VerifiedReadLock),
// then the ticket-counter lock, released before queuing; then the queue
// lock; then the store's lock inside the store. The ticket-status lock is
// always taken alone, and so are the work-event, ring and log locks. The
// communication thread calls the store without the queue lock, and never
// takes the queue lock from inside a store call.
//
// The session wires the owner (error events), the transport selector and
// the store before it queues the first request; the manager owns none of
// them.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/link/CommLogFile.h"
#include "server/link/LinkErrorSink.h"
#include "server/link/LinkEventDispatcher.h"
#include "server/link/LinkServices.h"
#include "server/link/LinkSettings.h"
#include "server/link/MessageRing.h"
#include "server/link/ProjectTransferServices.h"
#include "server/link/QueuedRequest.h"

class CInterfaceSelector;
class CLogText;

// The time the manager's waits run on, when it is not the real time of the
// line: the communication thread tells it each frame it sends, and waits on
// it for the answer up to the reply time-out; a wait that ends without an
// answer lets the read take only the bytes already arrived. The waits of
// the caller's thread (the wind-down, the probe, the two project transfers)
// run on it as well. Tests of the firmware update give one that runs in
// virtual time with the drive simulator; the manager has none by default.
class IReplyClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~IReplyClock() = default;
    // A request frame is about to go out.
    virtual void FrameSending() = 0;
    // True when the frame sent last has been answered before `timeOut` on
    // this clock; false when the time-out passed first or `stopping` holds
    // (read from time to time: it ends the wait).
    virtual bool WaitForReply(std::chrono::milliseconds timeOut, const std::function<bool()>& stopping) = 0;
    // The time now on this clock.
    virtual TimePoint Now() = 0;
    // A wait of the caller's thread: until `ready` holds (read from time to
    // time, it takes no lock the communication thread holds while it waits)
    // or the deadline has passed on this clock; the last answer of `ready`.
    virtual bool WaitUntil(TimePoint deadline, const std::function<bool()>& ready) = 0;
};

class CCommunicationManager {
public:
    // Option bits of a parameter code.
    static constexpr std::uint32_t kFrontOfQueue = 1u << 25;
    static constexpr std::uint32_t kUnpackOption = 1u << 26;
    static constexpr std::uint32_t kNoReadBack = 1u << 27;
    static constexpr std::uint32_t kNoMerge = 1u << 28;
    static constexpr std::uint32_t kVerified = 1u << 29;
    static constexpr std::uint32_t kIdMask = 0xC1FFFFFF;

    // The fixed ticket of the connection probe, outside the counter's use.
    static constexpr std::uint32_t kProbeTicket = 1;
    // The operational-mode value, read by the probe.
    static constexpr std::uint32_t kProbeId = 0x200000;
    // The raw message of the transmit-message block.
    static constexpr std::uint32_t kTransmitMessageId = 0x610000;

    static constexpr std::int32_t kDefaultTries = 3;
    static constexpr std::int32_t kNormalTimeOut = 220;
    static constexpr std::int32_t kExtendedTimeOut = 30000;
    static constexpr std::int32_t kDefaultBaudRate = 9600;
    static constexpr std::uint8_t kDefaultDriveAddress = 0x3F;

    // Room for the header and the 510 data bytes of the largest block a
    // one-byte word count names (the stored motor data from level 36).
    static constexpr std::size_t kReceiveCapacity = 515;
    static constexpr std::size_t kSendCapacity = 521;
    static constexpr std::size_t kHeaderLength = 5;
    // Reads up to this many times while the transport reports a stale sequence.
    static constexpr int kStaleReads = 11;
    // Pause after a failed exchange before the receive queue is purged.
    static constexpr std::chrono::milliseconds kFailurePause{60};
    // The read time-out (ms) after a reply wait on a reply clock ran out:
    // enough to take the bytes already arrived.
    static constexpr std::int32_t kArrivedBytesWait = 1;
    // How long the probe waits for its reply.
    static constexpr std::chrono::milliseconds kProbeWait{800};

    // Opens the logs (in the folder the settings name), reads "LogData.txt",
    // starts the communication thread and becomes the module's newest
    // manager.
    explicit CCommunicationManager(const ILinkSettings& settings);
    CCommunicationManager(const CCommunicationManager&) = delete;
    CCommunicationManager& operator=(const CCommunicationManager&) = delete;
    // Closes the log and waits for the communication thread to end (at most
    // the time-out of the reply in flight).
    virtual ~CCommunicationManager();

    void SetOwner(ILinkErrorSink* owner) { owner_ = owner; }
    void SetLink(CInterfaceSelector* link) { link_ = link; }
    void SetStore(ILinkServices* store) { store_ = store; }
    // The drive address of the messages built from now on (on CAN: the node).
    void SetDriveAddress(std::uint8_t address) { driveAddress_ = address; }
    std::uint8_t GetDriveAddress() const { return driveAddress_; }
    // What the probe and the project transfers need of the session.
    void SetTransferServices(IProjectTransferServices* services) { transfer_ = services; }
    // The clock the reply waits and the caller's waits run on (none: the
    // line's real time). Set while no message is in flight, e.g. before the
    // link connects or while the queue is empty. On CAN, where the
    // transport carries a whole transfer, the wait follows each transfer.
    void SetReplyClock(IReplyClock* clock) { replyClock_ = clock; }

    // Queues or merges one request (code with option bits, operation 0
    // write or 1 read, ticket of a verified request or 0). True while a
    // drive is connected; a write refused while disconnected marks the
    // project as changed.
    bool QueueRequest(std::uint32_t code, std::uint8_t operation, std::uint32_t ticket);
    bool QueueWrite(std::uint32_t code);
    bool QueueRead(std::uint32_t code);
    // A verified request; the ticket, or 0 when it was refused.
    std::uint32_t QueueVerifiedWrite(std::uint32_t code);
    std::uint32_t QueueVerifiedRead(std::uint32_t code);

    std::uint32_t NewTicket();
    // The ticket that follows `last`: never 0.
    static std::uint32_t NextTicket(std::uint32_t last);
    // Records a status under a ticket (after any already there) and wakes
    // the waiters.
    void SetTicketStatus(std::uint32_t ticket, std::int32_t status);
    // Takes the ticket's first status; false (output untouched) when it has none.
    bool TakeTicketStatus(std::uint32_t ticket, std::int32_t* status);
    // Waits until the ticket has a status and takes it; false when the
    // deadline passed first (output untouched).
    bool WaitTicketStatusUntil(std::uint32_t ticket, std::chrono::steady_clock::time_point deadline,
                               std::int32_t* status);
    bool WaitTicketStatus(std::uint32_t ticket, std::chrono::milliseconds timeout, std::int32_t* status);
    // Forgets every recorded status.
    void ForgetTicketStatuses();
    // Forgets the statuses of the caller's own tickets: those recorded now,
    // and those still to come (a ticket given up before it ended). Other
    // callers' statuses stay.
    void ForgetTickets(const std::deque<std::uint32_t>& tickets);
    // Takes the verified request of `ticket` out of the queue before it is
    // sent: true when it was still waiting there (it never goes out and its
    // ticket gets no status); false when it was taken already, or never
    // queued.
    bool WithdrawRequest(std::uint32_t ticket);

    // Lock held by a session over the numbering and queuing of one verified
    // write or read of its own.
    std::mutex& VerifiedWriteLock() { return verifiedWriteLock_; }
    std::mutex& VerifiedReadLock() { return verifiedReadLock_; }

    std::int32_t SetComPort(const std::string& port);
    std::string GetComPort();
    std::int32_t SetBaudRate(const std::string& text);
    std::string GetBaudRate();
    // The baud rate a text names: its leading decimal digits after blanks
    // and an optional sign, 0 without digits.
    static std::int32_t BaudRateFromText(const std::string& text);

    std::int32_t SetNormalTimeOut();
    std::int32_t ExtendTimeOut();
    // Milliseconds to wait for a reply of `expectedLength` bytes: ten bits a
    // byte at `baudRate`, plus `base`.
    static std::int32_t ReplyTimeOut(std::int32_t expectedLength, std::int32_t baudRate, std::int32_t base);

    // The connection probe: a verified read of the operational mode with
    // one try; IsConnected tells the result. After a good answer it reads
    // the firmware identity and applies it to the store.
    void AttemptToConnect();
    // Marks the link disconnected, lets the work in flight finish (about
    // 12 s at most), turns PVT polling off and closes the port; false when
    // the wait ran out (the port is closed all the same).
    bool DrainQueue();
    // Stops the communication thread, replaces the transport by one of
    // `type` and starts the thread again: the PELLIX_INTERFACE_ERRORS code
    // of the replacement. A type whose transport cannot be made leaves the
    // old transport and type in force.
    std::int32_t SetDriveCommunicationInterface(std::int32_t type);
    // Reads every block of the project from the drive: 1 done, 3 a block
    // failed its block checksum, 0 the link was down, a block went
    // unanswered or the wait (about 30 s) ran out.
    std::int32_t ReadAllBlocksFromDrive();
    // Writes every block of the project into the drive: 1 done; an
    // ERROR_EVENTS code 11 to 15 from the compatibility test; 0 the link
    // was lost, a block went unanswered or the wait ran out; else the drive
    // status of the last block write that did not succeed (0 included).
    std::int32_t WriteProjectBlocks(bool checkCompatibility, const std::string& firmwareText);
    // Whether a project made for one drive may be written into another:
    // true, or false with an ERROR_EVENTS code 11 to 15 in `code`.
    static bool CheckBoardCompatibility(std::string projectControlBoard, std::string projectPowerBoard,
                                        std::string projectVersionText, std::uint32_t projectConfigurationWord,
                                        std::string driveControlBoard, std::string drivePowerBoard,
                                        std::string firmwareText, std::uint32_t driveConfigurationWord,
                                        std::int32_t* code);

    // The PVT spooler's switch (CommunicationManagerPvt.cpp). On: unless the
    // motion reached its end point and no new start is queued, the drive's
    // PVT status is polled at once and points are sent as its buffer frees
    // room. Off: no poll and no points.
    void EnablePolling(bool on);
    bool IsPollingEnabled() const { return pollingEnabled_; }
    // The drive offers the one-word quick status (polled instead of the
    // PVT status block).
    void SetQuickStatusMode(bool on) { quickStatusMode_ = on; }
    bool IsQuickStatusMode() const { return quickStatusMode_; }
    // On CAN the points go with the alternate point id.
    void SetAlternatePointId(bool on) { alternatePointId_ = on; }
    bool IsEndReached() const { return endReached_; }
    // Collects the final statuses of the spooler's point writes that have
    // ended; true when one of them (since the last call) was not success.
    // The failure is cleared by the call.
    bool TakePointWriteFailure();
    // Point writes whose status has not been collected yet.
    std::size_t PendingPointWrites();
    // Final statuses recorded and not taken yet, of every caller.
    std::size_t RecordedTicketStatuses();

    // Returns once the queue is empty, no message (or read-back) is in
    // flight and every error event raised so far has been delivered, or
    // when `limit` has passed: true when the work was done. Called from an
    // event handler it does not wait for the handler's own delivery.
    bool WaitForIdle(std::chrono::milliseconds limit);
    // Ends the delivery of error events (events still waiting are dropped);
    // the owner calls it before it starts to come apart. Safe from inside a
    // handler.
    void StopEvents();
    // Whether the caller runs inside an error event handler.
    bool OnEventThread() const { return events_->OnDeliveryThread(); }

    bool IsConnected() const { return connected_ != 0; }
    bool IsBusy() const { return busy_; }
    // True from the moment a stop of the communication thread is asked for
    // until the next thread starts.
    bool IsStopRequested() const { return stopRequested_; }
    bool IsReadBackPending() const { return readBackPending_; }
    std::size_t QueueLength();
    std::int32_t GetInterfaceType() const { return interfaceType_; }
    // The log file in use; empty when the log is closed.
    std::string GetLogPath() const { return log_.Path(); }

    // Log records (written by the communication thread).
    void LogMessage(const std::vector<std::uint8_t>& bytes, double time, std::uint32_t count,
                    std::size_t maskFrom = static_cast<std::size_t>(-1));
    void DumpCircularBuffer();
    // A line of text in the log and an error event to the owner, for what
    // the store reports about received values (any thread, no lock held).
    void LogText(std::string_view text) { LogLine(text); }
    void RaiseErrorEvent(std::int32_t code, std::int32_t value) { RaiseEvent(code, value); }
    void ClearMessageRing();
    std::vector<MessageRingEntry> CopyMessageRing();

private:
    void StartThread();
    // Ends the communication thread and waits for it.
    void StopThread();
    void CommThreadProc();
    void ServeOneMessage();
    // Logs what went wrong and ends the message in flight as abandoned.
    void RecoverFromFault(const char* what) noexcept;
    bool PrepareNextMessage();
    bool ReceiveReply(std::int32_t tryNumber, std::int32_t tries);
    void ProcessReply();

    // The CAN variant of the thread (CommunicationManagerCanThread.cpp): the
    // transport performs a whole transfer per message, and a block request
    // goes out as its parameter ids one by one (canParts_).
    void CanCommThreadProc();
    void ServeOneCanMessage();
    bool PrepareNextCanMessage();
    // The CAN body of the chosen id; false when it cannot be sent.
    bool BuildCanBody(const LinkRequestDescriptor& descriptor, bool read, std::vector<std::uint8_t>* body);
    bool ReceiveCanReply(std::int32_t tryNumber, std::int32_t tries);
    void ProcessCanReply();
    void HandleCanFailure(bool wrongSize, std::int32_t tryNumber, std::int32_t tries);
    void HandleCanDriveStatus(std::int32_t tryNumber, std::int32_t tries);
    // A part of a verified block ended with `status` (not a read-back): the
    // block's one final status is recorded when its last part ends.
    void FinishCanPart(std::int32_t status);
    // The remaining parts are dropped; the block's ticket ends with the
    // status of its first failed part, else with `status`.
    void AbandonCanBlock(std::int32_t status);

    void HandleWrongSize(std::int32_t tryNumber, std::int32_t tries);
    void HandleFrameChecksum(std::int32_t tryNumber, std::int32_t tries);
    void HandleDriveStatus(std::int32_t tryNumber, std::int32_t tries);
    // Pauses, purges the receive queue and records the ticket's status: the
    // probe's on every try, the final one on the last try.
    void SettleFailedTry(bool probe, bool finalTry, std::int32_t probeStatus, std::int32_t finalStatus);
    // What both links' threads share (CommunicationManagerTries.cpp): the
    // loop that serves one message after another until the stop, and what
    // a try ends in.
    void RunCommLoop(void (CCommunicationManager::*serveOne)());
    // After a try: the answer processed, or the port gone, the tries spent
    // or a stop. True when the message has ended.
    bool SettleTry(bool answered, void (CCommunicationManager::*process)(), std::int32_t tryNumber, std::int32_t tries);
    // Ends the message in flight (and an open CAN block) for a stop.
    void AbandonForStop();
    // The message in flight begins: nothing sent or logged of it yet.
    void BeginMessage();
    // The prepared body becomes what is sent, its copy and its log bytes.
    void TakeBody(std::vector<std::uint8_t>&& body);
    // A write was answered: what it wrote (after `header` bytes) is kept for
    // the read-back, which is scheduled when the entry asks for one.
    void KeepWrittenBytes(std::size_t header);
    void ScheduleReadBack();
    // Points the PVT spooler wants sent go to the front of the queue.
    void QueuePvtFollowUps();
    // A read-back against what was written; `heading` is the link's own
    // column heading of the difference log.
    void CompareReadBack(const char* heading);
    void LogRefusal();
    void AppendWrongSize(CLogText& text);
    // Ends the message in flight without an answer (status for its ticket).
    void AbandonCurrent(std::int32_t status);
    // The one place where the message in flight ends (busy_ falls).
    void EndMessage();
    // On the way out of the thread: the queue is emptied (verified requests
    // end as abandoned) and nothing counts as in flight any more.
    void EndOnStop() noexcept;
    // A transport answer that says the port is closed or gone.
    static bool IsPortGone(std::int32_t code);
    // Ends the message in flight on a closed or lost port: no retry, the
    // link is down, the queue emptied, one event when it was connected.
    void EndOnClosedPort(std::int32_t code);
    // Marks the drive lost: disconnects and empties the queue.
    void LoseConnection();
    // Empties the queue; its verified requests end as abandoned. Takes the
    // queue lock, then the ticket lock, one after the other.
    void EmptyQueue();

    // Queues an error event for the delivery thread.
    void RaiseEvent(std::int32_t code, std::int32_t value);
    // Hands one event to the owner (on the delivery thread).
    void DeliverEvent(std::int32_t code, std::int32_t value);
    // Wakes WaitForIdle after the queue or the message in flight changed.
    void NotifyIdleChanged();
    // Joins the communication thread within `limit`; lets it go with a log
    // line when it does not end in time or when asked on the thread itself.
    void JoinThreadWithin(std::chrono::milliseconds limit);
    // The waits of the caller's thread: on the reply clock when there is
    // one, else in real time.
    IReplyClock::TimePoint WaitNow();
    void SleepOnWaitClock(std::chrono::milliseconds duration);
    bool WaitTicketOnWaitClock(std::uint32_t ticket, IReplyClock::TimePoint deadline, std::int32_t* status);
    void SetWorkEvent();
    void ResetWorkEventLocked();
    void WaitForWork(std::chrono::milliseconds timeout);

    // Hooks of later work; each does nothing yet.
    // The transmit-message block's raw message (body and reply length).
    bool BuildTransmitMessage(std::vector<std::uint8_t>* body, std::int32_t* expectedLength);
    // The PVT spooler's status poll when the queue is idle.
    bool MakePvtStatusPoll(QueuedRequest* poll);
    // Follow-up requests of the PVT spooler after a read.
    std::vector<QueuedRequest> FeedPvtSpooler();
    // The status poll request with a new ticket kept as the current poll.
    QueuedRequest MakePollRequest(bool can);
    std::atomic<std::uint32_t>& PollTicketSlot(bool can);
    // Collects the statuses of the point writes that have ended.
    void CollectPointWriteStatuses();
    static std::uint32_t SpoolerTick();
    // What a new connection resets before the probe, and reads after a
    // good answer (board and firmware identity).
    void ResetStoreForProbe();
    void AfterConnect();
    // Collects the final statuses of `tickets`, front first, handing each
    // to `onStatus`, while the link stays up; false when the link went down
    // or the wait ran out before all were in.
    bool CollectTicketStatuses(std::deque<std::uint32_t>& tickets, const std::function<void(std::int32_t)>& onStatus);

    void ReadLogSettings(const std::string& path);
    void LogLine(std::string_view text);
    void LogReportedFault(std::string_view what);
    static double Now();
    // Where the guarded bytes of the message in flight start in a list
    // with (or, `headerless`, without) the five header bytes; none when it
    // carries no guard value.
    std::size_t MaskFrom(bool headerless = false) const;

    // Flags shared with callers' threads.
    std::atomic<bool> stopRequested_{false};
    std::atomic<ILinkErrorSink*> owner_{nullptr};
    std::atomic<bool> probeInProgress_{false};
    // The probe was answered with a drive status other than success.
    std::atomic<bool> probeAnsweredWithStatus_{false};
    std::atomic<bool> lastTry_{false};
    std::atomic<std::int32_t> connected_{0};
    std::atomic<std::int32_t> baudRate_{kDefaultBaudRate};
    std::atomic<CInterfaceSelector*> link_{nullptr};
    std::atomic<std::uint8_t> driveAddress_{kDefaultDriveAddress};

    std::mutex queueLock_;
    std::mutex ticketLock_;
    std::condition_variable ticketChanged_;
    std::mutex ticketCounterLock_;
    std::mutex verifiedWriteLock_;
    std::mutex verifiedReadLock_;
    std::deque<QueuedRequest> queue_;                            // guarded by queueLock_
    std::multimap<std::uint32_t, std::int32_t> ticketStatuses_;  // guarded by ticketLock_
    // Tickets whose owner gave up on them: their status, when it comes, is
    // not recorded.
    std::set<std::uint32_t> forgottenTickets_;  // guarded by ticketLock_
    std::atomic<ILinkServices*> store_{nullptr};
    std::atomic<IProjectTransferServices*> transfer_{nullptr};
    std::atomic<IReplyClock*> replyClock_{nullptr};
    // Counts the wind-downs that closed the port: a reply wait on a reply
    // clock ends when one comes, as no answer can arrive on a closed port
    // (the frame may never have reached the drive).
    std::atomic<std::uint32_t> portClosings_{0};
    // Serialises interface switches: one thread per manager, always.
    std::mutex switchLock_;

    // The work event: set when a request is queued, reset when the thread
    // finds the queue empty (under the queue lock, so no wake-up is lost).
    std::mutex workLock_;
    std::condition_variable workChanged_;
    bool workSignalled_ = false;

    std::atomic<std::int32_t> tries_{kDefaultTries};
    std::uint32_t ticketCounter_ = 1;  // guarded by ticketCounterLock_

    // The exchange; only the communication thread touches these, except
    // where they are atomic.
    std::int32_t replyTimeOut_ = 0;
    std::atomic<bool> busy_{false};
    // The CAN body just refused was longer than the buffers hold.
    bool canBodyTooLong_ = false;
    std::vector<std::uint8_t> sentBytes_;
    std::atomic<bool> readBackPending_{false};
    LinkRequestDescriptor currentEntry_;
    bool currentIsWrite_ = false;
    std::array<std::uint8_t, kReceiveCapacity> receiveBuffer_{};
    std::array<std::uint8_t, kSendCapacity> sendBuffer_{};
    std::array<std::uint8_t, kSendCapacity> sentCopy_{};
    std::uint32_t currentId_ = 0;
    std::uint32_t readBackId_ = 0;
    std::atomic<std::int32_t> timeOutBase_{kNormalTimeOut};
    std::vector<std::uint8_t> replyBytes_;
    QueuedRequest current_;
    std::int32_t receivedCount_ = 0;
    // The transport's answer to the last receive.
    std::int32_t readCode_ = 0;
    std::uint8_t replyStatus_ = 0;
    std::int32_t sendCount_ = 0;
    std::atomic<std::int32_t> interfaceType_{0};
    std::int32_t expectedReplyLength_ = 0;
    std::vector<std::uint8_t> writtenBytes_;
    // The store's change mark when the read in flight was built.
    std::uint64_t readChangeMark_ = 0;
    bool currentCarriesGuard_ = false;
    bool currentIsRaw_ = false;

    // The CAN thread's block in flight: the ids still to send, whether they
    // are writes, whether the message in flight is a read-back, and the
    // ticket of a verified block with the status it will end with.
    std::deque<std::uint32_t> canParts_;
    // Whether parts of a block still wait (read by WaitForIdle).
    std::atomic<bool> canPartsPending_{false};
    bool canPartsAreWrites_ = false;
    bool currentIsReadBack_ = false;
    bool canRequestVerified_ = false;
    bool canBlockOpen_ = false;
    std::uint32_t canBlockTicket_ = 0;
    std::int32_t canBlockStatus_ = 0;

    // The PVT spooler, shared with callers' threads.
    std::atomic<bool> pollingEnabled_{false};
    std::atomic<std::uint32_t> lastPollTick_{0};  // ms, SpoolerTick()
    std::atomic<bool> quickStatusMode_{false};
    std::atomic<bool> endReached_{false};
    std::atomic<bool> pollOutstanding_{false};
    std::atomic<bool> alternatePointId_{false};
    std::atomic<bool> endSeen_{false};
    std::atomic<std::uint32_t> quickPollTicket_{0};
    std::atomic<std::uint32_t> canPollTicket_{0};
    std::atomic<std::uint32_t> pollTicket_{0};
    // The tickets of point writes whose statuses are still to be
    // collected, and whether a collected one was not success.
    std::mutex pointTicketLock_;
    std::deque<std::uint32_t> pointWriteTickets_;  // guarded by pointTicketLock_
    std::atomic<bool> pointWriteFailed_{false};

    // The logs.
    CCommLogFile log_;
    std::mutex ringLock_;
    MessageRing messageRing_;  // guarded by ringLock_
    std::vector<std::uint8_t> loggedIndexes_;
    bool logThisExchange_ = false;
    bool logHex_ = false;

    // WaitForIdle's wake-up: notified whenever a message ends or the queue
    // is emptied.
    std::mutex idleLock_;
    std::condition_variable idleChanged_;
    // The end of the communication thread, told to a bounded join; shared
    // so that a thread let go never touches a freed flag.
    struct ThreadEnd {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
    };
    std::shared_ptr<ThreadEnd> threadEnd_;

    std::thread thread_;
    // Declared last: created first in the constructor's body, it delivers
    // events on its own thread, never on the communication thread.
    std::unique_ptr<CLinkEventDispatcher> events_;
};

// The module's newest manager (null when none lives).
CCommunicationManager* GetNewestCommunicationManager();

// The spooler polling interval in milliseconds (20 at load): the longest
// idle wait of every communication thread.
std::int32_t GetSpoolerPollingInterval();
void SetSpoolerPollingInterval(std::int32_t milliseconds);
