#pragma once
// A communication manager wired to the drive simulator over a pty (RS-232),
// with a small stand-in parameter store and an error-event recorder. Shared
// by the end-to-end tests of the message engine and its benchmarks.
//
// The stand-in store keeps each block as a raw byte image under its block
// index; every id of a block addresses the whole block, and the block's
// serial index equals its block index. One block is protected by a block
// checksum (a 16-bit byte sum after the data, high byte first), one carries
// a guard value.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "server/link/CommunicationManager.h"
#include "server/link/InterfaceSelector.h"
#include "server/link/TicketStatus.h"
#include "tools/drivesim/DriveSimulator.h"

namespace enginerig {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Block indexes of the stand-in store.
inline constexpr std::uint16_t kModeBlock = 0x20;       // read by the connection probe
inline constexpr std::uint16_t kDataBlock = 0x30;       // read-write, 10 bytes
inline constexpr std::uint16_t kReadOnlyBlock = 0x31;   // read only, 4 bytes
inline constexpr std::uint16_t kProtectedBlock = 0x32;  // read-write, 6 bytes and a block checksum
inline constexpr std::uint16_t kWriteOnlyBlock = 0x33;  // write only, 4 bytes
inline constexpr std::uint16_t kAbsentBlock = 0x34;     // the drive lacks it (address 0)
inline constexpr std::uint16_t kLargeBlock = 0x35;      // read-write, 100 bytes
inline constexpr std::uint16_t kQueueBlock = 0x36;      // a word queue: never merged
inline constexpr std::uint16_t kOddBlock = 0x37;        // read-write, 7 bytes
inline constexpr std::uint16_t kOversizeBlock = 0x38;   // read-write, 600 bytes: more than a message holds
inline constexpr std::uint16_t kGuardBlock = 0x45;      // read-write, 2 bytes holding a guard value

inline std::uint32_t Id(std::uint16_t block)
{
    return static_cast<std::uint32_t>(block) << 16;
}

inline Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + 7 * i + 1);
    return bytes;
}

// The data with their block checksum appended.
inline Bytes WithChecksum(Bytes data)
{
    std::uint16_t sum = 0;
    for (const std::uint8_t b : data)
        sum = static_cast<std::uint16_t>(sum + b);
    data.push_back(static_cast<std::uint8_t>(sum >> 8));
    data.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    return data;
}

struct FakeBlock {
    LinkRequestDescriptor descriptor;
    Bytes image;
    bool checksum = false;
};

class FakeLinkStore : public ILinkServices {
public:
    FakeLinkStore()
    {
        Add(kModeBlock, 3, {4, 0});
        Add(kDataBlock, 3, Pattern(10, 0x10));
        Add(kReadOnlyBlock, 1, Pattern(4, 0x20));
        Add(kProtectedBlock, 3, WithChecksum(Pattern(6, 0x30)), true);
        Add(kWriteOnlyBlock, 2, Pattern(4, 0x40));
        Add(kAbsentBlock, 3, Pattern(4, 0x50)).descriptor.address = 0;
        Add(kLargeBlock, 3, Pattern(100, 0x60));
        Add(kQueueBlock, 3, {1, 0}).descriptor.wireType = 12;
        Add(kOddBlock, 3, Pattern(7, 0x70));
        Add(kOversizeBlock, 3, Pattern(600, 0x80));
        Add(kGuardBlock, 3, {0x5A, 0x00}).descriptor.carriesGuardValue = true;
    }

    // The blocks the drive has, for the simulator.
    std::map<std::uint16_t, Bytes> DriveImages()
    {
        std::lock_guard guard(lock_);
        std::map<std::uint16_t, Bytes> images;
        for (const auto& [index, block] : blocks_)
            if (block.descriptor.address != 0)
                images[index] = block.image;
        return images;
    }

    void SetImage(std::uint16_t block, Bytes image)
    {
        std::lock_guard guard(lock_);
        blocks_.at(block).image = std::move(image);
    }

    Bytes Image(std::uint16_t block)
    {
        std::lock_guard guard(lock_);
        return blocks_.at(block).image;
    }

    int ProjectChangedMarks()
    {
        std::lock_guard guard(lock_);
        return projectChanged_;
    }

    // The next unpacking of `block` waits until OpenGate, so that the
    // communication thread stands still between two messages.
    void GateNextUnpack(std::uint16_t block)
    {
        std::lock_guard guard(lock_);
        gateBlock_ = block;
        gateOpen_ = false;
        gated_ = false;
    }

