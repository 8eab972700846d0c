#pragma once
// A drive behind the firmware engine's link, played at the link itself: a
// request is answered the moment it is queued, from the drive's own state,
// by setting the values a reply would bring into the engine's store. It
// plays the boot-loader switch, the flash-data request, the erase with its
// check values, the image transfer with a checksum residue of its own rule,
// the reboot, the project transfers and the store command, and it records
// the writes the tests compare. Tickets of chosen requests can be refused
// or never end.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "server/blocks/ControlWordRequests.h"
#include "server/firmware/FirmwareBurnLink.h"
#include "server/guard/GuardValues.h"
#include "server/store/DriveParameterStore.h"

class CFakeBurnDrive : public IFirmwareBurnLink, public IControlWordRequests {
public:
    static constexpr uint32_t kIdMask = 0xC1FFFFFF;
    // A ticket status that never comes.
    static constexpr int32_t kNever = 0x7FFFFFFF;

    explicit CFakeBurnDrive(CDriveParameterStore& store) : store_(store)
    {
        store_.amplifierEnableData.SetControlWordRequests(this);
    }
    ~CFakeBurnDrive() override { store_.amplifierEnableData.SetControlWordRequests(nullptr); }

    // The drive.
    bool connected = true;
    int32_t mode = 5;             // 0x200000: 4..63 application, 0..3 boot loader
    int32_t modeAfterReboot = 5;  // the mode the drive comes back in
    bool answerReboot = true;
    int32_t linkType = 0;
    int32_t bootLoaderWord = 1;  // 0x2C0007
    std::string baudRate = "115200";
    bool projectWriteAccepted = true;
    // Erase-check values per checksum word (0x210000..0x210002) after an
    // erase of the area that uses it; a burn leaves its residue there.
    uint16_t eraseValues[3] = {1006, 60268, 0};
    // A residue added to the image's own checksum (0: a whole image checks good).
    uint16_t checksumOffset = 0;
    // Ticket status by request id (1 when not listed); kNever: no status.
    std::map<uint32_t, int32_t> statusById;
    // Verified requests of these ids are not queued (ticket 0).
    std::set<uint32_t> refuseQueueing;
    // Mode the drive answers from its second mode read on (-1: no change).
    int32_t modeFromSecondRead = -1;
    // The status of an erase request (the flash-data request stays 1).
    int32_t eraseStatus = 1;
    // The link is down once the drive has come back from a reboot.
    bool lostAfterReboot = false;
    // Called when the reboot request arrives.
    std::function<void()> onReboot;

    // What the drive saw, in order. The worker writes it while a test may
    // read it, so it is only reached through these.
    std::vector<std::string> Journal() const
    {
        std::lock_guard guard(journalLock_);
        return journal_;
    }
    void ClearJournal()
    {
        std::lock_guard guard(journalLock_);
        journal_.clear();
    }
    // Burned bytes by memory-area word.
    std::map<int32_t, std::string> areas;
    int32_t verifiedModeReads = 0;
    int32_t checksumRequests = 0;
    int32_t checksumReads = 0;
    int32_t projectReads = 0;
    int32_t projectWrites = 0;
    std::atomic<int32_t> reboots{0};

    bool IsConnected() override { return connected; }

    bool QueueRead(uint32_t code) override
    {
        if (!connected)
            return false;
        Read(code & kIdMask);
        return true;
    }

    bool QueueWrite(uint32_t code) override
    {
        if (!connected)
            return false;
        Write(code & kIdMask);
        return true;
    }

    uint32_t QueueVerifiedRead(uint32_t code) override
    {
        const uint32_t id = code & kIdMask;
        if (!connected || refuseQueueing.count(id) != 0)
            return 0;
        if (id == 0x200000)
            ++verifiedModeReads;
        if (id == 0x40210000)
            ++checksumRequests;
        const int32_t status = StatusOf(id);
        if (status == 1)
            Read(id);
        return NewTicket(status);
    }

    uint32_t QueueVerifiedWrite(uint32_t code) override
    {
        const uint32_t id = code & kIdMask;
        if (!connected || refuseQueueing.count(id) != 0)
            return 0;
        int32_t status = StatusOf(id);
        if (status == 1)
            status = Write(id);
        return NewTicket(status);
    }

    bool TakeTicketStatus(uint32_t ticket, int32_t* status) override
    {
        std::lock_guard guard(lock_);
        const auto at = tickets_.find(ticket);
        if (at == tickets_.end() || at->second == kNever)
            return false;
        *status = at->second;
        tickets_.erase(at);
        return true;
    }

    uint32_t QueueControlWordWrite(uint32_t code, bool verified) override
    {
        if (!connected || (verified && refuseQueueing.count(0x130000) != 0))
            return 0;
        const uint32_t id = code & kIdMask;
        const int32_t status = verified ? StatusOf(0x130000) : 1;
        if (status == 1 || !verified)
            Record("control word", store_.GetPackedBytes(id));
        return verified ? NewTicket(status) : 1;
    }

