/*
 * Carries drive messages over a CAN channel through the CANlib calls. The operations that use the
 * channel take the inherited lock first, and the private helpers rely on it being held.
 * OpenChannel has to obtain a handle before any traffic; until then handle_ is negative and sends
 * and reads are refused. SendByteArray sorts a message into a single frame or an SDO download, and
 * GetByteArray performs the upload. An SDO transfer first discards queued answers of the node,
 * then pairs each request with one accepted answer.
 */
#include "server/link/CanInterface.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/can/VirtualCanBus.h"
#include "server/link/LogFolder.h"

namespace {

constexpr std::int32_t kDefaultBaudRate = 9600;
// In milliseconds. Each time a channel is opened both time-outs return to these values, so a
// longer one has to be set after the port is opened, not before.
constexpr std::int32_t kOpenRxTimeOut = 250;
constexpr std::int32_t kOpenTxTimeOut = 30;
// The node id is added to these CANopen base identifiers: node 5 is asked on 0x605 and answers on
// 0x585.
constexpr std::uint32_t kSdoRequest = 0x600;
constexpr std::uint32_t kSdoAnswer = 0x580;
constexpr std::uint32_t kRawFrameBit = 0x8000;
constexpr std::uint32_t kResetCommunication = 0x0082;
constexpr std::uint32_t kOutOfMemoryAbort = 0x08000022;
constexpr std::int32_t kFrameBytes = 8;
// Answers an expedited upload reads before it gives up.
constexpr int kUploadAnswers = 10;
constexpr char kErrorLog[] = "canerror.txt";

std::uint32_t Millis(std::int32_t value)
{
    // A negative time-out becomes 0. Converted directly, -1 would turn into 4294967295
    // milliseconds, a practically endless wait.
    return static_cast<std::uint32_t>(std::max(value, 0));
}

std::uint32_t Get16(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8;
}

std::uint32_t AbortCode(const std::uint8_t* answer)
{
    // The abort code lies little-endian in bytes 4 to 7 of the answer: 22 00 00 08 gives 0x0022
    // and 0x0800, together 0x08000022.
    return Get16(answer + 4) | Get16(answer + 6) << 16;
}

bool IsNetworkManagement(std::uint32_t index)
{
    // These indexes are CANopen network-management commands themselves (start, enter
    // pre-operational, reset communication); SendRawFrame puts their low byte on the bus.
    return index == 0x0001 || index == 0x0080 || index == 0x0082;
}

}  // namespace

CCanInterface::CCanInterface()
{
    portName_.assign(1, '0');
    baudRate_ = kDefaultBaudRate;
    supportedRates_ = {1000000, 62000, 83000, 100000, 125000, 250000, 500000, 1000000};
    rxTimeOut_ = kOpenRxTimeOut;
    txTimeOut_ = kOpenTxTimeOut;
}

CCanInterface::~CCanInterface()
{
    // The channel is closed by the selector before a transport goes; one
    // left open is closed here, so that no channel outlives its handle.
    std::lock_guard guard(lock_);
    CloseChannel();
}

std::int32_t CCanInterface::BusParameterOf(std::int32_t rate)
{
    switch (rate) {
    case 1000000:
        return canBITRATE_1M;
    case 500000:
        return canBITRATE_500K;
    case 250000:
        return canBITRATE_250K;
    case 125000:
        return canBITRATE_125K;
    case 100000:
        return canBITRATE_100K;
    case 62000:
        return canBITRATE_62K;
    case 83000:
        return canBITRATE_83K;
    // A rate without a case of its own runs the bus at 50 kbit/s, for example the 9600 set by the
    // constructor, while GetBaudRate still reports the stored number.
    default:
        return canBITRATE_50K;
    }
}

void CCanInterface::LogFailure(std::FILE* log, const char* text, std::int32_t status)
{
    if (log != nullptr)
        std::fprintf(log, "%s%d\n", text, static_cast<int>(status));
}

