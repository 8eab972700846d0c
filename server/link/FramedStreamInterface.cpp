/*
 * Sends a message as one frame over a port and reads back the frame that answers it, with the same
 * code for a serial port and a USB device. SendByteArray steps the sequence number and notes how
 * many bytes went out; GetByteArray uses both, to skip the echo of a two-wire line and to check
 * the answer. So a receive belongs to the latest send, and a second send in between would make it
 * test against the wrong number. The lock guards this shared state together with the rate, the
 * timeouts and the port settings.
 */
#include "server/link/FramedStreamInterface.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/usb/AdapterLibrary.h"
#include "server/link/SerialFrame.h"

namespace serial = qvx::serial;

namespace {

constexpr std::uint32_t kQueueSize = 500;

// A negative timeout becomes 0, because casting -1 straight to unsigned would give 4294967295.
std::uint32_t Millis(std::int32_t value)
{
    return static_cast<std::uint32_t>(std::max(value, 0));
}

// Leaves the received frame bytes in the caller's buffer as far as it has
// room, so that a failed answer can still be logged.
void KeepRawBytes(const std::uint8_t* frame, std::int32_t count, std::uint8_t* out, std::int32_t capacity)
{
    // The outer max runs before the cast to size_t, where a negative count would turn into a huge
    // length. With 7 bytes received and room for 5, 5 are copied.
    std::memcpy(out, frame, static_cast<std::size_t>(std::max(0, std::min(count, capacity))));
}

}  // namespace

template <class Port>
std::int32_t CFramedStreamInterface<Port>::GetSupportedBaudRates(std::int32_t* NumberOfBaudRates,
                                                                 std::int32_t* BaudRates)
{
    std::lock_guard guard(lock_);
    return CopyRates(supportedRates_, NumberOfBaudRates, BaudRates);
}

template <class Port>
std::int32_t CFramedStreamInterface<Port>::GetComPort(std::string* ComPort)
{
    std::lock_guard guard(lock_);
    *ComPort = portName_;
    return INTERFACE_OK;
}

// A port that is not open gives the same PURGE_QUEUE_FAILED as a purge the port refuses.
template <class Port>
std::int32_t CFramedStreamInterface<Port>::Purge(std::uint32_t flags)
{
    std::lock_guard guard(lock_);
    Port* port = OpenPortOrNull();
    if (!port || !port->PurgeComm(flags))
        return PURGE_QUEUE_FAILED;
    return INTERFACE_OK;
}

template <class Port>
std::int32_t CFramedStreamInterface<Port>::PurgeTxQueue()
{
    // No lock here, since Purge takes it.
    return Purge(serial::PURGE_TXCLEAR);
}

template <class Port>
std::int32_t CFramedStreamInterface<Port>::PurgeRxQueue()
{
    return Purge(serial::PURGE_RXCLEAR);
}

template <class Port>
std::int32_t CFramedStreamInterface<Port>::GetBaudRate(std::int32_t* BaudRate)
{
    std::lock_guard guard(lock_);
    *BaudRate = baudRate_;
    return INTERFACE_OK;
}

template <class Port>
std::int32_t CFramedStreamInterface<Port>::SetBaudRate(std::int32_t BaudRate)
{
    std::lock_guard guard(lock_);
    if (BaudRate == baudRate_)
        return INTERFACE_OK;
    baudRate_ = BaudRate;
    Port* port = OpenPortOrNull();
    if (!port)
        return TakeRateWhileClosed();
    // The current settings are read first, so that only the rate changes and the rest goes back as
    // it was.
    if (!port->GetCommState(&dcb_))
        return CONFIGURING_SERIAL_PORT_FAILED;
    dcb_.BaudRate = static_cast<std::uint32_t>(baudRate_);
    return port->SetCommState(dcb_) ? INTERFACE_OK : CONFIGURING_SERIAL_PORT_FAILED;
}

