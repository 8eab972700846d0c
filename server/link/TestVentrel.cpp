/*
 * Replaces the serial line by two buffers in memory, so that an outside program can play the
 * drive. SendByteArray places a request frame in request_, which the program fetches with
 * ReadMessage; the program delivers its answer frame with WriteMessage, and GetByteArray checks
 * and consumes it. Each buffer holds one frame, and a length of 0 marks it as empty. lock_ guards
 * both, and changed_ wakes waiting calls on a delivery, a fetch or a close. After CloseComPort,
 * InitializeComPort must be called before frames can pass again.
 */
#include "server/link/TestVentrel.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr std::int32_t kDefaultTxTimeOut = 1000;
// Until the communication manager sets its own before the first exchange.
constexpr std::int32_t kDefaultRxTimeOut = 300;

}  // namespace

CTestVentrel::CTestVentrel()
{
    txTimeOut_ = kDefaultTxTimeOut;
    rxTimeOut_ = kDefaultRxTimeOut;
}

CTestVentrel::~CTestVentrel() = default;

std::int32_t CTestVentrel::WriteMessage(std::int32_t MessageSize, const std::uint8_t* Message)
{
    if (MessageSize < 0 || MessageSize > kMaxAnswerLength || (MessageSize > 0 && Message == nullptr))
        return UNINITIALIZED_POINTER;
    {
        std::lock_guard guard(lock_);
        if (closed_)
            return NO_COMM_PORT_INITIALIZED;
        // A new delivery overwrites an answer that has not been taken yet; there is no queue.
        std::memcpy(answer_.data(), Message, static_cast<std::size_t>(MessageSize));
        answerLength_ = MessageSize;
    }
    changed_.notify_all();
    return INTERFACE_OK;
}

std::int32_t CTestVentrel::ReadMessage(std::int32_t MaxMessageSize, std::int32_t* MessageSize, std::uint8_t* Message)
{
    {
        std::lock_guard guard(lock_);
        // A buffer that is too small leaves the request pending, so the program can fetch it again
        // with a larger one.
        if (MaxMessageSize < pendingLength_ || (pendingLength_ > 0 && Message == nullptr))
            return UNINITIALIZED_POINTER;
        std::memcpy(Message, request_.data(), static_cast<std::size_t>(pendingLength_));
        *MessageSize = pendingLength_;
        // This frees the slot, and the notification below wakes a SendByteArray that waits for it.
        // With nothing pending the call succeeds at once and reports a length of 0.
        pendingLength_ = 0;
    }
    changed_.notify_all();
    return INTERFACE_OK;
}

std::int32_t CTestVentrel::CloseComPort()
{
    {
        // A frame not yet fetched never reaches the drive after the close,
        // and an answer delivered late is never taken for a new one.
        std::lock_guard guard(lock_);
        closed_ = true;
        pendingLength_ = 0;
        answerLength_ = 0;
    }
    // Calls that are waiting wake up, see closed_ and return without waiting for their time-out.
    changed_.notify_all();
    SelectCrcTableVariant(false);
    return INTERFACE_OK;
}

std::int32_t CTestVentrel::InitializeComPort()
{
    std::lock_guard guard(lock_);
    closed_ = false;
    return INTERFACE_OK;
}

std::int32_t CTestVentrel::GetRxTimeOut(std::int32_t* TimeOut)
{
    std::lock_guard guard(lock_);
    *TimeOut = rxTimeOut_;
    return INTERFACE_OK;
}

std::int32_t CTestVentrel::SetRxTimeOut(std::int32_t TimeOut)
{
    std::lock_guard guard(lock_);
    rxTimeOut_ = TimeOut;
    return INTERFACE_OK;
}

std::int32_t CTestVentrel::SetTxTimeOut(std::int32_t TxTimeOut)
{
    std::lock_guard guard(lock_);
    txTimeOut_ = TxTimeOut;
    return INTERFACE_OK;
}

