#include "server/link/Rs232Ventrel.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "server/link/SerialFrame.h"

namespace serial = qvx::serial;

namespace {

constexpr std::int32_t kDefaultBaudRate = 115200;
constexpr std::int32_t kDefaultTxTimeOut = 1000;
constexpr std::int32_t kDefaultRxTimeOut = 300;
constexpr std::int32_t kDefaultDriveAddress = 0x3F;
constexpr std::uint32_t kQueueSize = 500;
constexpr char kServiceSuffix[] = " /K";
// A raw read ends when the line has been quiet this long after a byte.
constexpr std::uint32_t kRawByteGap = 20;

std::uint32_t Millis(std::int32_t value)
{
    return static_cast<std::uint32_t>(std::max(value, 0));
}

// Leaves the received frame bytes in the caller's buffer as far as it has
// room, so that a failed answer can still be logged.
void KeepRawBytes(const std::uint8_t* frame, std::int32_t count, std::uint8_t* out, std::int32_t capacity)
{
    std::memcpy(out, frame, static_cast<std::size_t>(std::min(count, capacity)));
}

}  // namespace

CRs232Ventrel::CRs232Ventrel()
{
    baudRate_ = kDefaultBaudRate;
    supportedRates_ = {9600, 19200, 38400, 57600, 115200};
    txTimeOut_ = kDefaultTxTimeOut;
    rxTimeOut_ = kDefaultRxTimeOut;
    driveAddress_ = kDefaultDriveAddress;
    // Empty, so that the first SetComPort always opens the port.
    portName_.clear();
}

CRs232Ventrel::~CRs232Ventrel() = default;

std::int32_t CRs232Ventrel::WriteMessage(std::int32_t MessageSize, const std::uint8_t* Message)
{
    // Raw bytes as given, no frame around them: at most one frame's worth.
    if (MessageSize < 0 || MessageSize > CSerialFrame::kMaxFrameLength)
        return WRITE_MESSAGE_FAILED;
    if (MessageSize > 0 && !Message)
        return UNINITIALIZED_POINTER;
    std::lock_guard guard(lock_);
    if (!port_.IsOpen())
        return NO_COMM_PORT_INITIALIZED;
    if (MessageSize == 0)
        return INTERFACE_OK;
    std::uint32_t written = 0;
    const bool ok = port_.WriteFile(Message, static_cast<std::uint32_t>(MessageSize), &written);
    if (port_.IsLost()) {
        // The caller hears of it now; the next call finds the port closed.
        LosePort();
        return WRITE_MESSAGE_FAILED;
    }
    if (!ok || written != static_cast<std::uint32_t>(MessageSize))
        return WRITE_MESSAGE_FAILED;
    return INTERFACE_OK;
}

std::int32_t CRs232Ventrel::ReadMessage(std::int32_t MaxMessageSize, std::int32_t* MessageSize, std::uint8_t* Message)
{
    if (!MessageSize)
        return UNINITIALIZED_POINTER;
    *MessageSize = 0;
    if (MaxMessageSize < 0)
        return RX_MESSAGE_WRONG_SIZE;
    if (MaxMessageSize > 0 && !Message)
        return UNINITIALIZED_POINTER;
    std::lock_guard guard(lock_);
    if (!port_.IsOpen())
        return NO_COMM_PORT_INITIALIZED;
    if (MaxMessageSize == 0)
        return INTERFACE_OK;

    // What arrives as one burst: the first byte within the receive time-out,
    // then bytes until the line stays quiet for a moment or the caller's
    // room is full. Nothing beyond the room is taken off the line.
    serial::COMMTIMEOUTS burst;
    if (!port_.GetCommTimeouts(&burst))
        return SET_TIMEOUT_FAILED;
    burst.ReadIntervalTimeout = kRawByteGap;
    burst.ReadTotalTimeoutMultiplier = 0;
    // Never a read without end, even with a receive time-out of 0.
    burst.ReadTotalTimeoutConstant = std::max(Millis(rxTimeOut_), 1u);
    if (!port_.SetCommTimeouts(burst))
        return SET_TIMEOUT_FAILED;
    std::uint32_t got = 0;
    const bool ok = port_.ReadFile(Message, static_cast<std::uint32_t>(MaxMessageSize), &got);
    *MessageSize = static_cast<std::int32_t>(std::min(got, static_cast<std::uint32_t>(MaxMessageSize)));
    if (port_.IsLost()) {
        LosePort();
        return READ_MESSAGE_FAILED;
    }
    const std::int32_t restored = ApplyTimeouts();
    if (!ok || got == 0)
        return READ_MESSAGE_FAILED;
    return restored;
}

