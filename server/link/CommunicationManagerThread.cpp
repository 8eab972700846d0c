// The communication thread of CCommunicationManager (serial-type links):
// message bodies, replies, time-outs, retries, read-back and events.

#include <algorithm>
#include <exception>
#include <string>

#include "interfaces/PellixTypes.h"
#include "server/link/CommunicationManager.h"
#include "server/link/InterfaceSelector.h"
#include "server/link/LogText.h"
#include "server/link/TicketStatus.h"

namespace {

constexpr std::uint8_t kBodyRead = 1;
constexpr std::uint8_t kBodyWrite = 2;
constexpr std::uint8_t kDriveSuccess = 1;
// A write's data: at most 255 words, counted in one byte.
constexpr std::size_t kMaxWriteData = 510;

}  // namespace

void CCommunicationManager::CommThreadProc()
{
    RunCommLoop(&CCommunicationManager::ServeOneMessage);
}

void CCommunicationManager::EndOnStop() noexcept
{
    // Whatever waits ends here, whoever stopped the thread and whether or
    // not the stop is waited for: verified requests as abandoned.
    readBackPending_ = false;
    lastTry_ = false;
    try {
        AbandonCanBlock(ticket_status::kAbandoned);
    } catch (...) {
    }
    try {
        EmptyQueue();
    } catch (...) {
        // A status could not be recorded; the queue is gone all the same.
    }
    EndMessage();
}

void CCommunicationManager::EndMessage()
{
    busy_ = false;
}

void CCommunicationManager::RecoverFromFault(const char* what) noexcept
{
    try {
        LogReportedFault(std::string("the communication thread failed: ") + what);
    } catch (...) {
    }
    try {
        AbandonForStop();
    } catch (...) {
        // Its ticket could not be recorded; the message still ends here.
        lastTry_ = false;
        readBackPending_ = false;
        EndMessage();
    }
}

void CCommunicationManager::ServeOneMessage()
{
    if (!PrepareNextMessage()) {
        // At least a millisecond: an interval of 0 must not make the idle
        // thread spin.
        WaitForWork(std::chrono::milliseconds(std::max(GetSpoolerPollingInterval(), 1)));
        return;
    }
    // From here the message is busy until it ends: answered, given up,
    // abandoned or cut off with its port. Only then may a wind-down close
    // the port.
    if (stopRequested_) {
        AbandonForStop();
        return;
    }

    const std::int32_t tries = std::max<std::int32_t>(tries_, 1);
    CInterfaceSelector* link = link_;
    for (std::int32_t t = 1;; ++t) {
        if (t == tries)
            lastTry_ = true;
        IReplyClock* const replyClock = replyClock_;
        const std::uint32_t closings = portClosings_;
        if (replyClock != nullptr)
            replyClock->FrameSending();
        // Otherwise the reply decides (a message that did not go out gets none).
        const std::int32_t sent = SendLinkMessage(link, sendCount_, sendBuffer_.data());
        if (IsPortGone(sent)) {
            EndOnClosedPort(sent);
            return;
        }
        replyTimeOut_ = ReplyTimeOut(expectedReplyLength_, baudRate_, timeOutBase_);
        SetLinkRxTimeOut(link, replyTimeOut_);
        // On a clock of its own the reply wait runs there; when the time-out
        // passes first, the read takes only what has already arrived. A
        // message that did not go out has no answer to wait for.
        if (replyClock != nullptr &&
            (sent != INTERFACE_OK ||
             !replyClock->WaitForReply(std::chrono::milliseconds(replyTimeOut_),
                                       [this, closings] { return stopRequested_ || portClosings_ != closings; })))
            SetLinkRxTimeOut(link, kArrivedBytesWait);
        if (logThisExchange_)
            LogMessage(sentBytes_, Now(), static_cast<std::uint32_t>(sentBytes_.size()), MaskFrom());

        const bool answered = ReceiveReply(t, tries);
        if (SettleTry(answered, &CCommunicationManager::ProcessReply, t, tries))
            return;
    }
}

bool CCommunicationManager::IsPortGone(std::int32_t code)
{
    return code == CCommunicationInterface::kPortLost || code == NO_COMM_PORT_INITIALIZED;
}

