#pragma once
// The USB serial adapter library, by role: listing the attached adapters
// with their details, opening one by description or by location id, and
// the calls on an open adapter that mirror the Windows communications API
// (device control block, time-outs, queue sizes, purge, read, write) plus
// the adapter's latency timer.
//
// The process has one library at a time (Adapters()). By default it is the
// system's adapter library, loaded on first use; when it cannot be loaded
// every call answers kFunctionNotAvailable and opens nothing. Tests install
// a virtual library instead (VirtualAdapterLibrary.h).
//
// Location ids identify an attached adapter while it stays plugged in; they
// are never 0.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/serial/SerialPort.h"

namespace qvx::usb {

using Status = std::uint32_t;
inline constexpr Status kOk = 0;
inline constexpr Status kInvalidHandle = 1;
inline constexpr Status kDeviceNotFound = 2;
inline constexpr Status kDeviceNotOpened = 3;
inline constexpr Status kIoError = 4;
// The library itself could not be loaded, or lacks the call.
inline constexpr Status kFunctionNotAvailable = 100;

// Longest description and serial-number text an adapter reports.
inline constexpr std::size_t kMaxDetailText = 63;

struct DeviceDetails {
    std::uint32_t flags = 0;
    std::uint32_t type = 0;
    std::uint32_t id = 0;  // vendor and product id
    std::uint32_t locationId = 0;
    std::string serialNumber;
    std::string description;
};

enum class OpenBy { Description, Location };

// One open adapter. Reads follow the time-outs as a serial port's do: a
// read waits up to the read constant (plus the multiplier per byte) for all
// its bytes, then returns what arrived.
class Device {
public:
    virtual ~Device() = default;

    // True when the adapter closed cleanly; the object is closed either way.
    virtual bool Close() = 0;
    virtual bool ReadFile(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* bytesRead) = 0;
    virtual bool WriteFile(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t* bytesWritten) = 0;
    virtual bool GetCommState(serial::DCB* dcb) = 0;
    virtual bool SetCommState(const serial::DCB& dcb) = 0;
    virtual bool GetCommTimeouts(serial::COMMTIMEOUTS* timeouts) = 0;
    virtual bool SetCommTimeouts(const serial::COMMTIMEOUTS& timeouts) = 0;
    virtual bool SetupComm(std::uint32_t inQueue, std::uint32_t outQueue) = 0;
    virtual bool PurgeComm(std::uint32_t flags) = 0;
    virtual Status SetLatencyTimer(std::uint8_t milliseconds) = 0;
    // True once the adapter has gone (unplugged); every call then fails.
    virtual bool IsLost() const = 0;
};

class Library {
public:
    virtual ~Library() = default;

    // Builds the list of attached adapters and gives their number.
    virtual Status CreateDeviceInfoList(std::uint32_t* count) = 0;
    // Details of the listed adapter at `index` (of the last list built).
    virtual Status GetDeviceInfoDetail(std::uint32_t index, DeviceDetails* details) = 0;
    // Opens the first adapter whose description is exactly `description`,
    // or the one at `location`. Null with the reason in `status` when none
    // opens.
    virtual std::unique_ptr<Device> Open(OpenBy by, const std::string& description, std::uint32_t location,
                                         Status* status) = 0;
};

// The process's library: the one installed last, else the system's.
std::shared_ptr<Library> Adapters();
// Installs `library` for the whole process (null: the system's again).
// Transports that hold an open adapter keep it.
void InstallAdapters(std::shared_ptr<Library> library);

}  // namespace qvx::usb
