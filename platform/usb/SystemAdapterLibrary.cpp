/*
 * Reaches USB serial adapters through libftdi and libusb, which are loaded at run time so that the
 * program also starts without them. Load() fills a Calls table once; listing, details and opening
 * take lock_ and go through Load() first. An opened SystemDevice shares ownership of the table,
 * which keeps the libraries loaded as long as a device needs them. The device remembers its own
 * control block and time-outs and imitates Windows read time-outs by polling. Once a read or write
 * finds the adapter gone, the device counts as lost and refuses further transfers and settings.
 */
#include "platform/usb/SystemAdapterLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <thread>

namespace qvx::usb {

namespace {

// Opaque records of the two libraries; only pointers to them are passed.
struct AdapterContext;
struct UsbDevice;
// The code walks this list directly, so the fields must match the list record of libftdi in order
// and type.
struct AdapterList {
    AdapterList* next;
    UsbDevice* dev;
};

constexpr int kNoFlowControl = 0x0;
// Flow control values sit in the second byte, as ftdi_setflowctrl expects them.
constexpr int kRtsCtsFlowControl = 0x1 << 8;
constexpr int kDtrDsrFlowControl = 0x2 << 8;
constexpr int kXonXoffFlowControl = 0x4 << 8;
// The library's answer for an adapter that is no longer there.
constexpr int kDeviceUnavailable = -666;
constexpr int kMaxPathLevels = 7;
constexpr std::size_t kTextRoom = 128;

void CloseLibrary(void* handle)
{
    if (handle != nullptr)
        dlclose(handle);
}

template <typename F>
bool Bind(void* library, const char* name, F*& out)
{
    // Stays null when the name is missing, so a second Bind can try another name for the same
    // pointer.
    out = reinterpret_cast<F*>(dlsym(library, name));
    return out != nullptr;
}

std::string Bounded(const char* text)
{
    // Reads at most 127 characters, even without a terminator, then cuts to 63. Listing and Open()
    // both use this, so a description taken from the list compares equal when opening.
    std::string s(text, strnlen(text, kTextRoom - 1));
    if (s.size() > kMaxDetailText)
        s.resize(kMaxDetailText);
    return s;
}

}  // namespace

// Owns both library handles along with the functions found in them, so the pointers stay valid as
// long as the table exists.
struct SystemAdapterLibrary::Calls {
    std::unique_ptr<void, void (*)(void*)> library{nullptr, CloseLibrary};
    std::unique_ptr<void, void (*)(void*)> usb{nullptr, CloseLibrary};

    AdapterContext* (*contextNew)() = nullptr;
    void (*contextFree)(AdapterContext*) = nullptr;
    int (*findAll)(AdapterContext*, AdapterList**, int, int) = nullptr;
    void (*listFree)(AdapterList**) = nullptr;
    int (*getStrings)(AdapterContext*, UsbDevice*, char*, int, char*, int, char*, int) = nullptr;
    int (*openDevice)(AdapterContext*, UsbDevice*) = nullptr;
    int (*close)(AdapterContext*) = nullptr;
    int (*setBaudRate)(AdapterContext*, int) = nullptr;
    int (*setLineProperty)(AdapterContext*, int, int, int) = nullptr;
    int (*setFlowControl)(AdapterContext*, int) = nullptr;
    int (*setDtrRts)(AdapterContext*, int, int) = nullptr;
    int (*setLatencyTimer)(AdapterContext*, unsigned char) = nullptr;
    int (*readData)(AdapterContext*, unsigned char*, int) = nullptr;
    int (*writeData)(AdapterContext*, const unsigned char*, int) = nullptr;
    int (*purgeRx)(AdapterContext*) = nullptr;
    int (*purgeTx)(AdapterContext*) = nullptr;
    std::uint8_t (*busNumber)(UsbDevice*) = nullptr;
    int (*portNumbers)(UsbDevice*, std::uint8_t*, int) = nullptr;