void CCanInterface::CloseChannel()
{
    // handle_ keeps its number after a close, so open_ alone tells whether there is still
    // something to release; a second call does nothing.
    if (handle_ >= 0 && open_) {
        canBusOff(handle_);
        canClose(handle_);
    }
    open_ = false;
}

std::int32_t CCanInterface::OpenChannel()
{
    std::int32_t channel = 0;
    // Only the leading digits of the port name count: "12AB" opens channel 12, and a name without
    // a leading digit opens channel 0.
    for (const char c : portName_) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        channel = channel * 10 + (c - '0');
        // Stops before another multiplication could overflow; the value is at most 65535 * 10 + 9
        // = 655359 here.
        if (channel > 0xFFFF)
            break;
    }
    // Written only when it already exists, from its beginning.
    std::FILE* log = OpenExistingServerLog(kErrorLog);

    // A channel still open is closed first: its handle would be lost.
    CloseChannel();
    canInitializeLibrary();
    std::int32_t result = INTERFACE_OK;
    handle_ = canOpenChannel(channel, 0);
    if (handle_ < 0) {
        LogFailure(log, "CanOpenChannel Failed. - ", handle_);
        result = UNABLE_TO_OPEN_COMM_PORT;
    } else {
        // Set before the bus is configured: if a later step fails, the channel is still marked
        // open, and CloseChannel releases it at the next attempt or in the destructor.
        open_ = true;
        const canStatus params = canSetBusParams(handle_, BusParameterOf(baudRate_), 0, 0, 0, 0, 0);
        if (params < 0) {
            LogFailure(log, "canSetBusParames Failed. - ", params);
            result = UNABLE_TO_OPEN_COMM_PORT;
        }
        const canStatus on = canBusOn(handle_);
        if (on < 0) {
            LogFailure(log, "CanBusOn Failed. - ", on);
            // A virtual bus says why (a folder it refused).
            if (const std::string why = qvx::can::VirtualCanBus::LastError(); log != nullptr && !why.empty())
                std::fprintf(log, "%s\n", why.c_str());
            result = UNABLE_TO_OPEN_COMM_PORT;
        }
        rxTimeOut_ = kOpenRxTimeOut;
        txTimeOut_ = kOpenTxTimeOut;
    }
    if (log != nullptr)
        std::fclose(log);
    return result;
}

std::int32_t CCanInterface::InitializeComPort()
{
    std::lock_guard guard(lock_);
    return OpenChannel();
}

std::int32_t CCanInterface::SetComPort(const std::string& ComPort)
{
    std::string name = ComPort;
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::lock_guard guard(lock_);
    // The current name leaves the channel as it is, open or closed. On a new object
    // SetComPort("0") therefore opens nothing; InitializeComPort is the call that opens the
    // channel under the name already held.
    if (name == portName_)
        return INTERFACE_OK;
    portName_ = name;
    return OpenChannel();
}

std::int32_t CCanInterface::CloseComPort()
{
    std::lock_guard guard(lock_);
    // The handle keeps its value: later calls reach the layer with it and
    // fail there.
    CloseChannel();
    return INTERFACE_OK;
}

std::int32_t CCanInterface::SetBaudRate(std::int32_t BaudRate)
{
    std::lock_guard guard(lock_);
    if (BaudRate == baudRate_)
        return INTERFACE_OK;
    // Stored before the bus is asked, so the rate is kept for the next OpenChannel even without a
    // handle or when canSetBusParams refuses it.
    baudRate_ = BaudRate;
    if (handle_ >= 0 && canSetBusParams(handle_, BusParameterOf(BaudRate), 0, 0, 0, 0, 0) < 0)
        return CONFIGURING_SERIAL_PORT_FAILED;
    return INTERFACE_OK;
}

std::int32_t CCanInterface::GetBaudRate(std::int32_t* BaudRate)
{
    std::lock_guard guard(lock_);
    *BaudRate = baudRate_;
    return INTERFACE_OK;
}