    void SetNormalTimeOut() override { Note("normal time-out"); }
    void ExtendTimeOut() override { Note("extended time-out"); }
    std::string GetBaudRate() override { return baudRate; }
    void AttemptToConnect() override { connected = mode >= 0; }
    void DrainQueue() override
    {
        Note("drain");
        connected = false;
    }
    bool ReadAllBlocksFromDrive() override
    {
        ++projectReads;
        Note("project read");
        return true;
    }
    bool WriteProjectBlocks(const std::string&) override
    {
        ++projectWrites;
        int32_t powerUp = 0;
        store_.GetParameterValueInt(0x2A0000, powerUp);
        Note("project write, power-up " + std::to_string(powerUp));
        return projectWriteAccepted;
    }
    int32_t GetLinkInterfaceType() override { return linkType; }
    void OpenLinkPort() override {}
    void PurgeLinkRxQueue() override {}
    void RestoreLinkRxTimeOut() override {}

    // The 16-bit sum of an image's little-endian words (the drive's rule).
    static uint16_t ImageSum(const std::string& image)
    {
        uint16_t sum = 0;
        for (std::size_t i = 0; i + 1 < image.size(); i += 2)
            sum =
                static_cast<uint16_t>(sum + (static_cast<uint8_t>(image[i]) | static_cast<uint8_t>(image[i + 1]) << 8));
        return sum;
    }
    // An image of `size` bytes whose words sum to 0.
    static std::string ZeroSumImage(std::size_t size, uint8_t fill = 0x5A)
    {
        std::string image(size, static_cast<char>(fill));
        if (size >= 2) {
            image[size - 2] = 0;
            image[size - 1] = 0;
            const uint16_t rest = static_cast<uint16_t>(0u - ImageSum(image));
            image[size - 2] = static_cast<char>(rest & 0xFF);
            image[size - 1] = static_cast<char>(rest >> 8);
        }
        return image;
    }

private:
    int32_t StatusOf(uint32_t id) const
    {
        const auto at = statusById.find(id);
        return at == statusById.end() ? 1 : at->second;
    }

    uint32_t NewTicket(int32_t status)
    {
        std::lock_guard guard(lock_);
        const uint32_t ticket = ++lastTicket_;
        tickets_[ticket] = status;
        return ticket;
    }

    int32_t Value(uint32_t id)
    {
        int32_t value = 0;
        store_.GetParameterValueInt(id, value);
        return value;
    }

    void Record(const std::string& what, const std::vector<uint8_t>& bytes)
    {
        std::string line = what;
        for (uint8_t byte : bytes) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", byte);
            line += hex;
        }
        Note(line);
    }

    // Which checksum word an erased area's image is checked in.
    static int ChecksumWordOf(int32_t area)
    {
        switch (area) {
        case 0x1111:
            return 0;
        case 0x2222:
            return 1;
        case 0x3333:
        case 0x4444:
        case 0x6666:
            return 2;
        default:
            return -1;
        }
    }

    void Read(uint32_t id)
    {
        switch (id) {
        case 0x200000:
            if (modeFromSecondRead >= 0 && ++modeReads_ >= 2)
                mode = modeFromSecondRead;
            store_.SetParameterValueInt(0x200000, mode);
            break;
        case 0x2C0007:
            store_.SetParameterValueInt(0x2C0007, bootLoaderWord);
            break;
        case 0x40210000:
            ++checksumReads;
            [[fallthrough]];
        case 0x210000:
        case 0x210001:
        case 0x210002:
            for (int i = 0; i < 3; ++i)
                store_.SetParameterValueInt(0x210000 + i, checksums_[i]);
            break;
        default:
            break;
        }
    }

    // Performs a write; the status the drive answers.
    int32_t Write(uint32_t id)
    {
        switch (id) {
        case 0x200001:
            if (Value(0x200000) == 1 && static_cast<uint32_t>(Value(0x200001)) == qvx::guard::kBootloaderModeCommand) {
                Note("boot-loader switch");
                mode = 1;
                return 1;
            }
            Note("refused mode change");
            return 5;
        case 0x220000: {
            const int32_t word = Value(0x220000);
            const int word16 = ChecksumWordOf(word);
            if (word >= 0x1111 && (word % 0x1111) == 0) {
                Note("erase " + std::to_string(word));
                currentArea_ = word;
                areas[word].clear();
                if (word16 >= 0)
                    checksums_[word16] = eraseValues[word16];
                return eraseStatus;
            } else {
                Note("flash data " + std::to_string(word));
            }
            return 1;
        }
        case 0x100000:
        case 0x550000: {
            const std::vector<uint8_t> bytes = store_.GetPackedBytes(id);
            std::string& image = areas[currentArea_];
            image.append(bytes.begin(), bytes.end());
            const int word16 = ChecksumWordOf(currentArea_);
            if (word16 >= 0)
                checksums_[word16] = static_cast<uint16_t>(ImageSum(image) + checksumOffset);
            return 1;
        }
        case 0x40200000:
            ++reboots;
            Note("reboot");
            if (onReboot)
                onReboot();
            if (!answerReboot)
                return kNever;
            mode = modeAfterReboot;
            if (lostAfterReboot)
                connected = false;
            return 1;
        default:
            Record("write " + std::to_string(id), store_.GetPackedBytes(id));
            return 1;
        }
    }

    void Note(std::string line)
    {
        std::lock_guard guard(journalLock_);
        journal_.push_back(std::move(line));
    }

    CDriveParameterStore& store_;
    std::mutex lock_;
    mutable std::mutex journalLock_;
    std::vector<std::string> journal_;
    uint32_t lastTicket_ = 0;
    std::map<uint32_t, int32_t> tickets_;
    int32_t currentArea_ = 0;
    int32_t modeReads_ = 0;
    uint16_t checksums_[3] = {};
};
