#include "server/link/USBSerialInterface.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "server/link/SerialFrame.h"

namespace serial = qvx::serial;
namespace usb = qvx::usb;

namespace {

constexpr std::int32_t kDefaultBaudRate = 9600;
constexpr std::int32_t kDefaultTxTimeOut = 1000;
constexpr std::int32_t kDefaultRxTimeOut = 300;
constexpr std::int32_t kDefaultDriveAddress = 0x3F;
constexpr std::uint32_t kQueueSize = 500;
constexpr char kDefaultPortName[] = "com1";

std::uint32_t Millis(std::int32_t value)
{
    return static_cast<std::uint32_t>(std::max(value, 0));
}

// At most the room of a description buffer, less its terminating NUL.
std::string Bounded(std::string text)
{
    if (text.size() >= CUSBSerialInterface::kDescriptionRoom)
        text.resize(CUSBSerialInterface::kDescriptionRoom - 1);
    return text;
}

void KeepRawBytes(const std::uint8_t* frame, std::int32_t count, std::uint8_t* out, std::int32_t capacity)
{
    std::memcpy(out, frame, static_cast<std::size_t>(std::max(0, std::min(count, capacity))));
}

}  // namespace

CUSBSerialInterface::CUSBSerialInterface()
{
    baudRate_ = kDefaultBaudRate;
    supportedRates_ = {9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
    txTimeOut_ = kDefaultTxTimeOut;
    rxTimeOut_ = kDefaultRxTimeOut;
    driveAddress_ = kDefaultDriveAddress;
    // Lower case, so that the first SetComPort (upper-cased) always opens.
    portName_ = kDefaultPortName;
}

CUSBSerialInterface::~CUSBSerialInterface() = default;

std::uint32_t CUSBSerialInterface::LeadingNumber(const std::string& text)
{
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'), 0xFFFFFFFFull);
    }
    return static_cast<std::uint32_t>(value);
}

std::int32_t CUSBSerialInterface::WriteMessage(std::int32_t, const std::uint8_t*)
{
    return FUNCTION_NOT_AVAILABLE;
}

std::int32_t CUSBSerialInterface::ReadMessage(std::int32_t, std::int32_t* MessageSize, std::uint8_t*)
{
    *MessageSize = 0;
    return FUNCTION_NOT_AVAILABLE;
}

std::int32_t CUSBSerialInterface::CloseComPort()
{
    std::lock_guard guard(lock_);
    if (IsOpen()) {
        device_->Close();
        device_.reset();
        library_.reset();
    }
    SelectCrcTableVariant(false);
    return INTERFACE_OK;
}

std::int32_t CUSBSerialInterface::LoseDevice()
{
    device_->Close();
    device_.reset();
    library_.reset();
    return kPortLost;
}

std::int32_t CUSBSerialInterface::GetSupportedBaudRates(std::int32_t* NumberOfBaudRates, std::int32_t* BaudRates)
{
    std::lock_guard guard(lock_);
    return CopyRates(supportedRates_, NumberOfBaudRates, BaudRates);
}

std::int32_t CUSBSerialInterface::GetComPort(std::string* ComPort)
{
    std::lock_guard guard(lock_);
    *ComPort = portName_;
    return INTERFACE_OK;
}

std::int32_t CUSBSerialInterface::Purge(std::uint32_t flags)
{
    std::lock_guard guard(lock_);
    if (!IsOpen() || !device_->PurgeComm(flags))
        return PURGE_QUEUE_FAILED;
    return INTERFACE_OK;
}

std::int32_t CUSBSerialInterface::PurgeTxQueue()
{
    return Purge(serial::PURGE_TXCLEAR);
}

std::int32_t CUSBSerialInterface::PurgeRxQueue()
{
    return Purge(serial::PURGE_RXCLEAR);
}

std::int32_t CUSBSerialInterface::GetBaudRate(std::int32_t* BaudRate)
{
    std::lock_guard guard(lock_);
    *BaudRate = baudRate_;
    return INTERFACE_OK;
}

std::int32_t CUSBSerialInterface::SetBaudRate(std::int32_t BaudRate)
{
    std::lock_guard guard(lock_);
    if (BaudRate == baudRate_)
        return INTERFACE_OK;
    baudRate_ = BaudRate;
    // A closed adapter takes the rate when it is next opened.
    if (!IsOpen())
        return INTERFACE_OK;
    if (!device_->GetCommState(&dcb_))
        return CONFIGURING_SERIAL_PORT_FAILED;
    dcb_.BaudRate = static_cast<std::uint32_t>(baudRate_);
    return device_->SetCommState(dcb_) ? INTERFACE_OK : CONFIGURING_SERIAL_PORT_FAILED;
}