std::int32_t CCanInterface::GetSupportedBaudRates(std::int32_t* NumberOfBaudRates, std::int32_t* BaudRates)
{
    std::lock_guard guard(lock_);
    return CopyRates(supportedRates_, NumberOfBaudRates, BaudRates);
}

std::int32_t CCanInterface::GetComPort(std::string* ComPort)
{
    std::lock_guard guard(lock_);
    *ComPort = portName_;
    return INTERFACE_OK;
}

std::int32_t CCanInterface::GetRxTimeOut(std::int32_t* TimeOut)
{
    std::lock_guard guard(lock_);
    *TimeOut = rxTimeOut_;
    return INTERFACE_OK;
}

std::int32_t CCanInterface::SetRxTimeOut(std::int32_t TimeOut)
{
    std::lock_guard guard(lock_);
    rxTimeOut_ = TimeOut;
    return INTERFACE_OK;
}

std::int32_t CCanInterface::GetTxTimeout(std::int32_t* TxTimeOut)
{
    std::lock_guard guard(lock_);
    *TxTimeOut = txTimeOut_;
    return INTERFACE_OK;
}

std::int32_t CCanInterface::SetTxTimeOut(std::int32_t TxTimeOut)
{
    std::lock_guard guard(lock_);
    txTimeOut_ = TxTimeOut;
    return INTERFACE_OK;
}

std::int32_t CCanInterface::WriteMessage(std::int32_t MessageSize, const std::uint8_t* Message)
{
    std::lock_guard guard(lock_);
    if (handle_ < 0)
        return NO_COMM_PORT_INITIALIZED;
    // Two identifier bytes and at most eight data bytes.
    if (Message == nullptr || MessageSize < 2 || MessageSize > 2 + kFrameBytes)
        return WRITE_MESSAGE_FAILED;
    // The first two bytes are the identifier, low byte first, and go out as such, not as data: 05
    // 06 followed by eight bytes is a full frame with identifier 0x605.
    const canStatus status = canWriteWait(handle_, static_cast<std::int32_t>(Get16(Message)), Message + 2,
                                          static_cast<std::uint32_t>(MessageSize - 2), 0, Millis(txTimeOut_));
    return status != canOK ? WRITE_MESSAGE_FAILED : INTERFACE_OK;
}

std::int32_t CCanInterface::ReadMessage(std::int32_t MaxMessageSize, std::int32_t* MessageSize, std::uint8_t* Message)
{
    std::lock_guard guard(lock_);
    if (handle_ < 0)
        return NO_COMM_PORT_INITIALIZED;
    *MessageSize = 0;
    if (Message == nullptr || MaxMessageSize < 2)
        return RX_MESSAGE_WRONG_SIZE;
    // Message is input as well as output: its first two bytes name the identifier to wait for, and
    // they stay in place in front of the data.
    const std::int32_t id = static_cast<std::int32_t>(Get16(Message));
    std::uint8_t data[kFrameBytes] = {};
    std::uint32_t dlc = 0;
    if (canReadSyncSpecific(handle_, id, Millis(rxTimeOut_)) != canOK ||
        canReadSpecific(handle_, id, data, &dlc, nullptr, nullptr) != canOK)
        return READ_MESSAGE_FAILED;
    // The room includes the two identifier bytes but the reported size does not: an eight-byte
    // frame needs MaxMessageSize 10 and reports 8. A frame that does not fit leaves the size at 0.
    if (static_cast<std::int32_t>(dlc) > MaxMessageSize - 2)
        return RX_MESSAGE_WRONG_SIZE;
    std::memcpy(Message + 2, data, dlc);
    *MessageSize = static_cast<std::int32_t>(dlc);
    return INTERFACE_OK;
}

