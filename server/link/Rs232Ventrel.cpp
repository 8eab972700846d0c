#include "server/link/Rs232Ventrel.h"

#include <algorithm>
#include <cstring>

#include "server/link/SerialFrame.h"

namespace serial = qvx::serial;

namespace {

constexpr std::int32_t kDefaultBaudRate = 115200;
constexpr std::int32_t kDefaultTxTimeOut = 1000;
constexpr std::int32_t kDefaultRxTimeOut = 300;
constexpr std::int32_t kDefaultDriveAddress = 0x3F;
constexpr char kServiceSuffix[] = " /K";
// A raw read ends when the line has been quiet this long after a byte.
constexpr std::uint32_t kRawByteGap = 20;

std::uint32_t Millis(std::int32_t value)
{
    return static_cast<std::uint32_t>(std::max(value, 0));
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

qvx::serial::SerialPort* CRs232Ventrel::OpenPortOrNull()
{
    return port_.IsOpen() ? &port_ : nullptr;
}

std::int32_t CRs232Ventrel::TakeRateWhileClosed()
{
    // With no port named yet there is nothing to open; the rate is used
    // when one is.
    return portName_.empty() ? INTERFACE_OK : OpenPort();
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
    return ConfigurePort();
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