std::int32_t CRs232Ventrel::CloseComPort()
{
    std::lock_guard guard(lock_);
    if (port_.IsOpen())
        port_.CloseHandle();
    SelectCrcTableVariant(false);
    return INTERFACE_OK;
}

std::int32_t CRs232Ventrel::LosePort()
{
    // A dead descriptor is closed at once: nothing waits on it again, and
    // the device is free for whoever opens it when it comes back.
    port_.CloseHandle();
    return kPortLost;
}

std::int32_t CRs232Ventrel::GetSupportedBaudRates(std::int32_t* NumberOfBaudRates, std::int32_t* BaudRates)
{
    std::lock_guard guard(lock_);
    return CopyRates(supportedRates_, NumberOfBaudRates, BaudRates);
}

std::int32_t CRs232Ventrel::GetComPort(std::string* ComPort)
{
    std::lock_guard guard(lock_);
    *ComPort = portName_;
    return INTERFACE_OK;
}

std::int32_t CRs232Ventrel::Purge(std::uint32_t flags)
{
    std::lock_guard guard(lock_);
    if (!port_.IsOpen() || !port_.PurgeComm(flags))
        return PURGE_QUEUE_FAILED;
    return INTERFACE_OK;
}

std::int32_t CRs232Ventrel::PurgeTxQueue()
{
    return Purge(serial::PURGE_TXCLEAR);
}

std::int32_t CRs232Ventrel::PurgeRxQueue()
{
    return Purge(serial::PURGE_RXCLEAR);
}

std::int32_t CRs232Ventrel::GetBaudRate(std::int32_t* BaudRate)
{
    std::lock_guard guard(lock_);
    *BaudRate = baudRate_;
    return INTERFACE_OK;
}

std::int32_t CRs232Ventrel::SetBaudRate(std::int32_t BaudRate)
{
    std::lock_guard guard(lock_);
    if (BaudRate == baudRate_)
        return INTERFACE_OK;
    baudRate_ = BaudRate;
    // With no port named yet there is nothing to open; the rate is used
    // when one is.
    if (!port_.IsOpen())
        return portName_.empty() ? INTERFACE_OK : OpenPort();
    if (!port_.GetCommState(&dcb_))
        return CONFIGURING_SERIAL_PORT_FAILED;
    dcb_.BaudRate = static_cast<std::uint32_t>(baudRate_);
    return port_.SetCommState(dcb_) ? INTERFACE_OK : CONFIGURING_SERIAL_PORT_FAILED;
}

std::int32_t CRs232Ventrel::InitializeComPort()
{
    std::lock_guard guard(lock_);
    return OpenPort();
}

