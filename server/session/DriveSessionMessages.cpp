// The session's ticket waits, its raw messages through the transmit-message
// block and the widening of the drive's position counter.

#include <algorithm>
#include <cstring>

#include "server/link/TicketStatus.h"
#include "server/params/RealToInteger.h"
#include "server/session/DriveSession.h"
#include "server/session/TicketWaits.h"
#include "server/store/DriveParameterStore.h"

namespace {

using Manager = CCommunicationManager;

// The drive's 32-bit position counter.
constexpr uint32_t kPositionCounterId = 0x3B0000;
// A CAN frame in the transmit-message block: the identifier's two bytes
// (bit 7 of the second marks a raw frame), the data length, eight bytes.
constexpr std::size_t kCanFrameData = 8;
constexpr uint8_t kRawFrameMark = 0x80;

enum class TicketOutcome { Taken, LinkDown, TimedOut };

// The ticket's final status within `budget`; one look while the link is
// down. A ticket given up on is forgotten, so that its late status is not
// kept.
TicketOutcome AwaitTicket(Manager& manager, uint32_t ticket, std::chrono::milliseconds budget, int32_t* status)
{
    *status = 0;
    if (!manager.IsConnected())
        return manager.TakeTicketStatus(ticket, status) ? TicketOutcome::Taken : TicketOutcome::LinkDown;
    if (manager.WaitTicketStatusUntil(ticket, std::chrono::steady_clock::now() + budget, status))
        return TicketOutcome::Taken;
    manager.ForgetTickets({ticket});
    return TicketOutcome::TimedOut;
}

// The final status of a raw exchange within `budget`. The message lives in
// the one transmit-message block until the exchange is sent, so an exchange
// given up must not be sent later with the bytes of the next one: when it
// still waits in the queue it is withdrawn (never sent); once taken, its
// bytes are its own and the caller waits for the end of its tries, so that
// the answer tells what happened on the wire.
TicketOutcome AwaitRawTicket(Manager& manager, uint32_t ticket, std::chrono::milliseconds budget, int32_t* status)
{
    *status = 0;
    if (!manager.IsConnected())
        return manager.TakeTicketStatus(ticket, status) ? TicketOutcome::Taken : TicketOutcome::LinkDown;
    if (manager.WaitTicketStatusUntil(ticket, std::chrono::steady_clock::now() + budget, status))
        return TicketOutcome::Taken;
    if (!manager.WithdrawRequest(ticket) &&
        manager.WaitTicketStatusUntil(ticket, std::chrono::steady_clock::now() + ticket_waits::kLongWait, status))
        return TicketOutcome::Taken;
    manager.ForgetTickets({ticket});
    return TicketOutcome::TimedOut;
}

std::vector<uint8_t> CanFrame(uint32_t cobId, const uint8_t* data, uint8_t length)
{
    std::vector<uint8_t> frame(3 + kCanFrameData, 0);
    frame[0] = static_cast<uint8_t>(cobId & 0xFF);
    frame[1] = static_cast<uint8_t>(((cobId >> 8) & 0xFF) | kRawFrameMark);
    frame[2] = length;
    // Only the bytes the length counts are the caller's; zeros follow.
    if (data != nullptr)
        std::memcpy(frame.data() + 3, data, std::min<std::size_t>(length, kCanFrameData));
    return frame;
}

}  // namespace

bool CDriveSession::GetVerifiedMessageStatus(uint32_t ticket, int32_t* status, uint32_t timeoutMs)
{
    return WaitTicket(ticket, std::chrono::milliseconds(timeoutMs), status);
}

bool CDriveSession::WaitForTicket(uint32_t ticket, int32_t* status)
{
    return WaitForTicketWithin(ticket, ticket_waits::kLongWait, status);
}

bool CDriveSession::WaitForTicketWithin(uint32_t ticket, std::chrono::milliseconds budget, int32_t* status)
{
    return AwaitTicket(*manager_, ticket, budget, status) != TicketOutcome::TimedOut;
}

uint32_t CDriveSession::SendWriteMessage(uint32_t cobId, const uint8_t* data, uint8_t length)
{
    constexpr uint32_t kNotSent = 2;
    if (manager_->GetInterfaceType() != CAN_KVASER)
        return kNotSent;
    std::lock_guard raw(rawExchangeLock_);
    {
        std::lock_guard guard(store_->StoreLock());
        store_->transmitMessage.SetMessageBytes(CanFrame(cobId, data, length));
        // The frame's own length byte governs, whatever an earlier raw
        // message asked for.
        store_->transmitMessage.expectedReplyLength = -1;
    }
    uint32_t ticket = 0;
    if (!QueueVerifiedWrite(Manager::kTransmitMessageId | Manager::kNoReadBack, &ticket))
        return kNotSent;
    int32_t status = 0;
    if (AwaitRawTicket(*manager_, ticket, ticket_waits::kCanFrameWait, &status) != TicketOutcome::Taken ||
        status != ticket_status::kSuccess)
        return kNotSent;
    return 0;
}

