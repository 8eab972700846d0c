#pragma once
// The system's USB serial adapter library, opened with dlopen on first use
// (with the USB library it builds on, for the bus and port path that make
// an adapter's location id). A library that cannot be loaded, or that lacks
// a call, makes every call answer kFunctionNotAvailable.
//
// Location id: the bus number in the top byte and the port path below it,
// four bits per hub level from the root (up to six levels); a path that
// does not fit is folded into 24 bits. The bus number is never 0, so
// neither is the id, and it stays the same while the adapter stays put.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/usb/AdapterLibrary.h"

namespace qvx::usb {

class SystemAdapterLibrary : public Library {
public:
    static constexpr const char* kDefaultFile = "libftdi1.so.2";
    static constexpr const char* kUsbFile = "libusb-1.0.so.0";

    explicit SystemAdapterLibrary(std::string file = kDefaultFile, std::string usbFile = kUsbFile);
    ~SystemAdapterLibrary() override;

    Status CreateDeviceInfoList(std::uint32_t* count) override;
    Status GetDeviceInfoDetail(std::uint32_t index, DeviceDetails* details) override;
    std::unique_ptr<Device> Open(OpenBy by, const std::string& description, std::uint32_t location,
                                 Status* status) override;

    // Whether the library could be loaded (loads it when not tried yet).
    bool IsLoaded();

    struct Calls;

private:
    bool Load();

    std::mutex lock_;
    std::string file_;
    std::string usbFile_;
    bool tried_ = false;
    std::shared_ptr<Calls> calls_;
    std::vector<DeviceDetails> listed_;
};

}  // namespace qvx::usb