std::int32_t CRs232Ventrel::OpenPort()
{
    if (port_.IsOpen()) {
        port_.PurgeComm(serial::PURGE_TXCLEAR | serial::PURGE_RXCLEAR);
        port_.CloseHandle();
    }
    if (!port_.Open(portName_))
        return UNABLE_TO_OPEN_COMM_PORT;

    if (!port_.GetCommState(&dcb_))
        return CONFIGURING_SERIAL_PORT_FAILED;
    dcb_.BaudRate = static_cast<std::uint32_t>(baudRate_);
    dcb_.fBinary = true;
    dcb_.fParity = false;
    dcb_.fOutxCtsFlow = false;
    dcb_.fOutxDsrFlow = false;
    dcb_.fDtrControl = serial::DTR_CONTROL_ENABLE;
    dcb_.fDsrSensitivity = false;
    dcb_.fTXContinueOnXoff = true;
    dcb_.fOutX = false;
    dcb_.fInX = false;
    dcb_.fErrorChar = false;
    dcb_.fNull = false;
    dcb_.fRtsControl = serial::RTS_CONTROL_ENABLE;
    dcb_.fAbortOnError = false;
    dcb_.ByteSize = 8;
    dcb_.Parity = serial::NOPARITY;
    dcb_.StopBits = serial::ONESTOPBIT;
    if (!port_.SetCommState(dcb_))
        return CONFIGURING_SERIAL_PORT_FAILED;

    if (!port_.SetupComm(kQueueSize, kQueueSize))
        return SETTING_UP_QUEUE_FOR_SERIAL_PORT_FAILED;
    return ApplyTimeouts();
}

std::int32_t CRs232Ventrel::ApplyTimeouts()
{
    serial::COMMTIMEOUTS timeouts;
    if (!port_.GetCommTimeouts(&timeouts))
        return SET_TIMEOUT_FAILED;
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = Millis(rxTimeOut_);
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = Millis(txTimeOut_);
    return port_.SetCommTimeouts(timeouts) ? INTERFACE_OK : SET_TIMEOUT_FAILED;
}

std::int32_t CRs232Ventrel::SetComPort(const std::string& ComPort)
{
    std::lock_guard guard(lock_);
    const bool variant = ComPort.find(kServiceSuffix) != std::string::npos;
    SelectCrcTableVariant(variant);
    // Device paths are case-sensitive: the name is used exactly as given.
    const std::string name = variant ? ComPort.substr(0, ComPort.find(' ')) : ComPort;
    if (name == portName_)
        return INTERFACE_OK;
    portName_ = name;
    return OpenPort();
}

std::int32_t CRs232Ventrel::GetRxTimeOut(std::int32_t* TimeOut)
{
    std::lock_guard guard(lock_);
    *TimeOut = rxTimeOut_;
    return INTERFACE_OK;
}

std::int32_t CRs232Ventrel::SetRxTimeOut(std::int32_t TimeOut)
{
    std::lock_guard guard(lock_);
    rxTimeOut_ = TimeOut;
    return ApplyTimeouts();
}

std::int32_t CRs232Ventrel::GetTxTimeout(std::int32_t* TxTimeOut)
{
    std::lock_guard guard(lock_);
    *TxTimeOut = txTimeOut_;
    return INTERFACE_OK;
}

std::int32_t CRs232Ventrel::SetTxTimeOut(std::int32_t TxTimeOut)
{
    std::lock_guard guard(lock_);
    txTimeOut_ = TxTimeOut;
    return ApplyTimeouts();
}

std::int32_t CRs232Ventrel::SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray)
{
    if (!CSerialFrame::CanFrame(ByteArray, ArraySize))
        return WRITE_MESSAGE_FAILED;
    std::lock_guard guard(lock_);
    sequence_ = CSerialFrame::NextSequence(sequence_);
    std::array<std::uint8_t, CSerialFrame::kMaxFrameLength> frame{};
    const std::int32_t length = CSerialFrame::Build(crc_, ByteArray, ArraySize, sequence_, frame.data());

    lastFrameLength_ = 0;
    // A closed port stays closed: only an explicit request opens it.
    if (!port_.IsOpen())
        return NO_COMM_PORT_INITIALIZED;
    std::uint32_t written = 0;
    const bool ok = port_.WriteFile(frame.data(), static_cast<std::uint32_t>(length), &written);
    // What went out is what a two-wire line echoes back.
    lastFrameLength_ = static_cast<std::int32_t>(written);
    if (port_.IsLost())
        return LosePort();
    if (!ok || written != static_cast<std::uint32_t>(length))
        return WRITE_MESSAGE_FAILED;
    return INTERFACE_OK;
}