std::int32_t CTestVentrel::SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray)
{
    if (!CSerialFrame::CanFrame(ByteArray, ArraySize))
        return WRITE_MESSAGE_FAILED;
    std::unique_lock guard(lock_);
    if (closed_)
        return NO_COMM_PORT_INITIALIZED;
    // The outside program has about the Tx time-out to fetch the last frame.
    const auto patience = std::chrono::milliseconds(std::max(1, txTimeOut_ / 10) * 10);
    // The wait is a whole multiple of 10 ms and at least 10: a time-out of 1005 waits 1000, one of
    // 5 waits 10. When it runs out, the old frame is dropped so that the next send finds the slot
    // free, but the present message is not sent.
    if (!changed_.wait_for(guard, patience, [this] { return pendingLength_ == 0 || closed_; })) {
        pendingLength_ = 0;
        return WRITE_MESSAGE_FAILED;
    }
    if (closed_)
        return NO_COMM_PORT_INITIALIZED;
    // The number advances only when a frame is really placed, so a refused send leaves it
    // unchanged for the next one.
    sequence_ = CSerialFrame::NextSequence(sequence_);
    // No notification follows, because ReadMessage does not wait: the program has to ask for the
    // frame repeatedly.
    pendingLength_ = CSerialFrame::Build(crc_, ByteArray, ArraySize, sequence_, request_.data());
    return INTERFACE_OK;
}

std::int32_t CTestVentrel::GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead, std::uint8_t* ByteArray,
                                        std::int32_t Capacity)
{
    if (!CSerialFrame::AnswerFits(BytesToRead, ByteArray, Capacity)) {
        *BtyeRead = 0;
        return RX_MESSAGE_WRONG_SIZE;
    }
    std::unique_lock guard(lock_);
    if (closed_) {
        *BtyeRead = 0;
        return NO_COMM_PORT_INITIALIZED;
    }
    // A negative time-out counts as 0, which looks at the buffer once without waiting.
    const auto patience = std::chrono::milliseconds(std::max(rxTimeOut_, 0));
    // The wait ends once as many bytes as the message are there, although the frame is longer; the
    // exact length is checked below. A time-out is not an error of its own: with nothing
    // delivered, the length 0 leads to RX_MESSAGE_WRONG_SIZE.
    changed_.wait_for(guard, patience, [&] { return answerLength_ >= BytesToRead || closed_; });
    if (closed_) {
        *BtyeRead = 0;
        return NO_COMM_PORT_INITIALIZED;
    }

    // The answer is examined once: whatever the outcome it is consumed, so
    // that a retry or a re-read waits for the next delivery.
    const std::int32_t delivered = answerLength_;
    answerLength_ = 0;
    const std::int32_t frameLength = CSerialFrame::FrameLength(BytesToRead);
    if (delivered != frameLength) {
        // The caller gets the raw frame bytes here, not a message. The copy is cut to Capacity,
        // while the count tells how much was delivered.
        std::memcpy(ByteArray, answer_.data(), static_cast<std::size_t>(std::min(delivered, Capacity)));
        *BtyeRead = delivered;
        return RX_MESSAGE_WRONG_SIZE;
    }
    std::array<std::uint8_t, CSerialFrame::kMaxMessageLength> message{};
    const std::int32_t code = CSerialFrame::CheckAnswer(crc_, answer_.data(), frameLength, sequence_, message.data());
    if (code == MESSAGE_CRC_FAILED) {
        // CheckAnswer has written no message in this case, so the raw frame is handed over
        // instead.
        std::memcpy(ByteArray, answer_.data(), static_cast<std::size_t>(std::min(frameLength, Capacity)));
        *BtyeRead = frameLength;
        return code;
    }
    // An answer with another sequence number is copied out as well; only the returned code tells
    // it from a matching one.
    std::memcpy(ByteArray, message.data(), static_cast<std::size_t>(BytesToRead));
    *BtyeRead = BytesToRead;
    return code;
}
