// The communication thread of CCommunicationManager on a CAN link: the
// transport performs a whole SDO transfer per message, so the thread builds
// CAN bodies (node, 0, object index, sub-index, data), sends a block request
// as its parameter ids one by one, and ends a verified block's ticket once,
// when its last part ends or the block is abandoned.

#include <algorithm>
#include <exception>
#include <string>

#include "interfaces/PellixTypes.h"
#include "server/link/CommunicationManager.h"
#include "server/link/InterfaceSelector.h"
#include "server/link/LogText.h"
#include "server/link/TicketStatus.h"

namespace {

// Ids whose CAN bodies are built from a value instead of the block.
constexpr std::uint32_t kPointFrameId = 0x4D0001;
constexpr std::uint32_t kPointFrameId2 = 0x4D000E;
constexpr std::uint32_t kRawFrameId = 0x4D0002;
constexpr std::uint32_t kNetworkCommandId = 0x4D000B;
constexpr std::uint32_t kResetCommunicationId = 0x4D000D;
// The COB-ID the point frames go to.
constexpr std::uint32_t kPointCobId = 0x490008;
constexpr std::uint8_t kResetCommunication = 0x82;

}  // namespace

void CCommunicationManager::CanCommThreadProc()
{
    RunCommLoop(&CCommunicationManager::ServeOneCanMessage);
}

void CCommunicationManager::ServeOneCanMessage()
{
    if (!PrepareNextCanMessage()) {
        // A part refused on its own leaves the rest of its block to send.
        if (!canParts_.empty() || readBackPending_)
            return;
        WaitForWork(std::chrono::milliseconds(std::max(GetSpoolerPollingInterval(), 1)));
        return;
    }
    if (stopRequested_) {
        AbandonForStop();
        return;
    }

    const std::int32_t tries = std::max<std::int32_t>(tries_, 1);
    for (std::int32_t t = 1;; ++t) {
        if (t == tries)
            lastTry_ = true;
        const bool answered = ReceiveCanReply(t, tries);
        if (SettleTry(answered, &CCommunicationManager::ProcessCanReply, t, tries))
            return;
    }
}

void CCommunicationManager::FinishCanPart(std::int32_t status)
{
    if (!canBlockOpen_)
        return;
    if (canBlockStatus_ == ticket_status::kSuccess && status != ticket_status::kSuccess)
        canBlockStatus_ = status;
    if (!canParts_.empty())
        return;
    canBlockOpen_ = false;
    SetTicketStatus(canBlockTicket_, canBlockStatus_);
}

void CCommunicationManager::AbandonCanBlock(std::int32_t status)
{
    canParts_.clear();
    canPartsPending_ = false;
    if (!canBlockOpen_)
        return;
    canBlockOpen_ = false;
    SetTicketStatus(canBlockTicket_, canBlockStatus_ == ticket_status::kSuccess ? status : canBlockStatus_);
}

