/*
 * Keeps described adapters behind one lock and hands out open devices whose bytes pass through a
 * serial port, or nowhere when the adapter has no path. Listing copies the current adapters into a
 * snapshot that detail lookups index, while opening searches the live list, so an adapter
 * unplugged after a listing can still be described but not opened. An open device holds a weak
 * reference to the library and reports its settings under its location id; records stay when the
 * adapter is unplugged. A shared_ptr must own the library before anything is opened, or devices
 * record nothing.
 */
#include "platform/usb/VirtualAdapterLibrary.h"

#include <algorithm>
#include <charconv>

namespace qvx::usb {

namespace {

// Keeps empty parts, so "A|S1|5|" gives "A", "S1", "5" and "": an adapter without a stream path
// still has its four fields.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// One open virtual adapter: its byte stream is the terminal at the
// adapter's path; every setting is noted in the adapter's record.
class VirtualDevice : public Device {
public:
    VirtualDevice(std::weak_ptr<VirtualAdapterLibrary> library, std::uint32_t location)
        : library_(std::move(library)),
          location_(location)
    {
    }

    // An empty path leaves the port closed, and the methods below take a closed port as the sign
    // to succeed without a line.
    bool OpenStream(const std::string& path) { return path.empty() || port_.Open(path); }

    bool Close() override
    {
        if (closed_)
            return false;
        closed_ = true;
        // Noted before the port is closed, so the close counts even if the port then reports a
        // failure.
        Note([](VirtualAdapterRecord& r) { ++r.closes; });
        return !port_.IsOpen() || port_.CloseHandle();
    }

    bool ReadFile(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* bytesRead) override
    {
        *bytesRead = 0;
        if (closed_)
            return false;
        // Without a stream the read succeeds at once with 0 bytes; it does not wait out the
        // timeouts.
        return !port_.IsOpen() || port_.ReadFile(buffer, count, bytesRead);
    }

    bool WriteFile(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t* bytesWritten) override
    {
        *bytesWritten = 0;
        if (closed_)
            return false;
        if (!port_.IsOpen()) {
            *bytesWritten = count;
            return true;
        }
        return port_.WriteFile(buffer, count, bytesWritten);
    }

    bool GetCommState(serial::DCB* dcb) override
    {
        if (closed_)
            return false;
        *dcb = dcb_;
        return true;
    }

    bool SetCommState(const serial::DCB& dcb) override
    {
        // The port is asked first: if it refuses, neither the kept state nor the record changes,
        // so the record lists accepted settings only.
        if (closed_ || (port_.IsOpen() && !port_.SetCommState(dcb)))
            return false;
        dcb_ = dcb;
        Note([&](VirtualAdapterRecord& r) { r.states.push_back(dcb); });
        return true;
    }

    bool GetCommTimeouts(serial::COMMTIMEOUTS* timeouts) override
    {
        if (closed_)
            return false;
        *timeouts = timeouts_;
        return true;
    }

    bool SetCommTimeouts(const serial::COMMTIMEOUTS& timeouts) override
    {
        if (closed_ || (port_.IsOpen() && !port_.SetCommTimeouts(timeouts)))
            return false;
        timeouts_ = timeouts;
        Note([&](VirtualAdapterRecord& r) { r.timeouts.push_back(timeouts); });
        return true;
    }

    bool SetupComm(std::uint32_t inQueue, std::uint32_t outQueue) override
    {
        if (closed_)
            return false;
        // The queue sizes go into the record only; the port is not told.
        Note([&](VirtualAdapterRecord& r) { r.queues.emplace_back(inQueue, outQueue); });
        return true;
    }

    bool PurgeComm(std::uint32_t flags) override
    {
        if (closed_ || (port_.IsOpen() && !port_.PurgeComm(flags)))
            return false;
        Note([&](VirtualAdapterRecord& r) { r.purges.push_back(flags); });
        return true;
    }

    Status SetLatencyTimer(std::uint8_t milliseconds) override
    {
        if (closed_)
            return kInvalidHandle;
        Note([&](VirtualAdapterRecord& r) { r.latencies.push_back(milliseconds); });
        return kOk;
    }

    bool IsLost() const override { return port_.IsLost(); }

private:
    void Note(const std::function<void(VirtualAdapterRecord&)>& change)
    {
        // The shared_ptr keeps the library alive during the call; once the library is gone, the
        // note is dropped and the device works on.
        if (const auto library = library_.lock())
            library->Note(location_, change);
    }