bool CCanInterface::WriteRequest(std::uint32_t node, const std::uint8_t* request)
{
    return canWriteWait(handle_, static_cast<std::int32_t>(kSdoRequest + node), request, kFrameBytes, 0,
                        Millis(txTimeOut_)) == canOK;
}

bool CCanInterface::ReadAnswer(std::uint32_t node, std::uint8_t* answer, std::uint32_t* dlc)
{
    const std::int32_t id = static_cast<std::int32_t>(kSdoAnswer + node);
    // Cleared first, so that a frame shorter than eight bytes does not leave bytes of the previous
    // answer behind to be compared or decoded.
    std::memset(answer, 0, kFrameBytes);
    *dlc = 0;
    return canReadSyncSpecific(handle_, id, Millis(rxTimeOut_)) == canOK &&
           canReadSpecific(handle_, id, answer, dlc, nullptr, nullptr) == canOK;
}

// True also covers an abort of this object, so callers have to test for 0x80 before they use the
// answer. With sameObject false, bytes 1 to 3 are not compared for an ordinary answer, because a
// segment carries data there. The time-out applies to each frame read: at 250 ms, ten unrelated
// frames can stretch the wait to nearly 2.5 seconds.
bool CCanInterface::ReadAnswerTo(std::uint32_t node, const std::uint8_t* request, std::uint8_t command,
                                 std::uint8_t mask, bool sameObject, std::uint8_t* answer, std::uint32_t* dlc)
{
    for (int read = 0; read < kUploadAnswers; ++read) {
        if (!ReadAnswer(node, answer, dlc))
            return false;
        const bool object = answer[1] == request[1] && answer[2] == request[2] && answer[3] == request[3];
        if (answer[0] == 0x80 && object)
            return true;
        if ((answer[0] & mask) == command && (!sameObject || object))
            return true;
    }
    return false;
}

void CCanInterface::DropAnswers(std::uint32_t node)
{
    const std::int32_t id = static_cast<std::int32_t>(kSdoAnswer + node);
    std::uint8_t stale[kFrameBytes] = {};
    std::uint32_t dlc = 0;
    // Reads without waiting until the queue has no more frames of this identifier. The limit of 64
    // keeps a node that sends continuously from holding the caller, and the lock, in this loop.
    for (int i = 0; i < 64 && canReadSpecific(handle_, id, stale, &dlc, nullptr, nullptr) == canOK; ++i) {
    }
}

std::int32_t CCanInterface::SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray)
{
    std::lock_guard guard(lock_);
    if (handle_ < 0)
        return NO_COMM_PORT_INITIALIZED;
    // A null message or a negative size counts as length 0 and is refused by the next check.
    const std::int32_t L = ByteArray == nullptr ? 0 : std::max(ArraySize, 0);
    // Every form needs the node field and the index.
    if (L < 4)
        return WRITE_MESSAGE_FAILED;
    const std::uint32_t node = Get16(ByteArray);
    const std::uint32_t index = Get16(ByteArray + 2);
    // The raw bit is tested first, because bytes 2 and 3 of a raw message are its length and first
    // data byte and only look like an index. What matches none of the three conditions is an SDO
    // download.
    if ((node & kRawFrameBit) != 0 || (index >= 0x0500 && index <= 0x05FF) || IsNetworkManagement(index))
        return SendRawFrame(L, ByteArray, node, index);
    // An SDO transfer needs its sub-index.
    if (L < 5)
        return WRITE_MESSAGE_FAILED;
    return Download(L, ByteArray, node, index, ByteArray[4]);
}