std::int32_t CRs232Ventrel::GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead, std::uint8_t* ByteArray,
                                         std::int32_t Capacity)
{
    if (!CSerialFrame::AnswerFits(BytesToRead, ByteArray, Capacity)) {
        *BtyeRead = 0;
        return RX_MESSAGE_WRONG_SIZE;
    }
    std::lock_guard guard(lock_);
    if (!port_.IsOpen()) {
        *BtyeRead = 0;
        return NO_COMM_PORT_INITIALIZED;
    }
    const std::int32_t frameLength = CSerialFrame::FrameLength(BytesToRead);
    std::array<std::uint8_t, CSerialFrame::kMaxFrameLength> frame{};
    bool readError = false;

    std::uint32_t got = 0;
    readError |= !port_.ReadFile(frame.data(), 2, &got);
    // A gone device is not waited for again: neither the echo nor the rest.
    if (port_.IsLost()) {
        *BtyeRead = static_cast<std::int32_t>(got);
        return LosePort();
    }
    if (got < 2) {
        // Nothing, or one byte: no answer to test.
        KeepRawBytes(frame.data(), static_cast<std::int32_t>(got), ByteArray, Capacity);
        *BtyeRead = static_cast<std::int32_t>(got);
        return RX_MESSAGE_WRONG_SIZE;
    }

    std::int32_t placed = 0;
    if (frame[1] == CSerialFrame::kAnswerAddress) {
        placed = 2;
    } else {
        // Our own frame coming back on a two-wire line. Without a frame of
        // ours on the wire the bytes are neither echo nor answer.
        if (lastFrameLength_ < 2) {
            KeepRawBytes(frame.data(), 2, ByteArray, Capacity);
            *BtyeRead = 2;
            return RX_MESSAGE_WRONG_SIZE;
        }
        std::array<std::uint8_t, CSerialFrame::kMaxFrameLength> echo{};
        std::uint32_t discarded = 0;
        readError |= !port_.ReadFile(echo.data(), static_cast<std::uint32_t>(lastFrameLength_ - 2), &discarded);
        if (port_.IsLost()) {
            *BtyeRead = 0;
            return LosePort();
        }
    }

    got = 0;
    readError |= !port_.ReadFile(frame.data() + placed, static_cast<std::uint32_t>(frameLength - placed), &got);
    if (port_.IsLost()) {
        *BtyeRead = static_cast<std::int32_t>(got);
        return LosePort();
    }
    const std::int32_t received = placed + static_cast<std::int32_t>(got);
    if (received != frameLength && CSerialFrame::TakeStatusAnswer(crc_, frame.data(), received, sequence_, ByteArray)) {
        // Shorter than asked for, but whole: the caller reads the status.
        *BtyeRead = CSerialFrame::kMinMessageLength;
        return INTERFACE_OK;
    }
    if (received != frameLength) {
        KeepRawBytes(frame.data(), received, ByteArray, Capacity);
        *BtyeRead = static_cast<std::int32_t>(got);
        return RX_MESSAGE_WRONG_SIZE;
    }

    std::array<std::uint8_t, CSerialFrame::kMaxMessageLength> message{};
    const std::int32_t code = CSerialFrame::CheckAnswer(crc_, frame.data(), frameLength, sequence_, message.data());
    if (code == MESSAGE_CRC_FAILED) {
        KeepRawBytes(frame.data(), frameLength, ByteArray, Capacity);
        *BtyeRead = frameLength;
        return code;
    }
    std::memcpy(ByteArray, message.data(), static_cast<std::size_t>(BytesToRead));
    *BtyeRead = BytesToRead;
    if (code != INTERFACE_OK)
        return code;
    return readError ? READ_MESSAGE_FAILED : INTERFACE_OK;
}