    // The location id of an attached adapter (see the header).
    std::uint32_t LocationOf(UsbDevice* device) const
    {
        // The bus number goes in the top byte and each port on the way to the adapter takes four
        // bits below it. Bus 1 with ports 2 and 3 gives the path 0x23 and the id 0x01000023.
        const std::uint32_t bus = busNumber(device);
        std::array<std::uint8_t, kMaxPathLevels> ports{};
        const int levels = portNumbers(device, ports.data(), kMaxPathLevels);
        std::uint32_t path = 0;
        // Six ports of four bits fill the 24 bits. A seventh level, a port above 15 or a negative
        // error answer cannot be packed and takes the hash instead.
        bool fits = levels >= 0 && levels <= 6;
        for (int i = 0; fits && i < levels; ++i) {
            fits = ports[static_cast<std::size_t>(i)] <= 0xF;
            path = (path << 4) | ports[static_cast<std::size_t>(i)];
        }
        if (!fits) {
            // FNV-1a over the path, folded into the lower 24 bits.
            std::uint32_t hash = 2166136261u;
            for (int i = 0; i < std::max(levels, 0); ++i)
                hash = (hash ^ ports[static_cast<std::size_t>(i)]) * 16777619u;
            path = (hash ^ (hash >> 24)) & 0xFFFFFF;
        }
        // Bus 0 is raised to 1, so the id is never 0.
        return (std::max<std::uint32_t>(bus, 1) & 0xFF) << 24 | path;
    }
};

namespace {

using Calls = SystemAdapterLibrary::Calls;

// One adapter opened through the system library.
class SystemDevice : public Device {
public:
    // Takes over the context; Close() or the destructor frees it.
    SystemDevice(std::shared_ptr<Calls> calls, AdapterContext* context) : calls_(std::move(calls)), context_(context) {}
    ~SystemDevice() override { Close(); }

    bool Close() override
    {
        // Makes a second call harmless, such as the destructor's after an explicit Close().
        if (context_ == nullptr)
            return false;
        const bool ok = calls_->close(context_) == 0;
        // Freed even when closing reported an error, so the object ends up closed either way.
        calls_->contextFree(context_);
        context_ = nullptr;
        return ok;
    }