void CCommunicationManager::EndOnClosedPort(std::int32_t code)
{
    // Nothing is tried again on a port that is closed or gone: the link is
    // down, what waits is abandoned, and the owner hears of it once (only
    // a connected link can be lost; the probe learns it from its ticket).
    const bool lost = code == CCommunicationInterface::kPortLost;
    LogLine(lost ? "Port lost" : "Port closed");
    const bool wasConnected = connected_.exchange(0) != 0;
    EmptyQueue();
    // Raised while the message is still busy, so that a wind-down waiting
    // for the link to fall quiet also waits for the event.
    if (wasConnected)
        RaiseEvent(MESSAGE_WRONG_SIZE_EVENT, 0);
    AbandonCurrent(probeInProgress_ ? ticket_status::kProbeNoReply : ticket_status::kAbandoned);
}

bool CCommunicationManager::PrepareNextMessage()
{
    if (readBackPending_) {
        current_.id = readBackId_;
        current_.operation = QueuedRequest::kRead;
        current_.verified = false;
    } else {
        std::lock_guard guard(queueLock_);
        if (!queue_.empty()) {
            current_ = queue_.front();
            queue_.pop_front();
            // Busy before the queue lock is let go: whoever waits for the
            // link to fall quiet never sees an empty queue and no message.
            busy_ = true;
        } else if (!MakePvtStatusPoll(&current_)) {
            ResetWorkEventLocked();
            return false;
        }
    }

    BeginMessage();

    ILinkServices* store = store_;
    const bool read = current_.operation == QueuedRequest::kRead;
    const LinkRequestDescriptor descriptor =
        store ? store->GetRequestDescriptor(current_.operation, currentId_) : LinkRequestDescriptor{};
    const bool allowed =
        (descriptor.access & (read ? 1u : 2u)) != 0 && descriptor.address != 0 && descriptor.subIndex != 0;
    if (!allowed) {
        AbandonCurrent(ticket_status::kNotSent);
        return false;
    }
    currentCarriesGuard_ = descriptor.carriesGuardValue;

    std::vector<std::uint8_t> body;
    const std::uint8_t index = static_cast<std::uint8_t>(descriptor.address & 0xFF);
    if (currentId_ == kTransmitMessageId) {
        currentIsRaw_ = true;
        if (!BuildTransmitMessage(&body, &expectedReplyLength_) || body.empty() || body.size() > kSendCapacity ||
            expectedReplyLength_ < 3 || expectedReplyLength_ > static_cast<std::int32_t>(kReceiveCapacity)) {
            AbandonCurrent(ticket_status::kNotSent);
            return false;
        }
        if (!read)
            currentEntry_ = descriptor;
        else if (store != nullptr)
            readChangeMark_ = store->ChangeMark();  // the reply replaces the message set before it
    } else if (read) {
        const std::uint32_t size = store->GetDataSize(currentId_);
        if (size > kReceiveCapacity - kHeaderLength) {
            LogLine("Message too long: index " + std::to_string(index) + " answers " + std::to_string(size) +
                    " data bytes");
            AbandonCurrent(ticket_status::kTooLong);
            return false;
        }
        expectedReplyLength_ = static_cast<std::int32_t>(size + kHeaderLength);
        body = {driveAddress_, kBodyRead, index, 0, static_cast<std::uint8_t>((size / 2) & 0xFF)};
        // Values a caller sets from here on are newer than the answer.
        readChangeMark_ = store->ChangeMark();
    } else {
        const std::vector<std::uint8_t> data = store->GetPackedBytes(currentId_);
        if (data.size() > kMaxWriteData) {
            LogLine("Message too long: index " + std::to_string(index) + " sends " + std::to_string(data.size()) +
                    " data bytes");
            AbandonCurrent(ticket_status::kTooLong);
            return false;
        }
        expectedReplyLength_ = static_cast<std::int32_t>(kHeaderLength);
        body = {driveAddress_, kBodyWrite, index, 0, static_cast<std::uint8_t>((data.size() / 2) & 0xFF)};
        body.insert(body.end(), data.begin(), data.end());
        currentEntry_ = descriptor;
    }
    currentIsWrite_ = !read;

    if (!currentIsRaw_)
        logThisExchange_ = std::find(loggedIndexes_.begin(), loggedIndexes_.end(), index) != loggedIndexes_.end();

    TakeBody(std::move(body));
    {
        std::lock_guard guard(ringLock_);
        AddToMessageRing(Now(), sendCount_, messageRing_, sendBuffer_.data(), MaskFrom());
    }
    return true;
}

