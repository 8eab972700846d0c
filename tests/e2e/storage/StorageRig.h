#pragma once
// A drive session wired over a pty to a simulated drive whose storage
// areas and serial encoder are DriveStorage's, and a reading of the
// storage traffic in the simulator's journal.

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/e2e/session/BlockSession.h"
#include "tests/e2e/session/SessionRig.h"
#include "tools/drivesim/DriveStorage.h"

namespace storagerig {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint16_t kPointersIndex = 0xDF;
inline constexpr std::uint16_t kUserWindowIndex = 0xE0;
inline constexpr std::uint16_t kMotionAddressIndex = 0xDD;
inline constexpr std::uint16_t kMotionWindowIndex = 0xDE;
inline constexpr std::uint16_t kDynamicProgramIndex = 0xCA;

inline drivesim::DriveProfile StorageProfile(std::uint32_t userBytes, std::uint32_t motionBytes, std::uint32_t level)
{
    drivesim::DriveProfile profile = sessionrig::ProfileOfLevel(level);
    profile.fileStorageAreaSize = userBytes;
    profile.motionEngineStorageAreaSize = motionBytes;
    return profile;
}

// The drive's storage areas, and what else the rig's user asks for.
inline drivesim::DriveBehaviours WithStorage(drivesim::DriveBehaviours behaviours = drivesim::DriveBehaviours::None())
{
    behaviours.storage = true;
    return behaviours;
}

class StorageRig {
public:
    // `pvtStepsPerSecond`: the PVT generator's clock when the behaviours
    // have one (none: the builder's).
    StorageRig(std::uint32_t userBytes, std::uint32_t motionBytes, std::uint32_t level = 54,
               drivesim::DriveBehaviours behaviours = WithStorage(),
               std::optional<double> pvtStepsPerSecond = std::nullopt)
        : rig_(StorageProfile(userBytes, motionBytes, level), {}, WithStorage(behaviours), pvtStepsPerSecond)
    {
    }

    bool Connect() { return rig_.Connect(); }
    CDriveSession& Session() { return rig_.Session(); }
    CDriveParameterStore& Store() { return rig_.Store(); }
    drivesim::DriveSimulator& Sim() { return rig_.Sim(); }
    drivesim::DriveStorage& Storage() { return *rig_.Drive().Storage(); }
    sessionrig::SessionRig& Rig() { return rig_; }

    // The project names the drive's release (the motion-engine storage is
    // there from release 7.0 on).
    void SetProjectRelease(std::uint32_t number)
    {
        std::lock_guard guard(Store().StoreLock());
        Store().controlBoardFirmwareValues.releaseNumber = number;
    }

private:
    sessionrig::SessionRig rig_;
};

inline std::uint32_t Le32(const Bytes& data, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && at + i < data.size(); ++i)
        value |= static_cast<std::uint32_t>(data[at + i]) << (8 * i);
    return value;
}

struct Traffic {
    std::size_t windowReads = 0;
    std::size_t windowWrites = 0;
    // The first user memory pointer written: the read pointer of a 4-byte
    // write, the write pointer of an 8-byte one; -1 when none was.
    std::int64_t firstPointer = -1;
    std::vector<std::uint32_t> motionAddresses;
    std::vector<Bytes> motionWindows;
    std::size_t motionWindowReads = 0;
};

inline Traffic TrafficOf(const std::vector<drivesim::JournalEntry>& journal)
{
    Traffic t;
    for (const drivesim::JournalEntry& e : journal) {
        const bool write = e.request.operation == drivesim::kOperationWrite;
        switch (e.request.index) {
        case kUserWindowIndex:
            ++(write ? t.windowWrites : t.windowReads);
            break;
        case kPointersIndex:
            if (write && t.firstPointer < 0)
                t.firstPointer = Le32(e.request.data, e.request.data.size() >= 8 ? 4 : 0);
            break;
        case kMotionAddressIndex:
            if (write)
                t.motionAddresses.push_back(Le32(e.request.data, 0));
            break;
        case kMotionWindowIndex:
            if (write)
                t.motionWindows.push_back(e.request.data);
            else
                ++t.motionWindowReads;
            break;
        default:
            break;
        }
    }
    return t;
}

}  // namespace storagerig