    bool ReadFile(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* bytesRead) override
    {
        *bytesRead = 0;
        if (!Usable())
            return false;
        using Clock = std::chrono::steady_clock;
        // The Windows setting for "take what is there": an interval of MAXDWORD with both totals 0
        // makes a single pass without waiting.
        const bool returnAtOnce = timeouts_.ReadIntervalTimeout == serial::MAXDWORD &&
                                  timeouts_.ReadTotalTimeoutConstant == 0 && timeouts_.ReadTotalTimeoutMultiplier == 0;
        // Computed in 64 bits so that the product cannot wrap. A constant of 500, a multiplier of
        // 10 and 64 bytes give 500 + 640 = 1140 ms.
        const std::uint64_t total = std::uint64_t{timeouts_.ReadTotalTimeoutConstant} +
                                    std::uint64_t{timeouts_.ReadTotalTimeoutMultiplier} * count;
        // Totals of 0 without that setting mean no time limit: the loop ends only with all bytes
        // read or an error.
        const bool waitForAll = total == 0 && !returnAtOnce;
        const auto deadline = Clock::now() + std::chrono::milliseconds(total);
        while (*bytesRead < count) {
            // Asks for at most 65536 bytes at a time and appends behind those already received.
            const int got = calls_->readData(context_, buffer + *bytesRead,
                                             static_cast<int>(std::min<std::uint32_t>(count - *bytesRead, 1 << 16)));
            if (got < 0)
                return Fail(got);
            *bytesRead += static_cast<std::uint32_t>(got);
            // Checked after reading, so even an expired deadline gets one attempt. Running out of
            // time is still a success; the caller sees the shortfall in *bytesRead.
            if (*bytesRead >= count || returnAtOnce || (!waitForAll && Clock::now() >= deadline))
                break;
            // Pauses only when nothing came, which spares the processor on a quiet line without
            // slowing a steady stream.
            if (got == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    bool WriteFile(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t* bytesWritten) override
    {
        *bytesWritten = 0;
        if (!Usable())
            return false;
        // One call hands over at most 1048576 bytes, so a caller with more must check
        // *bytesWritten and send the rest.
        const int wrote =
            calls_->writeData(context_, buffer, static_cast<int>(std::min<std::uint32_t>(count, 1 << 20)));
        if (wrote < 0)
            return Fail(wrote);
        *bytesWritten = static_cast<std::uint32_t>(wrote);
        return true;
    }

    bool GetCommState(serial::DCB* dcb) override
    {
        // Answers from the stored block, not from the adapter; before the first successful
        // SetCommState that is a default DCB.
        if (!Usable())
            return false;
        *dcb = dcb_;
        return true;
    }

    bool SetCommState(const serial::DCB& dcb) override
    {
        if (!Usable())
            return false;
        // The adapter gets a single mode, so the order below decides: a block asking for both CTS
        // and XON/XOFF gets RTS/CTS.
        int flow = kNoFlowControl;
        if (dcb.fOutxCtsFlow || dcb.fRtsControl == serial::RTS_CONTROL_HANDSHAKE)
            flow = kRtsCtsFlowControl;
        else if (dcb.fOutxDsrFlow || dcb.fDtrControl == serial::DTR_CONTROL_HANDSHAKE)
            flow = kDtrDsrFlowControl;
        else if (dcb.fOutX || dcb.fInX)
            flow = kXonXoffFlowControl;
        // Stop bits and parity pass unconverted because libftdi numbers them as Windows does. The
        // chain ends at the first refusal.
        const bool ok = calls_->setBaudRate(context_, static_cast<int>(dcb.BaudRate)) == 0 &&
                        calls_->setLineProperty(context_, dcb.ByteSize, dcb.StopBits, dcb.Parity) == 0 &&
                        calls_->setFlowControl(context_, flow) == 0 &&
                        calls_->setDtrRts(context_, dcb.fDtrControl == serial::DTR_CONTROL_ENABLE ? 1 : 0,
                                          dcb.fRtsControl == serial::RTS_CONTROL_ENABLE ? 1 : 0) == 0;
        // Stored only when all four calls succeeded, so GetCommState reports the last block
        // accepted in full.
        if (ok)
            dcb_ = dcb;
        return ok;
    }

    bool GetCommTimeouts(serial::COMMTIMEOUTS* timeouts) override
    {
        if (!Usable())
            return false;
        *timeouts = timeouts_;
        return true;
    }

    bool SetCommTimeouts(const serial::COMMTIMEOUTS& timeouts) override
    {
        if (!Usable())
            return false;
        // Only remembered here; ReadFile works out its deadline from it on each call.
        timeouts_ = timeouts;
        return true;
    }

    // The adapter's own buffers have a fixed size; the request is taken.
    bool SetupComm(std::uint32_t, std::uint32_t) override { return Usable(); }

    bool PurgeComm(std::uint32_t flags) override
    {
        if (!Usable())
            return false;
        bool ok = true;
        if (flags & (serial::PURGE_RXCLEAR | serial::PURGE_RXABORT))
            ok = calls_->purgeRx(context_) == 0 && ok;
        // The purge stands before "&& ok", so the output is purged even when purging the input
        // failed.
        if (flags & (serial::PURGE_TXCLEAR | serial::PURGE_TXABORT))
            ok = calls_->purgeTx(context_) == 0 && ok;
        return ok;
    }

    Status SetLatencyTimer(std::uint8_t milliseconds) override
    {
        if (!Usable())
            return kInvalidHandle;
        return calls_->setLatencyTimer(context_, milliseconds) == 0 ? kOk : kIoError;
    }

    bool IsLost() const override { return lost_; }

private:
    bool Usable() const { return context_ != nullptr && !lost_; }
    bool Fail(int code)
    {
        // Only this answer marks the adapter as lost, and nothing resets the mark; it has to be
        // opened again as a new Device. Other errors fail just the one call.
        if (code == kDeviceUnavailable)
            lost_ = true;
        return false;
    }

    std::shared_ptr<Calls> calls_;
    AdapterContext* context_;
    bool lost_ = false;
    serial::DCB dcb_;
    serial::COMMTIMEOUTS timeouts_;
};

}  // namespace

SystemAdapterLibrary::SystemAdapterLibrary(std::string file, std::string usbFile)
    : file_(std::move(file)),
      usbFile_(std::move(usbFile))
{
}

SystemAdapterLibrary::~SystemAdapterLibrary() = default;

bool SystemAdapterLibrary::IsLoaded()
{
    std::lock_guard guard(lock_);
    return Load();
}

// Expects lock_ to be held by the caller.
bool SystemAdapterLibrary::Load()
{
    // Tried once per object: a failure is remembered too, so a library installed later is not
    // noticed by this object.
    if (tried_)
        return calls_ != nullptr;
    tried_ = true;
    auto calls = std::make_shared<Calls>();
    // libusb gets a handle of its own because two of its functions are called directly. RTLD_NOW
    // makes an unresolved symbol fail here rather than at some later call.
    calls->usb.reset(dlopen(usbFile_.c_str(), RTLD_NOW | RTLD_LOCAL));
    calls->library.reset(dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!calls->library || !calls->usb)
        return false;
    void* l = calls->library.get();
    // All or nothing: one missing function rejects the library. The two purge functions are looked
    // up under two names, as libftdi versions differ in them.
    const bool bound =
        Bind(l, "ftdi_new", calls->contextNew) && Bind(l, "ftdi_free", calls->contextFree) &&
        Bind(l, "ftdi_usb_find_all", calls->findAll) && Bind(l, "ftdi_list_free", calls->listFree) &&
        Bind(l, "ftdi_usb_get_strings", calls->getStrings) && Bind(l, "ftdi_usb_open_dev", calls->openDevice) &&
        Bind(l, "ftdi_usb_close", calls->close) && Bind(l, "ftdi_set_baudrate", calls->setBaudRate) &&
        Bind(l, "ftdi_set_line_property", calls->setLineProperty) &&
        Bind(l, "ftdi_setflowctrl", calls->setFlowControl) && Bind(l, "ftdi_setdtr_rts", calls->setDtrRts) &&
        Bind(l, "ftdi_set_latency_timer", calls->setLatencyTimer) && Bind(l, "ftdi_read_data", calls->readData) &&
        Bind(l, "ftdi_write_data", calls->writeData) &&
        (Bind(l, "ftdi_tciflush", calls->purgeRx) || Bind(l, "ftdi_usb_purge_rx_buffer", calls->purgeRx)) &&
        (Bind(l, "ftdi_tcoflush", calls->purgeTx) || Bind(l, "ftdi_usb_purge_tx_buffer", calls->purgeTx)) &&
        Bind(calls->usb.get(), "libusb_get_bus_number", calls->busNumber) &&
        Bind(calls->usb.get(), "libusb_get_port_numbers", calls->portNumbers);
    if (!bound)
        return false;
    // Assigned last, so a non-null calls_ means that each pointer in the table is bound.
    calls_ = std::move(calls);
    return true;
}

Status SystemAdapterLibrary::CreateDeviceInfoList(std::uint32_t* count)
{
    *count = 0;
    std::lock_guard guard(lock_);
    if (!Load())
        return kFunctionNotAvailable;
    // The old list goes even if the search below fails, so indexes from an earlier call no longer
    // count.
    listed_.clear();
    AdapterContext* context = calls_->contextNew();
    if (context == nullptr)
        return kIoError;
    AdapterList* list = nullptr;
    // Vendor and product 0 make libftdi look for its default set of ids.
    const int found = calls_->findAll(context, &list, 0, 0);
    for (AdapterList* item = list; found > 0 && item != nullptr; item = item->next) {
        DeviceDetails details;
        details.locationId = calls_->LocationOf(item->dev);
        char description[kTextRoom] = {};
        char serialNumber[kTextRoom] = {};
        if (calls_->getStrings(context, item->dev, nullptr, 0, description, sizeof description, serialNumber,
                               sizeof serialNumber) == 0) {
            details.description = Bounded(description);
            details.serialNumber = Bounded(serialNumber);
        } else {
            details.flags = 1;  // in use elsewhere: no texts to read
        }
        // An adapter without readable texts is listed as well, so it counts and keeps its index.
        listed_.push_back(std::move(details));
    }
    // Released only after the loop, since the device pointers belong to the list, and before the
    // context it was made with.
    if (list != nullptr)
        calls_->listFree(&list);
    calls_->contextFree(context);
    *count = static_cast<std::uint32_t>(listed_.size());
    // Finding no adapter is a success with a count of 0; only a negative answer is an error.
    return found < 0 ? kIoError : kOk;
}

Status SystemAdapterLibrary::GetDeviceInfoDetail(std::uint32_t index, DeviceDetails* details)
{
    std::lock_guard guard(lock_);
    if (!Load())
        return kFunctionNotAvailable;
    if (index >= listed_.size())
        return kDeviceNotFound;
    // A listed adapter whose texts could not be read gets its own status, so the caller can tell
    // it from an index out of range.
    if (listed_[index].flags != 0)
        return kDeviceNotOpened;
    *details = listed_[index];
    return kOk;
}

std::unique_ptr<Device> SystemAdapterLibrary::Open(OpenBy by, const std::string& description, std::uint32_t location,
                                                   Status* status)
{
    std::lock_guard guard(lock_);
    if (!Load()) {
        *status = kFunctionNotAvailable;
        return nullptr;
    }
    AdapterContext* context = calls_->contextNew();
    if (context == nullptr) {
        *status = kIoError;
        return nullptr;
    }
    AdapterList* list = nullptr;
    // Searches afresh instead of using listed_, so opening needs no earlier list and sees what is
    // attached now.
    const int found = calls_->findAll(context, &list, 0, 0);
    UsbDevice* chosen = nullptr;
    for (AdapterList* item = list; found > 0 && item != nullptr && chosen == nullptr; item = item->next) {
        if (by == OpenBy::Location) {
            // Comparing locations reads no texts, so an adapter in use is still found and fails
            // later with kDeviceNotOpened.
            if (calls_->LocationOf(item->dev) == location)
                chosen = item->dev;
            continue;
        }
        char text[kTextRoom] = {};
        // An adapter whose texts cannot be read is passed over, so by description it ends as
        // kDeviceNotFound. Of several equal descriptions the first is taken.
        if (calls_->getStrings(context, item->dev, nullptr, 0, text, sizeof text, nullptr, 0) == 0 &&
            Bounded(text) == description)
            chosen = item->dev;
    }
    // Opened before the list is freed, because chosen points to a device that the list holds.
    const bool opened = chosen != nullptr && calls_->openDevice(context, chosen) == 0;
    if (list != nullptr)
        calls_->listFree(&list);
    if (!opened) {
        calls_->contextFree(context);
        *status = chosen == nullptr ? kDeviceNotFound : kDeviceNotOpened;
        return nullptr;
    }
    *status = kOk;
    // The context now belongs to the device, which is why only the failure path above frees it.
    return std::make_unique<SystemDevice>(calls_, context);
}

}  // namespace qvx::usb