bool CCommunicationManager::ReceiveReply(std::int32_t tryNumber, std::int32_t tries)
{
    CInterfaceSelector* link = link_;
    std::int32_t code = INTERFACE_OK;
    bool allStale = true;
    for (int read = 0; read < kStaleReads; ++read) {
        receivedCount_ = 0;
        code = ReadLinkReply(link, expectedReplyLength_, &receivedCount_, receiveBuffer_.data(),
                             static_cast<std::int32_t>(kReceiveCapacity));
        receivedCount_ = std::clamp<std::int32_t>(receivedCount_, 0, static_cast<std::int32_t>(kReceiveCapacity));
        if (logThisExchange_) {
            logThisExchange_ = false;
            LogMessage({receiveBuffer_.begin(), receiveBuffer_.begin() + receivedCount_}, Now(),
                       static_cast<std::uint32_t>(receivedCount_), MaskFrom());
        }
        {
            std::lock_guard guard(ringLock_);
            AddToMessageRing(Now(), receivedCount_, messageRing_, receiveBuffer_.data(), MaskFrom());
        }
        if (code != MAX_INTERFACE_ERROR) {
            allStale = false;
            break;
        }
        // An answer to an earlier try: the one to this try may follow.
        SetLinkRxTimeOut(link, replyTimeOut_);
    }
    readCode_ = code;
    if (IsPortGone(code))
        return false;

    // A drive that refuses a request answers its status without the data:
    // the status is read before the size, so that the drive is known to be
    // there and its refusal is what the log and the caller hear.
    if (code == INTERFACE_OK && !allStale && receivedCount_ >= static_cast<std::int32_t>(kHeaderLength) &&
        receivedCount_ < expectedReplyLength_ && (receiveBuffer_[2] & 0x0F) != kDriveSuccess) {
        replyBytes_.assign(receiveBuffer_.begin(), receiveBuffer_.begin() + receivedCount_);
        if (!currentIsRaw_)
            replyBytes_.erase(replyBytes_.begin(), replyBytes_.begin() + static_cast<std::ptrdiff_t>(kHeaderLength));
        replyStatus_ = static_cast<std::uint8_t>(receiveBuffer_[2] & 0x0F);
        CLogText text(logHex_);
        text.Text("Message size wrong expected = ")
            .Number(expectedReplyLength_)
            .Text(" received = ")
            .Number(receivedCount_)
            .Text(" comm error = ")
            .Number(replyStatus_)
            .EndLine();
        log_.Write(text.Str());
        HandleDriveStatus(tryNumber, tries);
        return false;
    }
    // A short answer can leave a count that happens to match: the
    // transport's own verdict of a wrong size counts as well.
    if ((receivedCount_ != expectedReplyLength_ && code != MESSAGE_CRC_FAILED) || code == RX_MESSAGE_WRONG_SIZE ||
        allStale) {
        HandleWrongSize(tryNumber, tries);
        return false;
    }
    replyBytes_.assign(receiveBuffer_.begin(), receiveBuffer_.begin() + receivedCount_);
    if (code == MESSAGE_CRC_FAILED) {
        HandleFrameChecksum(tryNumber, tries);
        return false;
    }

    // The raw message keeps its whole reply; others lose the header.
    if (!currentIsRaw_)
        replyBytes_.erase(replyBytes_.begin(), replyBytes_.begin() + std::min(replyBytes_.size(), kHeaderLength));
    const std::uint8_t status = receiveBuffer_[2];
    replyStatus_ = static_cast<std::uint8_t>(status & 0x0F);
    if (replyStatus_ == kDriveSuccess)
        return true;
    HandleDriveStatus(tryNumber, tries);
    return false;
}

void CCommunicationManager::HandleWrongSize(std::int32_t tryNumber, std::int32_t tries)
{
    const bool probe = probeInProgress_;
    readBackPending_ = false;
    currentIsWrite_ = false;
    if (lastTry_ && !probe && !current_.verified) {
        lastTry_ = false;
        // The link is down before anyone hears of it.
        LoseConnection();
        RaiseEvent(MESSAGE_WRONG_SIZE_EVENT, 0);
    }
    if (tryNumber == 3)
        DumpCircularBuffer();
    CLogText text(logHex_);
    AppendWrongSize(text);
    log_.Write(text.Str());

    SettleFailedTry(probe, tryNumber >= tries, ticket_status::kProbeNoReply, ticket_status::kNoReply);
}

