#pragma once
// Adapters that a test describes (description, serial number, location id)
// instead of the system's library. An adapter's byte stream is a terminal
// device given by path (the drive simulator's pseudo-terminal), so what the
// transport writes reaches the simulated drive as over a serial line; an
// adapter without a path swallows what is written and never answers.
//
// Each adapter keeps a record of how it was opened and of every setting
// applied to it, for tests to check.
//
// A process chooses these adapters by installing the library (InstallAdapters
// in AdapterLibrary.h), or, for a whole program, with the environment
// variable QVX_VIRTUAL_USB_ADAPTERS: adapters separated by ';', each
// "description|serial number|location id|stream path".

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/usb/AdapterLibrary.h"

namespace qvx::usb {

struct VirtualAdapter {
    std::string description;
    std::string serialNumber;
    std::uint32_t locationId = 0;
    std::string streamPath;
};

// What happened to one adapter.
struct VirtualAdapterRecord {
    // "description:<text>" or "location:<id>" per open, in order.
    std::vector<std::string> opens;
    std::uint32_t closes = 0;
    std::vector<serial::DCB> states;
    std::vector<serial::COMMTIMEOUTS> timeouts;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> queues;
    std::vector<std::uint32_t> purges;
    std::vector<std::uint8_t> latencies;
};

class VirtualAdapterLibrary : public Library, public std::enable_shared_from_this<VirtualAdapterLibrary> {
public:
    explicit VirtualAdapterLibrary(std::vector<VirtualAdapter> adapters);
    // Adapters from the text of QVX_VIRTUAL_USB_ADAPTERS; nothing when the
    // text holds none.
    static std::optional<std::vector<VirtualAdapter>> Parse(const std::string& text);

    Status CreateDeviceInfoList(std::uint32_t* count) override;
    Status GetDeviceInfoDetail(std::uint32_t index, DeviceDetails* details) override;
    std::unique_ptr<Device> Open(OpenBy by, const std::string& description, std::uint32_t location,
                                 Status* status) override;

    // Plugs an adapter in (at the end of the list) or replaces the one at
    // its location id, as an adapter plugged in again does.
    void Plug(VirtualAdapter adapter);
    void Unplug(std::uint32_t locationId);

    // The record of the adapter at `locationId` (empty when unknown).
    VirtualAdapterRecord RecordOf(std::uint32_t locationId) const;
    // Adds to the record (used by the open adapters).
    void Note(std::uint32_t locationId, const std::function<void(VirtualAdapterRecord&)>& change);

private:
    mutable std::mutex lock_;
    std::vector<VirtualAdapter> adapters_;
    std::vector<VirtualAdapter> listed_;
    std::vector<std::pair<std::uint32_t, VirtualAdapterRecord>> records_;
};

}  // namespace qvx::usb