bool CCommunicationManager::PrepareNextCanMessage()
{
    ILinkServices* store = store_;
    currentIsReadBack_ = false;
    if (readBackPending_) {
        // The verified flag of the request stays as it was; a read-back
        // records no status.
        current_.id = readBackId_;
        current_.operation = QueuedRequest::kRead;
        currentIsReadBack_ = true;
    } else if (!canParts_.empty() && connected_ == 0 && !probeInProgress_) {
        // The link went down (a wind-down, a lost drive): the rest of the
        // block is not sent.
        AbandonCanBlock(ticket_status::kAbandoned);
        return false;
    } else if (!canParts_.empty()) {
        current_.id = canParts_.front();
        canParts_.pop_front();
        current_.operation = canPartsAreWrites_ ? QueuedRequest::kWrite : QueuedRequest::kRead;
    } else {
        QueuedRequest request;
        {
            std::lock_guard guard(queueLock_);
            if (!queue_.empty()) {
                request = queue_.front();
                queue_.pop_front();
                busy_ = true;
            } else if (!MakePvtStatusPoll(&request)) {
                ResetWorkEventLocked();
                return false;
            }
        }
        busy_ = true;
        // A new block: its ticket ends once, with its parts.
        canRequestVerified_ = request.verified;
        canBlockOpen_ = request.verified;
        canBlockTicket_ = request.ticket;
        canBlockStatus_ = ticket_status::kSuccess;
        current_ = request;
        current_.verified = false;
        const bool write = request.operation == QueuedRequest::kWrite;
        std::vector<std::uint32_t> ids;
        if (store != nullptr)
            ids = store->GetBlockIds(request.id | (request.noReadBack ? kNoReadBack : 0u), write ? 0 : 1);
        if (ids.empty()) {
            AbandonCanBlock(ticket_status::kNotSent);
            AbandonCurrent(ticket_status::kNotSent);
            return false;
        }
        current_.id = ids.front() & kIdMask;
        canParts_.clear();
        for (std::size_t i = 1; i < ids.size(); ++i)
            canParts_.push_back(ids[i] & kIdMask);
        canPartsAreWrites_ = write;
    }
    canPartsPending_ = !canParts_.empty();

    BeginMessage();

    const bool read = current_.operation == QueuedRequest::kRead;
    const LinkRequestDescriptor descriptor =
        store ? store->GetRequestDescriptor(current_.operation, currentId_) : LinkRequestDescriptor{};
    const bool allowed = (descriptor.access & (read ? 1u : 2u)) != 0 && descriptor.address != 0;
    std::vector<std::uint8_t> body;
    canBodyTooLong_ = false;
    if (!allowed || !BuildCanBody(descriptor, read, &body)) {
        const std::int32_t status = canBodyTooLong_ ? ticket_status::kTooLong : ticket_status::kNotSent;
        if (!currentIsReadBack_)
            FinishCanPart(status);
        AbandonCurrent(status);
        return false;
    }
    currentCarriesGuard_ = descriptor.carriesGuardValue;
    currentIsWrite_ = !read;
    if (!read)
        currentEntry_ = descriptor;

    TakeBody(std::move(body));
    return true;
}