void CCommunicationManager::HandleFrameChecksum(std::int32_t tryNumber, std::int32_t tries)
{
    const bool probe = probeInProgress_;
    readBackPending_ = false;
    if (lastTry_ && !probe) {
        lastTry_ = false;
        // The link is down before anyone hears of it.
        LoseConnection();
        RaiseEvent(RX_MESSAGE_CRC_ERROR_EVENT, 0);
    }
    DumpCircularBuffer();
    // Only what arrived is shown.
    CLogText text(logHex_);
    text.Text("CRC error").EndLine();
    text.Text("Message -- ")
        .Bytes(receiveBuffer_.data(), static_cast<std::size_t>(receivedCount_), MaskFrom())
        .EndLine();
    log_.Write(text.Str());

    SettleFailedTry(probe, tryNumber >= tries, ticket_status::kProbeFrameChecksum, ticket_status::kFrameChecksum);
}

void CCommunicationManager::SettleFailedTry(bool probe, bool finalTry, std::int32_t probeStatus,
                                            std::int32_t finalStatus)
{
    // What is left of the answer goes before the next try.
    std::this_thread::sleep_for(kFailurePause);
    PurgeLinkRxQueue(link_);
    if (!current_.verified)
        return;
    if (probe)
        SetTicketStatus(current_.ticket, probeStatus);
    else if (finalTry)
        SetTicketStatus(current_.ticket, finalStatus);
}

void CCommunicationManager::HandleDriveStatus(std::int32_t tryNumber, std::int32_t tries)
{
    // A drive that answers the probe with a status is there: it refused one read.
    if (probeInProgress_)
        probeAnsweredWithStatus_ = true;
    // Logged before the ticket ends: whoever waits for it finds the whole
    // exchange in the log.
    LogRefusal();
    if (current_.verified) {
        if (tryNumber == tries)
            SetTicketStatus(current_.ticket, replyStatus_);
    } else if (lastTry_ && !probeInProgress_) {
        lastTry_ = false;
        RaiseEvent(STATUS_ERROR_EVENT, replyStatus_);
        readBackPending_ = false;
    }
}

void CCommunicationManager::ProcessReply()
{
    if (currentIsWrite_) {
        KeepWrittenBytes(std::min(sentBytes_.size(), kHeaderLength));
        if (current_.verified)
            SetTicketStatus(current_.ticket, replyStatus_);
        ScheduleReadBack();
        return;
    }

    if (readBackPending_) {
        CompareReadBack("Written Byte Read Byte");
        readBackPending_ = false;
        return;
    }

    if (receivedCount_ == expectedReplyLength_ && expectedReplyLength_ != static_cast<std::int32_t>(kHeaderLength)) {
        ILinkServices* store = store_;
        const std::int32_t unpacked =
            store ? store->UnpackReplySince(currentId_, replyBytes_, current_.unpackOption ? 1u : 0u, readChangeMark_)
                  : PARAMETER_OK;
        if (unpacked == PARAMETER_DATA_CRC_FAILED) {
            RaiseEvent(PARAMETER_DATA_CRC_FAILED_EVENT, 0);
            replyStatus_ = static_cast<std::uint8_t>(ticket_status::kBlockChecksum);
        } else if (unpacked == ILinkServices::kUnpackSkipped) {
            CLogText text(logHex_);
            text.Text("Reply not taken: a value of its block was set after the read was sent, id = ")
                .Number(static_cast<std::int64_t>(currentId_))
                .EndLine();
            log_.Write(text.Str());
        }
    }
    if (current_.verified)
        SetTicketStatus(current_.ticket, replyStatus_);

    QueuePvtFollowUps();
}

void CCommunicationManager::AbandonCurrent(std::int32_t status)
{
    if (current_.verified)
        SetTicketStatus(current_.ticket, status);
    current_.verified = false;
    lastTry_ = false;
    readBackPending_ = false;
    currentIsWrite_ = false;
    EndMessage();
}