std::int32_t CCanInterface::SendRawFrame(std::int32_t L, const std::uint8_t* message, std::uint32_t node,
                                         std::uint32_t index)
{
    std::uint32_t id = 0;
    std::uint32_t length = 0;
    std::uint8_t data[kFrameBytes] = {};
    // Bytes of the message from `from` on, as far as it goes; zeros after it.
    const auto take = [&](std::int32_t from, std::uint32_t count) {
        // The test against L keeps short messages within their bounds: with L = 7 and from = 5,
        // two bytes are copied and the other six become 0.
        for (std::uint32_t i = 0; i < count; ++i)
            data[i] = from + static_cast<std::int32_t>(i) < L ? message[from + static_cast<std::int32_t>(i)] : 0;
    };
    if ((node & kRawFrameBit) != 0) {
        // Example: 81 81 02 AA BB has node field 0x8181, so AA BB goes out with identifier 0x181.
        // Its length of 2 needs 3 + 2 = 5 message bytes, just what is there.
        length = message[2];
        // The frame's own length: at most eight bytes, all within the message.
        if (length > static_cast<std::uint32_t>(kFrameBytes) || 3 + static_cast<std::int32_t>(length) > L)
            return WRITE_MESSAGE_FAILED;
        id = node & ~kRawFrameBit;
        take(3, length);
    } else if (IsNetworkManagement(index)) {
        // Network management uses identifier 0, with the command and then the node as data: index
        // 0x0082 for node 5 is sent as 82 05.
        id = 0;
        length = 2;
        data[0] = static_cast<std::uint8_t>(index & 0xFF);
        data[1] = static_cast<std::uint8_t>(node & 0xFF);
    } else {
        // Index 0x0500 takes the identifier from the node field; 0x0501 to 0x05FF are identifiers
        // themselves. The data starts at byte 5, so the sub-index byte is skipped, and eight bytes
        // are sent in either case.
        id = index == 0x0500 ? node : index;
        length = kFrameBytes;
        take(5, kFrameBytes);
    }
    std::int32_t result = INTERFACE_OK;
    if (canWriteWait(handle_, static_cast<std::int32_t>(id), data, length, 0, Millis(txTimeOut_)) != canOK)
        result = WRITE_MESSAGE_FAILED;
    if (index == kResetCommunication && (node & kRawFrameBit) == 0) {
        // The node answers with its boot-up frame.
        std::uint8_t answer[kFrameBytes] = {};
        // The identifier is not looked at, so whichever frame arrives first counts as the boot-up.
        // If none comes, the result is a write failure although the command may have gone out.
        if (canReadWait(handle_, nullptr, answer, nullptr, nullptr, nullptr, Millis(rxTimeOut_)) != canOK)
            result = WRITE_MESSAGE_FAILED;
    }
    return result;
}