bool CCommunicationManager::BuildCanBody(const LinkRequestDescriptor& descriptor, bool read,
                                         std::vector<std::uint8_t>* body)
{
    ILinkServices* store = store_;
    const auto value = [&](std::uint32_t id) {
        std::int32_t v = 0;
        if (store != nullptr)
            store->GetLinkValue(id, &v);
        return v;
    };
    const std::uint8_t node = driveAddress_;
    // A block that travels whole goes as one transfer at sub-index 1.
    const std::uint8_t subIndex =
        descriptor.blockTransfer ? std::uint8_t{1} : static_cast<std::uint8_t>(descriptor.subIndex & 0xFF);
    if (descriptor.blockTransfer) {
        canParts_.clear();
        canPartsPending_ = false;
    }

    if (currentId_ == kTransmitMessageId) {
        currentIsRaw_ = true;
        if (!BuildTransmitMessage(body, &expectedReplyLength_))
            return false;
        // A write goes without the five header bytes of a CAN write: the
        // message as it stands is the whole body the transport takes.
        if (!read)
            expectedReplyLength_ = static_cast<std::int32_t>(body->size());
        return body->size() <= kSendCapacity && expectedReplyLength_ >= 0 &&
               expectedReplyLength_ <= static_cast<std::int32_t>(kReceiveCapacity);
    }

    if (read) {
        const std::uint32_t size = store != nullptr ? store->SumFieldSizes(currentId_) : 0;
        if (size > kReceiveCapacity) {
            LogLine("Message too long: object " + std::to_string(descriptor.address) + " answers " +
                    std::to_string(size) + " data bytes");
            canBodyTooLong_ = true;
            return false;
        }
        *body = {node, 0, static_cast<std::uint8_t>(descriptor.address & 0xFF),
                 static_cast<std::uint8_t>((descriptor.address >> 8) & 0xFF), subIndex};
        expectedReplyLength_ = static_cast<std::int32_t>(size);
        return true;
    }

    if (currentId_ == kNetworkCommandId) {
        *body = {node, 0, static_cast<std::uint8_t>(value(kNetworkCommandId) & 0xFF), 0};
    } else if (currentId_ == kResetCommunicationId) {
        *body = {node, 0, kResetCommunication, 0};
    } else {
        std::vector<std::uint8_t> data =
            store != nullptr ? store->GetPackedBlockParts(currentId_) : std::vector<std::uint8_t>{};
        if (data.size() > kSendCapacity - kHeaderLength) {
            LogLine("Message too long: object " + std::to_string(descriptor.address) + " sends " +
                    std::to_string(data.size()) + " data bytes");
            canBodyTooLong_ = true;
            return false;
        }
        std::uint32_t index = descriptor.address;
        if (currentId_ == kPointFrameId || currentId_ == kPointFrameId2)
            index = static_cast<std::uint32_t>(value(kPointCobId));
        *body = {descriptor.reservedOption ? std::uint8_t{0} : node, 0, static_cast<std::uint8_t>(index & 0xFF),
                 static_cast<std::uint8_t>((index >> 8) & 0xFF), subIndex};
        body->insert(body->end(), data.begin(), data.end());
        if (currentId_ == kRawFrameId) {
            // The frame's identifier is the parameter's own value.
            const auto id = static_cast<std::uint32_t>(value(kRawFrameId));
            (*body)[0] = static_cast<std::uint8_t>(id & 0xFF);
            (*body)[1] = static_cast<std::uint8_t>((id >> 8) & 0xFF);
        }
    }
    expectedReplyLength_ = static_cast<std::int32_t>(body->size() >= kHeaderLength ? body->size() - kHeaderLength : 0);
    return true;
}

bool CCommunicationManager::ReceiveCanReply(std::int32_t tryNumber, std::int32_t tries)
{
    CInterfaceSelector* link = link_;
    replyStatus_ = 1;
    receivedCount_ = 0;
    const bool read = !currentIsWrite_;
    // On a clock of its own a transfer's reply time-out runs there: the
    // transport waits for each answer frame at most the normal time-out of
    // real time (a drive answers at once or not at all), and a transfer the
    // drive left unanswered then waits out its reply time-out on the clock.
    IReplyClock* const replyClock = replyClock_;
    const std::uint32_t closings = portClosings_;
    if (replyClock != nullptr) {
        replyClock->FrameSending();
        SetLinkRxTimeOut(link, std::min<std::int32_t>(timeOutBase_, kNormalTimeOut));
    }
    std::int32_t code = INTERFACE_OK;
    if (read) {
        // The transport takes the request from the buffer's first five bytes.
        std::copy_n(sendBuffer_.begin(), kHeaderLength, receiveBuffer_.begin());
        code = ReadLinkReply(link, expectedReplyLength_, &receivedCount_, receiveBuffer_.data(),
                             static_cast<std::int32_t>(kReceiveCapacity));
        receivedCount_ = std::clamp<std::int32_t>(receivedCount_, 0, static_cast<std::int32_t>(kReceiveCapacity));
    } else {
        code = SendLinkMessage(link, sendCount_, sendBuffer_.data());
    }
    // The transport's verdict stands; the wait only lets the clock's time
    // pass as the drive's silence would.
    if (replyClock != nullptr)
        replyClock->WaitForReply(std::chrono::milliseconds(timeOutBase_.load()),
                                 [this, closings] { return stopRequested_ || portClosings_ != closings; });
    readCode_ = code;
    if (IsPortGone(code))
        return false;

    if (read && receivedCount_ != expectedReplyLength_ && code != MESSAGE_CRC_FAILED) {
        HandleCanFailure(true, tryNumber, tries);
        return false;
    }
    replyBytes_.assign(receiveBuffer_.begin(), receiveBuffer_.begin() + (read ? receivedCount_ : 0));
    if (code == MESSAGE_CRC_FAILED) {
        HandleCanFailure(false, tryNumber, tries);
        return false;
    }
    if (code == INTERFACE_OK)
        return true;
    replyStatus_ = static_cast<std::uint8_t>(code & 0xFF);
    HandleCanDriveStatus(tryNumber, tries);
    return false;
}