void CUSBSerialInterface::CloseForReopen()
{
    if (!IsOpen())
        return;
    device_->PurgeComm(serial::PURGE_TXCLEAR | serial::PURGE_RXCLEAR);
    device_->Close();
    device_.reset();
    library_.reset();
}

std::int32_t CUSBSerialInterface::InitializeComPort()
{
    std::lock_guard guard(lock_);
    return OpenBySettings();
}

std::int32_t CUSBSerialInterface::OpenBySettings()
{
    std::shared_ptr<usb::Library> library = IsOpen() ? library_ : usb::Adapters();
    if (!IsOpen()) {
        std::uint32_t count = 0;
        if (library->CreateDeviceInfoList(&count) != usb::kOk || count == 0)
            return UNABLE_TO_OPEN_COMM_PORT;
        // The first adapter's description, whether or not the call answers.
        usb::DeviceDetails first;
        library->GetDeviceInfoDetail(0, &first);
        openDescription_ = Bounded(first.description);
    }
    CloseForReopen();

    const std::uint32_t location = LeadingNumber(portName_);
    usb::Status status = usb::kOk;
    if (location != 0) {
        openDescription_ = Bounded(std::to_string(location));
        device_ = library->Open(usb::OpenBy::Location, "", location, &status);
    } else {
        device_ = library->Open(usb::OpenBy::Description, openDescription_, 0, &status);
    }
    if (!device_)
        return UNABLE_TO_OPEN_COMM_PORT;
    library_ = std::move(library);
    device_->SetLatencyTimer(kLatencyTimer);
    return Configure();
}

std::int32_t CUSBSerialInterface::InitializeComPortByID(std::uint32_t id)
{
    std::lock_guard guard(lock_);
    return OpenById(id);
}

std::int32_t CUSBSerialInterface::OpenById(std::uint32_t id)
{
    std::shared_ptr<usb::Library> library = IsOpen() ? library_ : usb::Adapters();
    CloseForReopen();
    usb::Status status = usb::kOk;
    // A library that cannot be loaded opens nothing, as for any adapter
    // that cannot be found.
    device_ = library->Open(usb::OpenBy::Location, "", id, &status);
    if (!device_)
        return UNABLE_TO_OPEN_COMM_PORT;
    library_ = std::move(library);
    // The latency timer keeps the adapter's own value here.
    return Configure();
}

std::int32_t CUSBSerialInterface::Configure()
{
    if (!device_->GetCommState(&dcb_))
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
    if (!device_->SetCommState(dcb_))
        return CONFIGURING_SERIAL_PORT_FAILED;
    if (!device_->SetupComm(kQueueSize, kQueueSize))
        return SETTING_UP_QUEUE_FOR_SERIAL_PORT_FAILED;
    return ApplyTimeouts();
}

std::int32_t CUSBSerialInterface::ApplyTimeouts()
{
    serial::COMMTIMEOUTS timeouts;
    if (!IsOpen() || !device_->GetCommTimeouts(&timeouts))
        return SET_TIMEOUT_FAILED;
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = Millis(rxTimeOut_);
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = Millis(txTimeOut_);
    return device_->SetCommTimeouts(timeouts) ? INTERFACE_OK : SET_TIMEOUT_FAILED;
}

std::int32_t CUSBSerialInterface::SetComPort(const std::string& ComPort)
{
    std::lock_guard guard(lock_);
    SelectCrcTableVariant(false);
    std::string name = ComPort;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (name == portName_)
        return INTERFACE_OK;
    portName_ = name;
    if (name == "0")
        return OpenBySettings();
    return OpenById(LeadingNumber(name));
}

std::int32_t CUSBSerialInterface::GetRxTimeOut(std::int32_t* TimeOut)
{
    std::lock_guard guard(lock_);
    *TimeOut = rxTimeOut_;
    return INTERFACE_OK;
}

std::int32_t CUSBSerialInterface::SetRxTimeOut(std::int32_t TimeOut)
{
    std::lock_guard guard(lock_);
    rxTimeOut_ = TimeOut;
    return ApplyTimeouts();
}

std::int32_t CUSBSerialInterface::GetTxTimeout(std::int32_t* TxTimeOut)
{
    std::lock_guard guard(lock_);
    *TxTimeOut = txTimeOut_;
    return INTERFACE_OK;
}

std::int32_t CUSBSerialInterface::SetTxTimeOut(std::int32_t TxTimeOut)
{
    std::lock_guard guard(lock_);
    txTimeOut_ = TxTimeOut;
    return ApplyTimeouts();
}