// Runs in three steps, line settings, queue sizes, timeouts, and stops at the first that fails
// with that step's code. It takes no lock itself, though it uses the shared port settings and
// rate.
template <class Port>
std::int32_t CFramedStreamInterface<Port>::ConfigurePort()
{
    Port* port = OpenPortOrNull();
    if (!port || !port->GetCommState(&dcb_))
        return CONFIGURING_SERIAL_PORT_FAILED;
    dcb_.BaudRate = static_cast<std::uint32_t>(baudRate_);
    dcb_.fBinary = true;
    dcb_.fParity = false;
    dcb_.fOutxCtsFlow = false;
    dcb_.fOutxDsrFlow = false;
    dcb_.fDtrControl = serial::DTR_CONTROL_ENABLE;
    dcb_.fDsrSensitivity = false;
    dcb_.fTXContinueOnXoff = true;
    // Frames are binary, so software flow control must stay off both ways: a data byte equal to
    // XON or XOFF would be taken as a control character.
    dcb_.fOutX = false;
    dcb_.fInX = false;
    dcb_.fErrorChar = false;
    // Zero bytes are ordinary data here; dropping them would shorten the frame.
    dcb_.fNull = false;
    dcb_.fRtsControl = serial::RTS_CONTROL_ENABLE;
    dcb_.fAbortOnError = false;
    dcb_.ByteSize = 8;
    dcb_.Parity = serial::NOPARITY;
    dcb_.StopBits = serial::ONESTOPBIT;
    if (!port->SetCommState(dcb_))
        return CONFIGURING_SERIAL_PORT_FAILED;
    if (!port->SetupComm(kQueueSize, kQueueSize))
        return SETTING_UP_QUEUE_FOR_SERIAL_PORT_FAILED;
    return ApplyTimeouts();
}

// Expects the caller to hold the lock where one is needed. Without an open port it returns
// SET_TIMEOUT_FAILED, but the stored values remain and ConfigurePort applies them later.
template <class Port>
std::int32_t CFramedStreamInterface<Port>::ApplyTimeouts()
{
    Port* port = OpenPortOrNull();
    serial::COMMTIMEOUTS timeouts;
    if (!port || !port->GetCommTimeouts(&timeouts))
        return SET_TIMEOUT_FAILED;
    timeouts.ReadIntervalTimeout = 0;
    // With multipliers of 0 the time limit does not grow with the byte count. GetByteArray makes
    // up to three reads, each with its own limit, so a receive timeout of 200 can add up to 600.
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = Millis(rxTimeOut_);
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = Millis(txTimeOut_);
    return port->SetCommTimeouts(timeouts) ? INTERFACE_OK : SET_TIMEOUT_FAILED;
}

template <class Port>
std::int32_t CFramedStreamInterface<Port>::GetRxTimeOut(std::int32_t* TimeOut)
{
    std::lock_guard guard(lock_);
    *TimeOut = rxTimeOut_;
    return INTERFACE_OK;
}

template <class Port>
std::int32_t CFramedStreamInterface<Port>::SetRxTimeOut(std::int32_t TimeOut)
{
    std::lock_guard guard(lock_);
    rxTimeOut_ = TimeOut;
    return ApplyTimeouts();
}

template <class Port>
std::int32_t CFramedStreamInterface<Port>::GetTxTimeout(std::int32_t* TxTimeOut)
{
    std::lock_guard guard(lock_);
    *TxTimeOut = txTimeOut_;
    return INTERFACE_OK;
}

template <class Port>
std::int32_t CFramedStreamInterface<Port>::SetTxTimeOut(std::int32_t TxTimeOut)
{
    std::lock_guard guard(lock_);
    txTimeOut_ = TxTimeOut;
    return ApplyTimeouts();
}

template <class Port>
std::int32_t CFramedStreamInterface<Port>::SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray)
{
    // A message that cannot be framed is refused before the sequence number moves.
    if (!CSerialFrame::CanFrame(ByteArray, ArraySize))
        return WRITE_MESSAGE_FAILED;
    std::lock_guard guard(lock_);
    sequence_ = CSerialFrame::NextSequence(sequence_);
    std::array<std::uint8_t, CSerialFrame::kMaxFrameLength> frame{};
    const std::int32_t length = CSerialFrame::Build(crc_, ByteArray, ArraySize, sequence_, frame.data());

    // Cleared before the port is tested, so a send that fails on a closed port leaves no old echo
    // length behind.
    lastFrameLength_ = 0;
    // A closed port stays closed: only an explicit request opens it.
    Port* port = OpenPortOrNull();
    if (!port)
        return NO_COMM_PORT_INITIALIZED;
    std::uint32_t written = 0;
    const bool ok = port->WriteFile(frame.data(), static_cast<std::uint32_t>(length), &written);
    // What went out is what a two-wire line echoes back.
    lastFrameLength_ = static_cast<std::int32_t>(written);
    // Tested before the write result, so that a lost device is handled by LosePort and not
    // reported as a plain write failure.
    if (port->IsLost())
        return LosePort();
    if (!ok || written != static_cast<std::uint32_t>(length))
        return WRITE_MESSAGE_FAILED;
    return INTERFACE_OK;
}