uint32_t CDriveSession::SendReadMessage(uint32_t cobId, uint8_t* data, uint8_t length, int32_t* received)
{
    constexpr uint32_t kNothingRead = 1;
    if (manager_->GetInterfaceType() != CAN_KVASER)
        return kNothingRead;
    std::lock_guard raw(rawExchangeLock_);
    {
        std::lock_guard guard(store_->StoreLock());
        store_->transmitMessage.SetMessageBytes(CanFrame(cobId, data, length));
        store_->transmitMessage.expectedReplyLength = -1;
    }
    uint32_t ticket = 0;
    if (!QueueVerifiedRead(Manager::kTransmitMessageId, &ticket))
        return kNothingRead;
    int32_t status = 0;
    if (AwaitRawTicket(*manager_, ticket, ticket_waits::kCanFrameWait, &status) != TicketOutcome::Taken ||
        status != ticket_status::kSuccess)
        return kNothingRead;
    std::vector<uint8_t> reply;
    {
        std::lock_guard guard(store_->StoreLock());
        reply = store_->transmitMessage.GetMessageBytes();
    }
    CopyFrameReply(reply, length, data, received);
    return 0;
}

void CDriveSession::CopyFrameReply(const std::vector<uint8_t>& reply, uint8_t length, uint8_t* data, int32_t* received)
{
    const std::size_t n = std::min<std::size_t>({reply.size(), length, kCanFrameData});
    if (data != nullptr)
        std::copy_n(reply.begin(), n, data);
    *received = static_cast<int32_t>(reply.size());
}

uint32_t CDriveSession::CopyRawReply(const std::vector<uint8_t>& reply, uint32_t responseLength, uint8_t* buffer)
{
    const auto n = static_cast<uint32_t>(std::min<std::size_t>(responseLength, reply.size()));
    std::copy_n(reply.begin(), n, buffer);
    return n;
}

int32_t CDriveSession::SendMessageToDrive(bool read, uint8_t* buffer, uint32_t dataLength, uint32_t responseLength)
{
    constexpr int32_t kNoResult = 1;
    std::lock_guard raw(rawExchangeLock_);
    {
        std::lock_guard guard(store_->StoreLock());
        store_->transmitMessage.SetMessageBytes({buffer, buffer + dataLength});
        store_->transmitMessage.expectedReplyLength = static_cast<int32_t>(responseLength);
    }
    uint32_t ticket = 0;
    const bool queued = read ? QueueVerifiedRead(Manager::kTransmitMessageId, &ticket)
                             : QueueVerifiedWrite(Manager::kTransmitMessageId | Manager::kNoReadBack, &ticket);
    if (!queued)
        return kNoResult;
    int32_t status = 0;
    if (AwaitRawTicket(*manager_, ticket, ticket_waits::kLongWait, &status) != TicketOutcome::Taken)
        return kNoResult;
    if (status == ticket_status::kSuccess) {
        if (read) {
            // A reply of the header alone is not taken into the block on
            // the framed links: the block still holds the request, which is
            // no reply. The caller's buffer stays as it was.
            if (responseLength == Manager::kHeaderLength && manager_->GetInterfaceType() != CAN_KVASER)
                return ticket_status::kNoReply;
            std::lock_guard guard(store_->StoreLock());
            CopyRawReply(store_->transmitMessage.GetMessageBytes(), responseLength, buffer);
        }
        return 0;
    }
    // A status of 0 must not read as success.
    return status == 0 ? ticket_status::kNoReply : status;
}

double CDriveSession::ExtendPosition(double reference, int32_t counter)
{
    constexpr int64_t kWrap = int64_t{1} << 32;
    constexpr int64_t kHalf = int64_t{1} << 31;
    __int128 r = TruncateToInt64(reference);
    const auto low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(r))));
    const int64_t d = int64_t{counter} - low;
    if (d >= kHalf || d <= -kHalf) {
        // The counter wrapped relative to the reference.
        if (low > 0 && counter < 0)
            r += kWrap;
        else if (low < 0 && counter >= 0)
            r -= kWrap;
    }
    return static_cast<double>(r + d);
}

int32_t CDriveSession::GetExtendPosition(double* position)
{
    const PvtDataStruct last = GetLastPvtPointSentToDrive();
    uint32_t ticket = 0;
    int32_t status = 0;
    if (!QueueVerifiedRead(kPositionCounterId, &ticket) ||
        AwaitTicket(*manager_, ticket, ticket_waits::kPositionWait, &status) != TicketOutcome::Taken ||
        status != ticket_status::kSuccess) {
        *position = 0.0;
        return 0;
    }
    *position = ExtendPosition(last.Position_Abs, GetStoreInt(kPositionCounterId));
    return 1;
}