    bool WaitUntilGated(std::chrono::milliseconds timeout)
    {
        std::unique_lock guard(lock_);
        return gateChanged_.wait_for(guard, timeout, [this] { return gated_; });
    }

    void OpenGate()
    {
        {
            std::lock_guard guard(lock_);
            gateOpen_ = true;
        }
        gateChanged_.notify_all();
    }

    // The next packing of `block` waits until OpenPackingGate, so that the
    // communication thread stands still inside the building of a message.
    void GateNextPacking(std::uint16_t block)
    {
        std::lock_guard guard(lock_);
        packGateBlock_ = block;
        packGateOpen_ = false;
        packGated_ = false;
    }

    bool WaitUntilPackingGated(std::chrono::milliseconds timeout)
    {
        std::unique_lock guard(lock_);
        return gateChanged_.wait_for(guard, timeout, [this] { return packGated_; });
    }

    void OpenPackingGate()
    {
        {
            std::lock_guard guard(lock_);
            packGateOpen_ = true;
        }
        gateChanged_.notify_all();
    }

    // The next packing of `block` throws.
    void FailNextPacking(std::uint16_t block)
    {
        std::lock_guard guard(lock_);
        failPacking_ = block;
    }

    LinkRequestDescriptor GetRequestDescriptor(std::uint8_t operation, std::uint32_t id) override
    {
        std::lock_guard guard(lock_);
        const FakeBlock* block = Find(id);
        if (!block)
            return {};
        LinkRequestDescriptor d = block->descriptor;
        // Either operation answers the descriptor; the access bits decide.
        (void)operation;
        return d;
    }

    std::uint32_t GetDataSize(std::uint32_t id) override
    {
        std::lock_guard guard(lock_);
        const FakeBlock* block = Find(id);
        return block ? static_cast<std::uint32_t>(block->image.size()) : 0;
    }

    Bytes GetPackedBytes(std::uint32_t id) override
    {
        std::unique_lock guard(lock_);
        if (packGateBlock_ != 0 && packGateBlock_ == ((id >> 16) & 0x7FF)) {
            packGateBlock_ = 0;
            packGated_ = true;
            gateChanged_.notify_all();
            gateChanged_.wait(guard, [this] { return packGateOpen_; });
        }
        const FakeBlock* block = Find(id);
        if (!block)
            return {};
        if (failPacking_ == (id >> 16)) {
            failPacking_ = 0;
            throw std::runtime_error("packing failed");
        }
        if (!block->checksum)
            return block->image;
        return WithChecksum(Bytes(block->image.begin(), block->image.end() - 2));
    }

    std::int32_t UnpackReply(std::uint32_t id, const Bytes& data, std::uint32_t) override
    {
        std::unique_lock guard(lock_);
        if (gateBlock_ != 0 && gateBlock_ == ((id >> 16) & 0x7FF)) {
            gateBlock_ = 0;
            gated_ = true;
            gateChanged_.notify_all();
            gateChanged_.wait(guard, [this] { return gateOpen_; });
        }
        FakeBlock* block = Find(id);
        if (!block)
            return 0;
        if (block->checksum && (data.size() < 2 || WithChecksum(Bytes(data.begin(), data.end() - 2)) != data))
            return 3;
        block->image = data;
        return 0;
    }

    void MarkProjectChanged() override
    {
        std::lock_guard guard(lock_);
        ++projectChanged_;
    }

private:
    FakeBlock& Add(std::uint16_t index, std::uint32_t access, Bytes image, bool checksum = false)
    {
        FakeBlock& block = blocks_[index];
        block.descriptor.address = index;
        block.descriptor.access = access;
        block.descriptor.subIndex = 1;
        block.image = std::move(image);
        block.checksum = checksum;
        return block;
    }

    FakeBlock* Find(std::uint32_t id)
    {
        const auto it = blocks_.find(static_cast<std::uint16_t>((id >> 16) & 0x7FF));
        return it == blocks_.end() ? nullptr : &it->second;
    }

    std::mutex lock_;
    std::map<std::uint16_t, FakeBlock> blocks_;
    int projectChanged_ = 0;
    std::uint32_t failPacking_ = 0;
    std::uint32_t gateBlock_ = 0;
    bool gated_ = false;
    bool gateOpen_ = true;
    std::uint32_t packGateBlock_ = 0;
    bool packGated_ = false;
    bool packGateOpen_ = true;
    std::condition_variable gateChanged_;
};