template <class Port>
std::int32_t CFramedStreamInterface<Port>::GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead,
                                                        std::uint8_t* ByteArray, std::int32_t Capacity)
{
    // Refused before the port is touched, so such a call takes no bytes off the line.
    if (!CSerialFrame::AnswerFits(BytesToRead, ByteArray, Capacity)) {
        *BtyeRead = 0;
        return RX_MESSAGE_WRONG_SIZE;
    }
    std::lock_guard guard(lock_);
    Port* port = OpenPortOrNull();
    if (!port) {
        *BtyeRead = 0;
        return NO_COMM_PORT_INITIALIZED;
    }
    const std::int32_t frameLength = CSerialFrame::FrameLength(BytesToRead);
    // The frame is received here; only the answer message reaches the
    // caller's buffer.
    std::array<std::uint8_t, CSerialFrame::kMaxFrameLength> frame{};
    // Collects failures of all the reads and is looked at only at the end, once the frame has
    // passed its checks.
    bool readError = false;

    // Two bytes are enough to decide, because the second one tells an answer from an echo.
    std::uint32_t got = 0;
    readError |= !port->ReadFile(frame.data(), 2, &got);
    // A gone device is not waited for again: neither the echo nor the rest.
    if (port->IsLost()) {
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
        // Two bytes of the echo are already read: after a 12-byte frame, 10 more are discarded.
        // The answer then starts at the front of the frame buffer, over those first two.
        readError |= !port->ReadFile(echo.data(), static_cast<std::uint32_t>(lastFrameLength_ - 2), &discarded);
        if (port->IsLost()) {
            *BtyeRead = 0;
            return LosePort();
        }
    }

    got = 0;
    // Asks only for what is missing: of a 14-byte frame, 12 bytes if the first two were the
    // answer's, all 14 after an echo.
    readError |= !port->ReadFile(frame.data() + placed, static_cast<std::uint32_t>(frameLength - placed), &got);
    if (port->IsLost()) {
        *BtyeRead = static_cast<std::int32_t>(got);
        return LosePort();
    }
    const std::int32_t received = placed + static_cast<std::int32_t>(got);
    // Must come before the size test below, which would reject a short status answer. Since the
    // read asked for the full length, such an answer is seen only after that read has ended short.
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

    // Unpacked into a buffer of its own, because after a CRC failure the caller gets the raw frame
    // instead.
    std::array<std::uint8_t, CSerialFrame::kMaxMessageLength> message{};
    const std::int32_t code = CSerialFrame::CheckAnswer(crc_, frame.data(), frameLength, sequence_, message.data());
    if (code == MESSAGE_CRC_FAILED) {
        KeepRawBytes(frame.data(), frameLength, ByteArray, Capacity);
        *BtyeRead = frameLength;
        return code;
    }
    // Codes other than a CRC failure still hand over the message, so the caller can look at it
    // along with the code.
    std::memcpy(ByteArray, message.data(), static_cast<std::size_t>(BytesToRead));
    *BtyeRead = BytesToRead;
    if (code != INTERFACE_OK)
        return code;
    // A complete, valid answer is still reported as failed if one of the reads signalled an error;
    // its bytes are already in the caller's buffer.
    return readError ? READ_MESSAGE_FAILED : INTERFACE_OK;
}

// The two port kinds.
template class CFramedStreamInterface<qvx::serial::SerialPort>;
// The template bodies are in this source file, so a further port type needs its own line here or
// its users will not link.
template class CFramedStreamInterface<qvx::usb::Device>;