    std::weak_ptr<VirtualAdapterLibrary> library_;
    std::uint32_t location_;
    serial::SerialPort port_;
    bool closed_ = false;
    // GetCommState answers from this copy and does not ask the port, so it shows the terminal's
    // settings only after a SetCommState.
    serial::DCB dcb_;
    serial::COMMTIMEOUTS timeouts_;
};

}  // namespace

VirtualAdapterLibrary::VirtualAdapterLibrary(std::vector<VirtualAdapter> adapters) : adapters_(std::move(adapters)) {}

// One malformed entry rejects the whole text. Empty entries are skipped, so "A|S1|17|/dev/pts/3;"
// gives one adapter despite its closing separator.
std::optional<std::vector<VirtualAdapter>> VirtualAdapterLibrary::Parse(const std::string& text)
{
    std::vector<VirtualAdapter> adapters;
    for (const std::string& entry : Split(text, ';')) {
        if (entry.empty())
            continue;
        const std::vector<std::string> fields = Split(entry, '|');
        if (fields.size() != 4)
            return std::nullopt;
        VirtualAdapter adapter{fields[0], fields[1], 0, fields[3]};
        const char* end = fields[2].data() + fields[2].size();
        // The id must be plain decimal digits filling the field: "17x" and "0x11" stop before the
        // end, "-1" does not parse, 4294967296 is out of range, and 0 is refused as no valid id.
        const auto [at, error] = std::from_chars(fields[2].data(), end, adapter.locationId);
        if (error != std::errc() || at != end || adapter.locationId == 0)
            return std::nullopt;
        adapters.push_back(std::move(adapter));
    }
    if (adapters.empty())
        return std::nullopt;
    return adapters;
}

Status VirtualAdapterLibrary::CreateDeviceInfoList(std::uint32_t* count)
{
    std::lock_guard guard(lock_);
    listed_ = adapters_;
    *count = static_cast<std::uint32_t>(listed_.size());
    return kOk;
}

Status VirtualAdapterLibrary::GetDeviceInfoDetail(std::uint32_t index, DeviceDetails* details)
{
    std::lock_guard guard(lock_);
    // Until the first CreateDeviceInfoList the snapshot is empty, so even index 0 is refused.
    if (index >= listed_.size())
        return kDeviceNotFound;
    const VirtualAdapter& adapter = listed_[index];
    details->flags = 0;
    details->type = 0;
    details->id = 0;
    details->locationId = adapter.locationId;
    details->serialNumber = adapter.serialNumber.substr(0, kMaxDetailText);
    details->description = adapter.description.substr(0, kMaxDetailText);
    return kOk;
}

std::unique_ptr<Device> VirtualAdapterLibrary::Open(OpenBy by, const std::string& description, std::uint32_t location,
                                                    Status* status)
{
    // A copy, because the lock must be released before Note takes the same non-recursive mutex,
    // and a Plug or Unplug in between could invalidate a reference into the list.
    std::optional<VirtualAdapter> found;
    {
        std::lock_guard guard(lock_);
        // When several adapters share a description, the first in the list is opened.
        const auto it = std::find_if(adapters_.begin(), adapters_.end(), [&](const VirtualAdapter& a) {
            return by == OpenBy::Description ? a.description == description : a.locationId == location;
        });
        if (it != adapters_.end())
            found = *it;
    }
    // Every attempt is noted, a failed one under the location asked for.
    const std::string how =
        by == OpenBy::Description ? "description:" + description : "location:" + std::to_string(location);
    Note(found ? found->locationId : location, [&](VirtualAdapterRecord& r) { r.opens.push_back(how); });
    if (!found) {
        *status = kDeviceNotFound;
        return nullptr;
    }
    auto device = std::make_unique<VirtualDevice>(weak_from_this(), found->locationId);
    // On failure the device is destroyed without Close, so the record shows an open with no
    // matching close.
    if (!device->OpenStream(found->streamPath)) {
        *status = kDeviceNotOpened;
        return nullptr;
    }
    *status = kOk;
    return device;
}

// A replaced adapter keeps its place in the list. The snapshot and devices already open are
// untouched; the change shows at the next listing or open.
void VirtualAdapterLibrary::Plug(VirtualAdapter adapter)
{
    std::lock_guard guard(lock_);
    const auto it = std::find_if(adapters_.begin(), adapters_.end(),
                                 [&](const VirtualAdapter& a) { return a.locationId == adapter.locationId; });
    if (it != adapters_.end())
        *it = std::move(adapter);
    else
        adapters_.push_back(std::move(adapter));
}

void VirtualAdapterLibrary::Unplug(std::uint32_t locationId)
{
    std::lock_guard guard(lock_);
    std::erase_if(adapters_, [&](const VirtualAdapter& a) { return a.locationId == locationId; });
}

VirtualAdapterRecord VirtualAdapterLibrary::RecordOf(std::uint32_t locationId) const
{
    std::lock_guard guard(lock_);
    for (const auto& [location, record] : records_)
        if (location == locationId)
            return record;
    return {};
}

// `change` runs with the lock held, so it must not call back into the library. The first note for
// a location creates its record, which keeps one record per id.
void VirtualAdapterLibrary::Note(std::uint32_t locationId, const std::function<void(VirtualAdapterRecord&)>& change)
{
    std::lock_guard guard(lock_);
    for (auto& [location, record] : records_) {
        if (location == locationId) {
            change(record);
            return;
        }
    }
    records_.emplace_back(locationId, VirtualAdapterRecord{});
    change(records_.back().second);
}

}  // namespace qvx::usb
