/*
 * Finds, opens and closes the USB serial adapter and offers the open device to the base class
 * through OpenPortOrNull. An adapter is opened either by the settings, which use the kept port
 * text, or by a location id; both ways close the old device first and end in ConfigurePort. The
 * device and the library that made it are held and dropped together, device first. The public
 * methods that open, close or list take lock_; the private helpers take none and rely on their
 * callers for it.
 */
#include "server/link/USBSerialInterface.h"

#include <algorithm>
#include <cctype>

namespace serial = qvx::serial;
namespace usb = qvx::usb;

namespace {

constexpr std::int32_t kDefaultBaudRate = 9600;
constexpr std::int32_t kDefaultTxTimeOut = 1000;
constexpr std::int32_t kDefaultRxTimeOut = 300;
constexpr std::int32_t kDefaultDriveAddress = 0x3F;
constexpr char kDefaultPortName[] = "com1";

// At most the room of a description buffer, less its terminating NUL.
std::string Bounded(std::string text)
{
    // Text of 100 characters or more is cut to 99, which leaves one place for the NUL.
    if (text.size() >= CUSBSerialInterface::kDescriptionRoom)
        text.resize(CUSBSerialInterface::kDescriptionRoom - 1);
    return text;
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

// Members are destroyed in reverse order of declaration, so device_ goes before library_, the
// library it came from.
CUSBSerialInterface::~CUSBSerialInterface() = default;

std::uint32_t CUSBSerialInterface::LeadingNumber(const std::string& text)
{
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        // Capping at each step keeps the 64-bit value from overflowing however long the digits
        // run. "4294967296" gives 4294967295, "12AB" gives 12 and "COM1" gives 0.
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

// Expects an open adapter, as device_ is used without a check. Afterwards OpenPortOrNull returns
// null until a new open succeeds.
std::int32_t CUSBSerialInterface::LosePort()
{
    device_->Close();
    device_.reset();
    library_.reset();
    return kPortLost;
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
    // The local pointer keeps the library alive while CloseForReopen drops library_. An open
    // adapter reuses its library and skips the search below; a closed one fails early when no
    // adapter is attached.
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

    // A number other than 0 selects the adapter by location; 0, or text without leading digits
    // such as the initial "com1", selects it by description.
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
    // Set only once a device exists, so device_ and library_ are either both set or both empty.
    library_ = std::move(library);
    device_->SetLatencyTimer(kLatencyTimer);
    return ConfigurePort();
}

std::int32_t CUSBSerialInterface::InitializeComPortByID(std::uint32_t id)
{
    std::lock_guard guard(lock_);
    return OpenById(id);
}

std::int32_t CUSBSerialInterface::OpenById(std::uint32_t id)
{
    std::shared_ptr<usb::Library> library = IsOpen() ? library_ : usb::Adapters();
    // The old adapter is closed before the new open is tried, so a failure leaves none open.
    CloseForReopen();
    usb::Status status = usb::kOk;
    // A library that cannot be loaded opens nothing, as for any adapter
    // that cannot be found.
    device_ = library->Open(usb::OpenBy::Location, "", id, &status);
    if (!device_)
        return UNABLE_TO_OPEN_COMM_PORT;
    library_ = std::move(library);
    // The latency timer keeps the adapter's own value here.
    return ConfigurePort();
}

std::int32_t CUSBSerialInterface::SetComPort(const std::string& ComPort)
{
    std::lock_guard guard(lock_);
    SelectCrcTableVariant(false);
    std::string name = ComPort;
    // toupper is defined only for unsigned char values and EOF, hence the parameter type of the
    // lambda.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Equal text leaves the adapter alone; InitializeComPort opens again without this test.
    if (name == portName_)
        return INTERFACE_OK;
    portName_ = name;
    if (name == "0")
        return OpenBySettings();
    return OpenById(LeadingNumber(name));
}

std::int32_t CUSBSerialInterface::GetNetworkDevices(std::int32_t MaxNumDevices, std::int32_t* NumDevices,
                                                    std::uint32_t* deviceList)
{
    std::lock_guard guard(lock_);
    *NumDevices = 0;
    // A null list is accepted when MaxNumDevices is 0 or less, because the loop then stores
    // nothing.
    if (MaxNumDevices > 0 && deviceList == nullptr)
        return UNINITIALIZED_POINTER;
    const std::shared_ptr<usb::Library> library = usb::Adapters();
    std::uint32_t count = 0;
    if (library->CreateDeviceInfoList(&count) != usb::kOk || count == 0)
        return UNABLE_TO_OPEN_COMM_PORT;
    for (std::uint32_t index = 0; index < count && *NumDevices < MaxNumDevices; ++index) {
        // Read into a record of this call only.
        usb::DeviceDetails details;
        // An adapter that cannot be read is passed over. If the first and third of three adapters
        // match, their ids fill entries 0 and 1.
        if (library->GetDeviceInfoDetail(index, &details) != usb::kOk)
            continue;
        if (Bounded(details.description) != kDriveDescription)
            continue;
        deviceList[*NumDevices] = details.locationId;
        ++*NumDevices;
    }
    return INTERFACE_OK;
}

// The device stays owned by device_; the pointer is valid just until the adapter is closed or
// reopened.
qvx::usb::Device* CUSBSerialInterface::OpenPortOrNull()
{
    return device_.get();
}

std::int32_t CUSBSerialInterface::TakeRateWhileClosed()
{
    // A closed adapter takes the rate when it is next opened.
    return INTERFACE_OK;
}