// Up to four data bytes travel inside the initiating request; more are split into segments of
// seven. The caller guarantees L >= 5, so count is never negative.
std::int32_t CCanInterface::Download(std::int32_t L, const std::uint8_t* message, std::uint32_t node,
                                     std::uint32_t index, std::uint8_t subIndex)
{
    const std::int32_t count = L - 5;
    const std::uint8_t* data = message + 5;
    std::uint8_t request[kFrameBytes] = {};
    std::uint8_t answer[kFrameBytes] = {};
    std::uint32_t dlc = 0;
    const auto aborted = [&]() -> std::int32_t {
        // One abort code gets a result of its own, so that the caller can tell it from the other
        // refusals, which all become WRITE_MESSAGE_FAILED.
        return AbortCode(answer) == kOutOfMemoryAbort ? SET_TIMEOUT_FAILED : WRITE_MESSAGE_FAILED;
    };
    request[1] = static_cast<std::uint8_t>(index & 0xFF);
    request[2] = static_cast<std::uint8_t>(index >> 8);
    request[3] = subIndex;
    DropAnswers(node);
    // A copy of the object's address, because segments overwrite bytes 1 to 3 of the request with
    // data while an abort must still be matched to the object.
    const std::uint8_t object[kFrameBytes] = {0, request[1], request[2], request[3]};

    if (count <= 4) {
        // Expedited download without a size indication: the node is not told how many of the four
        // bytes count, and unused ones are 0.
        request[0] = 0x22;
        std::memcpy(request + 4, data, static_cast<std::size_t>(count));
        std::int32_t result = INTERFACE_OK;
        // The answer is awaited even after a failed write. A confirmation does not clear that
        // failure, but an abort replaces it with the result for its code.
        if (!WriteRequest(node, request))
            result = WRITE_MESSAGE_FAILED;
        if (!ReadAnswerTo(node, object, 0x60, 0xFF, true, answer, &dlc))
            result = WRITE_MESSAGE_FAILED;
        else if ((answer[0] & 0x80) != 0)
            result = aborted();
        return result;
    }

    request[0] = 0x20;
    // One initiation plus the segments, rounded up: 10 bytes give (10 + 6) / 7 + 1 = 3 exchanges,
    // the segments carrying 7 and 3 bytes.
    const std::int32_t exchanges = (count + 6) / 7 + 1;
    std::int32_t next = 0;  // the next data byte to send
    for (std::int32_t k = 0; k < exchanges; ++k) {
        // The initiation is confirmed for its object, each segment with the
        // toggle bit it was sent with.
        const bool initiation = k == 0;
        // Each round sends the request built at the end of the round before, hence the k - 1. With
        // 10 bytes the requests start with 0x20, 0x00 and 0x11, and the confirmations expected are
        // 0x60, 0x20 and 0x30.
        const std::uint8_t confirms = initiation ? 0x60 : static_cast<std::uint8_t>(0x20 | (((k - 1) & 1) << 4));
        if (!WriteRequest(node, request) ||
            !ReadAnswerTo(node, object, confirms, initiation ? 0xFF : 0xF0, initiation, answer, &dlc))
            return WRITE_MESSAGE_FAILED;
        if ((answer[0] & 0x80) != 0)
            return aborted();
        if (k + 1 == exchanges)
            break;
        // Bytes after the data keep what the previous segment held.
        request[0] = static_cast<std::uint8_t>(((k & 1) << 4) | (k == exchanges - 2 ? 1 : 0));
        const std::int32_t n = std::min(7, count - next);
        std::memcpy(request + 1, data + next, static_cast<std::size_t>(n));
        next += n;
    }
    return INTERFACE_OK;
}