std::int32_t CUSBSerialInterface::GetNetworkDevices(std::int32_t MaxNumDevices, std::int32_t* NumDevices,
                                                    std::uint32_t* deviceList)
{
    std::lock_guard guard(lock_);
    *NumDevices = 0;
    if (MaxNumDevices > 0 && deviceList == nullptr)
        return UNINITIALIZED_POINTER;
    const std::shared_ptr<usb::Library> library = usb::Adapters();
    std::uint32_t count = 0;
    if (library->CreateDeviceInfoList(&count) != usb::kOk || count == 0)
        return UNABLE_TO_OPEN_COMM_PORT;
    for (std::uint32_t index = 0; index < count && *NumDevices < MaxNumDevices; ++index) {
        // Read into a record of this call only.
        usb::DeviceDetails details;
        if (library->GetDeviceInfoDetail(index, &details) != usb::kOk)
            continue;
        if (Bounded(details.description) != kDriveDescription)
            continue;
        deviceList[*NumDevices] = details.locationId;
        ++*NumDevices;
    }
    return INTERFACE_OK;
}

std::int32_t CUSBSerialInterface::SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray)
{
    if (!CSerialFrame::CanFrame(ByteArray, ArraySize))
        return WRITE_MESSAGE_FAILED;
    std::lock_guard guard(lock_);
    sequence_ = CSerialFrame::NextSequence(sequence_);
    std::array<std::uint8_t, CSerialFrame::kMaxFrameLength> frame{};
    const std::int32_t length = CSerialFrame::Build(crc_, ByteArray, ArraySize, sequence_, frame.data());

    lastFrameLength_ = 0;
    // A closed adapter stays closed: only an explicit request opens it.
    if (!IsOpen())
        return NO_COMM_PORT_INITIALIZED;
    std::uint32_t written = 0;
    const bool ok = device_->WriteFile(frame.data(), static_cast<std::uint32_t>(length), &written);
    lastFrameLength_ = static_cast<std::int32_t>(written);
    if (device_->IsLost())
        return LoseDevice();
    if (!ok || written != static_cast<std::uint32_t>(length))
        return WRITE_MESSAGE_FAILED;
    return INTERFACE_OK;
}

std::int32_t CUSBSerialInterface::GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead,
                                               std::uint8_t* ByteArray, std::int32_t Capacity)
{
    if (!CSerialFrame::AnswerFits(BytesToRead, ByteArray, Capacity)) {
        *BtyeRead = 0;
        return RX_MESSAGE_WRONG_SIZE;
    }
    std::lock_guard guard(lock_);
    if (!IsOpen()) {
        *BtyeRead = 0;
        return NO_COMM_PORT_INITIALIZED;
    }
    const std::int32_t frameLength = CSerialFrame::FrameLength(BytesToRead);
    // The frame is received here; only the answer message reaches the
    // caller's buffer.
    std::array<std::uint8_t, CSerialFrame::kMaxFrameLength> frame{};
    bool readError = false;

    std::uint32_t got = 0;
    readError |= !device_->ReadFile(frame.data(), 2, &got);
    if (device_->IsLost()) {
        *BtyeRead = static_cast<std::int32_t>(got);
        return LoseDevice();
    }
    if (got < 2) {
        KeepRawBytes(frame.data(), static_cast<std::int32_t>(got), ByteArray, Capacity);
        *BtyeRead = static_cast<std::int32_t>(got);
        return RX_MESSAGE_WRONG_SIZE;
    }

    std::int32_t placed = 0;
    if (frame[1] == CSerialFrame::kAnswerAddress) {
        placed = 2;
    } else {
        // Our own frame coming back; without one on the wire the bytes are
        // neither echo nor answer.
        if (lastFrameLength_ < 2) {
            KeepRawBytes(frame.data(), 2, ByteArray, Capacity);
            *BtyeRead = 2;
            return RX_MESSAGE_WRONG_SIZE;
        }
        std::array<std::uint8_t, CSerialFrame::kMaxFrameLength> echo{};
        std::uint32_t discarded = 0;
        readError |= !device_->ReadFile(echo.data(), static_cast<std::uint32_t>(lastFrameLength_ - 2), &discarded);
        if (device_->IsLost()) {
            *BtyeRead = 0;
            return LoseDevice();
        }
    }

    got = 0;
    readError |= !device_->ReadFile(frame.data() + placed, static_cast<std::uint32_t>(frameLength - placed), &got);
    if (device_->IsLost()) {
        *BtyeRead = static_cast<std::int32_t>(got);
        return LoseDevice();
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