void CCommunicationManager::HandleCanFailure(bool wrongSize, std::int32_t tryNumber, std::int32_t tries)
{
    const bool probe = probeInProgress_;
    readBackPending_ = false;
    if (wrongSize)
        currentIsWrite_ = false;
    const bool finalTry = tryNumber >= tries;
    if (lastTry_ && !probe) {
        lastTry_ = false;
        // The link is down before anyone hears of it; on CAN a verified
        // request counts as well.
        AbandonCanBlock(wrongSize ? ticket_status::kNoReply : ticket_status::kFrameChecksum);
        LoseConnection();
        RaiseEvent(wrongSize ? MESSAGE_WRONG_SIZE_EVENT : RX_MESSAGE_CRC_ERROR_EVENT, 0);
    }
    CLogText text(logHex_);
    if (wrongSize) {
        AppendWrongSize(text);
    } else {
        text.Text("CRC error").EndLine();
        text.Text("Message -- ")
            .Bytes(receiveBuffer_.data(), static_cast<std::size_t>(receivedCount_), MaskFrom())
            .EndLine();
    }
    log_.Write(text.Str());

    std::this_thread::sleep_for(kFailurePause);
    PurgeLinkRxQueue(link_);
    if (probe)
        AbandonCanBlock(wrongSize ? ticket_status::kProbeNoReply : ticket_status::kProbeFrameChecksum);
    else if (finalTry)
        AbandonCanBlock(wrongSize ? ticket_status::kNoReply : ticket_status::kFrameChecksum);
}

void CCommunicationManager::HandleCanDriveStatus(std::int32_t tryNumber, std::int32_t tries)
{
    if (probeInProgress_)
        probeAnsweredWithStatus_ = true;
    // Logged before the ticket ends: whoever waits for it finds the whole
    // exchange in the log.
    LogRefusal();
    if (canRequestVerified_) {
        // A read-back records nothing: its write has ended already.
        if (tryNumber == tries && !currentIsReadBack_)
            FinishCanPart(replyStatus_);
    } else if (lastTry_ && !probeInProgress_) {
        lastTry_ = false;
        RaiseEvent(STATUS_ERROR_EVENT, replyStatus_);
        readBackPending_ = false;
    }
}

void CCommunicationManager::ProcessCanReply()
{
    if (currentIsWrite_) {
        // A body shorter than the header carries no header to remove.
        KeepWrittenBytes(sentBytes_.size() >= kHeaderLength ? kHeaderLength : 0);
        FinishCanPart(replyStatus_);
        ScheduleReadBack();
        return;
    }

    if (currentIsReadBack_) {
        CompareReadBack("Written byte Read Byte");
        readBackPending_ = false;
        return;
    }

    if (receivedCount_ == expectedReplyLength_) {
        ILinkServices* store = store_;
        const std::int32_t unpacked =
            store ? store->UnpackBlockReply(currentId_, replyBytes_, current_.unpackOption ? 1u : 0u) : PARAMETER_OK;
        if (unpacked == PARAMETER_DATA_CRC_FAILED) {
            RaiseEvent(PARAMETER_DATA_CRC_FAILED_EVENT, 0);
            replyStatus_ = static_cast<std::uint8_t>(ticket_status::kBlockChecksum);
        }
    }
    FinishCanPart(replyStatus_);

    QueuePvtFollowUps();
}