struct Event {
    std::int32_t code;
    std::int32_t value;
    bool operator==(const Event&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Event& e)
{
    return os << "event " << e.code << " (" << e.value << ")";
}

class EventRecorder : public ILinkErrorSink {
public:
    void ErrorEventCallback(std::int32_t code, std::int32_t value) override
    {
        {
            std::lock_guard guard(lock_);
            events_.push_back({code, value});
        }
        changed_.notify_all();
    }

    std::vector<Event> Events()
    {
        std::lock_guard guard(lock_);
        return events_;
    }

    bool WaitForEvents(std::size_t count, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, timeout, [&] { return events_.size() >= count; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

class FixedSettings : public ILinkSettings {
public:
    explicit FixedSettings(std::string appPath) : appPath_(std::move(appPath)) {}
    std::string GetAppPath() const override { return appPath_; }

private:
    std::string appPath_;
};

// A folder of its own, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvx-engine-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder as a log prefix (with its trailing separator).
    std::string Prefix() const { return path_.string() + "/"; }
    std::filesystem::path File(const std::string& name) const { return path_ / name; }

    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(File(name), std::ios::binary) << text;
    }

    std::string Read(const std::string& name) const
    {
        std::ifstream in(File(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path path_;
};

class EngineRig {
public:
    // `logData`: the text of "LogData.txt" (none when empty).
    explicit EngineRig(const std::string& logData = {}, drivesim::SimulatorOptions simulator = {}) : sim_(simulator)
    {
        if (!logData.empty())
            folder_.Write("LogData.txt", logData);
        for (const auto& [index, image] : store_.DriveImages())
            sim_.SetBlockImage(index, image);
        port_ = sim_.StartPty();
        settings_ = std::make_unique<FixedSettings>(folder_.Prefix());
        manager_ = std::make_unique<CCommunicationManager>(*settings_);
        manager_->SetOwner(&events_);
        manager_->SetLink(&link_);
        manager_->SetStore(&store_);
        setupCode_ = manager_->SetComPort(port_);
    }

    ~EngineRig()
    {
        store_.OpenGate();
        store_.OpenPackingGate();
        manager_.reset();
        CloseLinkPort(&link_);
        sim_.Stop();
    }

    std::int32_t SetupCode() const { return setupCode_; }

    // Brings the link up. A probe has one try and a reply time of a few hundred
    // milliseconds: on a machine busy with other builds and tests the simulator's
    // thread can miss it, as a user on a busy machine may have to click Connect twice,
    // so a test that only needs the link probes up to `probes` times. A test of what a
    // failed probe does passes 1.
    bool Connect(int probes = 3)
    {
        for (int i = 0; i < probes && (i == 0 || !manager_->IsConnected()); ++i)
            manager_->AttemptToConnect();
        return manager_->IsConnected();
    }

    // Stops the communication thread after a read of `block` has been
    // answered, so that what is queued meanwhile waits, until Resume.
    bool Pause(std::uint16_t block = kReadOnlyBlock)
    {
        store_.GateNextUnpack(block);
        manager_->QueueRead(Id(block) | CCommunicationManager::kNoMerge);
        return store_.WaitUntilGated(10s);
    }

    void Resume() { store_.OpenGate(); }

    // Waits for the final status of a ticket (a generous deadline: a missing
    // status is a failure, not a delay).
    std::int32_t Status(std::uint32_t ticket)
    {
        std::int32_t status = 1000;
        if (!manager_->WaitTicketStatus(ticket, 20s, &status))
            return 1000;
        return status;
    }

    // The requests the drive took for `block`, oldest first.
    std::vector<drivesim::Request> RequestsFor(std::uint16_t block)
    {
        std::vector<drivesim::Request> requests;
        for (const drivesim::JournalEntry& entry : sim_.Journal())
            if (entry.request.index == block)
                requests.push_back(entry.request);
        return requests;
    }

    CCommunicationManager& Manager() { return *manager_; }
    drivesim::DriveSimulator& Sim() { return sim_; }
    FakeLinkStore& Store() { return store_; }
    EventRecorder& Events() { return events_; }
    CInterfaceSelector& Link() { return link_; }
    // The device path of the simulator's pty.
    const std::string& Port() const { return port_; }
    const TempFolder& Folder() const { return folder_; }
    std::string Log() const { return folder_.Read("CommErr.txt"); }

private:
    TempFolder folder_;
    drivesim::DriveSimulator sim_;
    FakeLinkStore store_;
    EventRecorder events_;
    CInterfaceSelector link_;
    std::unique_ptr<FixedSettings> settings_;
    std::unique_ptr<CCommunicationManager> manager_;
    std::string port_;
    std::int32_t setupCode_ = -1;
};

}  // namespace enginerig
