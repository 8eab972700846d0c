// What the communication thread does the same on every link: the loop that
// serves one message after another, how a try ends (answered, port gone,
// tries spent, stopped), what an answered write keeps for its read-back, and
// the log lines of a refusal, a wrong size and a read-back difference. The
// serial-type and CAN threads differ in how they build, send and receive a
// message, and nowhere else.

#include <algorithm>
#include <exception>
#include <string>

#include "interfaces/PellixTypes.h"
#include "server/link/CommunicationManager.h"
#include "server/link/LogText.h"
#include "server/link/TicketStatus.h"

void CCommunicationManager::RunCommLoop(void (CCommunicationManager::*serveOne)())
{
    while (!stopRequested_) {
        try {
            (this->*serveOne)();
        } catch (const std::exception& e) {
            RecoverFromFault(e.what());
        } catch (...) {
            RecoverFromFault("unknown exception");
        }
        NotifyIdleChanged();
    }
    EndOnStop();
}

bool CCommunicationManager::SettleTry(bool answered, void (CCommunicationManager::*process)(), std::int32_t tryNumber,
                                      std::int32_t tries)
{
    if (answered) {
        (this->*process)();
        lastTry_ = false;
        EndMessage();
        return true;
    }
    if (IsPortGone(readCode_)) {
        AbandonCanBlock(probeInProgress_ ? ticket_status::kProbeNoReply : ticket_status::kAbandoned);
        EndOnClosedPort(readCode_);
        return true;
    }
    if (tryNumber >= tries) {
        // Given up; the failure has been handled by the receive step.
        lastTry_ = false;
        readBackPending_ = false;
        EndMessage();
        return true;
    }
    if (stopRequested_) {
        AbandonForStop();
        return true;
    }
    return false;
}

void CCommunicationManager::AbandonForStop()
{
    // Only a CAN link has a block open; elsewhere this ends nothing.
    AbandonCanBlock(ticket_status::kAbandoned);
    AbandonCurrent(ticket_status::kAbandoned);
}

void CCommunicationManager::BeginMessage()
{
    currentId_ = current_.id;
    busy_ = true;
    sentBytes_.clear();
    currentIsRaw_ = false;
    currentCarriesGuard_ = false;
    logThisExchange_ = false;
}

void CCommunicationManager::TakeBody(std::vector<std::uint8_t>&& body)
{
    sendCount_ = static_cast<std::int32_t>(body.size());
    std::copy(body.begin(), body.end(), sendBuffer_.begin());
    sentCopy_.fill(0);
    std::copy(body.begin(), body.end(), sentCopy_.begin());
    sentBytes_ = std::move(body);
}

void CCommunicationManager::KeepWrittenBytes(std::size_t header)
{
    writtenBytes_.assign(sentBytes_.begin() + static_cast<std::ptrdiff_t>(header), sentBytes_.end());
}

void CCommunicationManager::ScheduleReadBack()
{
    if ((currentEntry_.access & 1u) != 0 && !current_.noReadBack) {
        readBackId_ = current_.id;
        readBackPending_ = true;
    }
    currentIsWrite_ = false;
    lastTry_ = false;
}

void CCommunicationManager::QueuePvtFollowUps()
{
    if (connected_ == 0)
        return;
    const std::vector<QueuedRequest> followUps = FeedPvtSpooler();
    if (followUps.empty())
        return;
    std::lock_guard guard(queueLock_);
    queue_.insert(queue_.begin(), followUps.begin(), followUps.end());
}

void CCommunicationManager::CompareReadBack(const char* heading)
{
    // A shorter answer differs where it ends.
    const std::size_t common = std::min(writtenBytes_.size(), replyBytes_.size());
    std::size_t first = 0;
    while (first < common && writtenBytes_[first] == replyBytes_[first])
        ++first;
    if (first == writtenBytes_.size())
        return;

    if (!probeInProgress_)
        RaiseEvent(COMM_ERROR_DATA_MISMATCH_EVENT, 0);
    const std::size_t mask = MaskFrom(true);
    const auto zero = std::find(sentCopy_.begin(), sentCopy_.end(), 0);
    CLogText text(logHex_);
    text.Text("Byte List info").EndLine();
    text.Bytes(sentCopy_.data(), static_cast<std::size_t>(zero - sentCopy_.begin()), MaskFrom()).EndLine();
    text.Text(heading).EndLine();
    for (std::size_t i = first; i < common; ++i)
        text.Bytes(&writtenBytes_[i], 1, mask).Text(" ").Bytes(&replyBytes_[i], 1, mask).EndLine();
    log_.Write(text.Str());
}

void CCommunicationManager::LogRefusal()
{
    CLogText text(logHex_);
    text.Text("MessageSent = ").Bytes(sentBytes_, MaskFrom()).EndLine();
    text.Text("comm error = ").Number(replyStatus_).Text(" ").Bytes(replyBytes_, MaskFrom(true)).EndLine();
    log_.Write(text.Str());
}

void CCommunicationManager::AppendWrongSize(CLogText& text)
{
    text.Text("Message Sent = ").Bytes(sentBytes_, MaskFrom()).EndLine();
    text.Text("Message size wrong expected = ")
        .Number(expectedReplyLength_)
        .Text(" received = ")
        .Number(receivedCount_)
        .EndLine();
    text.Text("Message received = ")
        .Bytes(receiveBuffer_.data(), static_cast<std::size_t>(receivedCount_), MaskFrom())
        .EndLine();
}