// ByteArray first holds the request's address and is then overwritten from byte 0 with the data
// alone. BytesToRead decides between a single exchange and a segmented upload; for a raw frame it
// is not used.
std::int32_t CCanInterface::GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead, std::uint8_t* ByteArray,
                                         std::int32_t Capacity)
{
    std::lock_guard guard(lock_);
    if (handle_ < 0)
        return NO_COMM_PORT_INITIALIZED;
    *BtyeRead = 0;
    if (ByteArray == nullptr || Capacity < 2)
        return READ_MESSAGE_FAILED;
    const std::uint32_t node = Get16(ByteArray);

    if ((node & kRawFrameBit) != 0) {
        const std::int32_t id = static_cast<std::int32_t>(node & ~kRawFrameBit);
        std::uint8_t data[kFrameBytes] = {};
        std::uint32_t dlc = 0;
        if (canReadSyncSpecific(handle_, id, Millis(rxTimeOut_)) != canOK ||
            canReadSpecific(handle_, id, data, &dlc, nullptr, nullptr) != canOK)
            return READ_MESSAGE_FAILED;
        if (static_cast<std::int32_t>(dlc) > Capacity)
            return RX_MESSAGE_WRONG_SIZE;
        // The data replaces the node field, so the caller has to write the address again before
        // the next raw read.
        std::memcpy(ByteArray, data, dlc);
        *BtyeRead = static_cast<std::int32_t>(dlc);
        return INTERFACE_OK;
    }

    // The request's header, and room for the data asked for.
    if (Capacity < 5)
        return READ_MESSAGE_FAILED;
    const std::int32_t expected = std::max(BytesToRead, 0);
    if (expected > Capacity)
        return RX_MESSAGE_WRONG_SIZE;
    // The address is copied out here, before any answer overwrites the buffer it came from.
    std::uint8_t request[kFrameBytes] = {0x40, ByteArray[2], ByteArray[3], ByteArray[4], 0, 0, 0, 0};
    std::uint8_t answer[kFrameBytes] = {};
    std::uint32_t dlc = 0;
    DropAnswers(node);

    if (expected <= 4) {
        if (!WriteRequest(node, request))
            return READ_MESSAGE_FAILED;
        for (int read = 1; read <= kUploadAnswers; ++read) {
            if (!ReadAnswer(node, answer, &dlc))
                return READ_MESSAGE_FAILED;
            const std::uint8_t command = answer[0];
            const bool expedited =
                command == 0x41 || command == 0x42 || command == 0x43 || command == 0x4B || command == 0x4F;
            if (!expedited || answer[1] != request[1] || answer[2] != request[2] || answer[3] != request[3])
                continue;
            if (read == kUploadAnswers)
                return READ_MESSAGE_FAILED;
            // The frame length, not the size bits of the command, tells how much data came. With 2
            // bytes expected, a frame of 8 gives min(4, 2) = 2, while a frame of 5 gives 1 and
            // ends in RX_MESSAGE_WRONG_SIZE.
            const std::int32_t n =
                std::min<std::int32_t>(std::max<std::int32_t>(static_cast<std::int32_t>(dlc) - 4, 0), expected);
            std::memcpy(ByteArray, answer + 4, static_cast<std::size_t>(n));
            *BtyeRead = n;
            return n != expected ? RX_MESSAGE_WRONG_SIZE : INTERFACE_OK;
        }
        return READ_MESSAGE_FAILED;
    }

    // The count follows from the expected size alone; the node's last-segment bit is not
    // consulted. For 20 bytes it is 26 / 7 + 1 = 4, the initiation and segments of 7, 7 and 6
    // bytes.
    const std::int32_t exchanges = (expected + 6) / 7 + 1;
    // The initiate is answered for its object and each segment with the
    // toggle it was asked with; an answer that comes late to an earlier
    // request is passed over, so that it is never taken for this one's data.
    const std::uint8_t object[kFrameBytes] = {0, request[1], request[2], request[3]};
    bool failed = false;
    std::int32_t count = 0;
    for (std::int32_t k = 0; k < exchanges; ++k) {
        // A failed write does not end the loop, but failed stays set, so the upload reports a
        // failure even if all answers arrive.
        if (!WriteRequest(node, request))
            failed = true;
        const bool initiation = k == 0;
        const std::uint8_t answers = initiation ? 0x40 : static_cast<std::uint8_t>(request[0] & 0x10);
        // The mask 0xE0 ignores the size bits of the initiation answer. For segments 0xF0 keeps
        // the toggle and ignores the low four bits, so 0x1B passes where 0x10 is expected.
        if (!ReadAnswerTo(node, object, answers, initiation ? 0xE0 : 0xF0, initiation, answer, &dlc) ||
            answer[0] == 0x80) {
            failed = true;
            break;
        }
        if (k == 0) {
            std::memset(request, 0, sizeof request);
            request[0] = 0x60;
        } else {
            // Byte 0 is the command, so data starts at byte 1. The bound on count keeps a last
            // segment with padding from writing beyond what was asked for.
            for (std::uint32_t i = 1; i < dlc && count < expected; ++i)
                ByteArray[count++] = answer[i];
        }
        // Sets the toggle for the next request: segments are asked for with 0x60, 0x70, 0x60 and
        // so on.
        request[0] = static_cast<std::uint8_t>((request[0] & ~0x10) | ((k & 1) << 4));
    }
    *BtyeRead = count;
    // The byte count is already stored at this point, so after a failure it tells how many bytes
    // at the start of the buffer were replaced.
    if (failed)
        return READ_MESSAGE_FAILED;
    return count != expected ? RX_MESSAGE_WRONG_SIZE : INTERFACE_OK;
}
