#pragma once
// A drive session on the virtual CAN bus, connected to the CANopen node of a
// simulated drive of one feature level, and the round trip of parameter
// blocks through it: what the end-to-end tests of blocks over CAN share.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "server/params/ParameterData.h"
#include "server/session/DriveSession.h"
#include "server/store/DriveParameterStore.h"
#include "tests/e2e/can/CanSessionRig.h"
#include "tests/e2e/engine/EngineRig.h"
#include "tests/e2e/session/OnlyBehaviours.h"
#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace sessionrig {

class CanSessionRig {
public:
    // The drive of `profile`, its catalogued blocks those of its level, as
    // node `node` on a bus of its own, with the behaviours asked for (none
    // unless told; those that serve a node serve this one).
    explicit CanSessionRig(const drivesim::DriveProfile& profile, std::uint8_t node = 5,
                           drivesim::DriveBehaviours behaviours = drivesim::DriveBehaviours::None(),
                           std::optional<double> pvtStepsPerSecond = std::nullopt)
        : bus_(folder_.Prefix() + "can"),
          level_(profile.featureLevel),
          nodeId_(node),
          drive_(Setup(profile, behaviours, pvtStepsPerSecond)),
          sim_(drive_.Sim()),
          node_(*drive_.MakeCan(node)),
          settings_(folder_.Prefix())
    {
    }

    // Starts the node at 1 Mbit/s and connects a new session to it over
    // channel "0" at that rate (up to `probes` probes).
    bool Connect(int probes = 3)
    {
        if (!node_.Start(0, canBITRATE_1M))
            return false;
        session_ = std::make_unique<CDriveSession>(settings_);
        return cansessionrig::OpenAndConnect(*session_, nodeId_, probes);
    }

    // The request's ticket ended with success and the manager is idle again;
    // otherwise what went wrong, with the link's log.
    testing::AssertionResult Verified(bool write, std::uint32_t code)
    {
        using namespace std::chrono_literals;
        std::uint32_t ticket = 0;
        std::int32_t status = 0;
        const bool queued =
            write ? session_->QueueVerifiedWrite(code, &ticket) : session_->QueueVerifiedRead(code, &ticket);
        const bool ended = queued && session_->WaitTicket(ticket, 20s, &status);
        const bool idle = ended && session_->Manager().WaitForIdle(20s);
        if (idle && status == 1)
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << (!queued  ? "not queued"
                   : !ended ? "no status"
                   : !idle  ? "not idle"
                            : "")
               << " status " << status << ", connected " << session_->IsConnected() << "; the link's log:\n"
               << folder_.Read("CommErr.txt");
    }

    std::uint32_t Level() const { return level_; }
    drivesim::SimulatedDrive& Drive() { return drive_; }
    drivesim::DriveSimulator& Sim() { return sim_; }
    drivesim::CanOpenNode& Node() { return node_; }
    CDriveSession& Session() { return *session_; }
    CDriveParameterStore& Store() { return session_->Store(); }

private:
    static drivesim::DriveSetup Setup(const drivesim::DriveProfile& profile, drivesim::DriveBehaviours behaviours,
                                      std::optional<double> pvtStepsPerSecond)
    {
        drivesim::DriveSetup setup = drivesim::DriveSetup::ProfileOnly(profile);
        setup.behaviours = behaviours;
        if (pvtStepsPerSecond)
            setup.pvtStepsPerSecond = *pvtStepsPerSecond;
        return setup;
    }

    // The process's virtual bus folder, set while the rig lives: the first
    // member to come and the last to go.
    struct BusFolder {
        explicit BusFolder(const std::string& folder) { qvx::can::SetVirtualCanFolder(folder); }
        ~BusFolder() { qvx::can::SetVirtualCanFolder(""); }
        BusFolder(const BusFolder&) = delete;
        BusFolder& operator=(const BusFolder&) = delete;
    };

    enginerig::TempFolder folder_;
    BusFolder bus_;
    std::uint32_t level_;
    std::uint8_t nodeId_;
    // The profile's images alone, its node started at the connection: the
    // tests look at the blocks that cross the bus.
    drivesim::SimulatedDrive drive_;
    drivesim::DriveSimulator& sim_;
    drivesim::CanOpenNode& node_;
    enginerig::FixedSettings settings_;
    std::unique_ptr<CDriveSession> session_;
};

// A block of the drive, by its block id and the serial index of its image.
struct CanBlock {
    const char* name;
    std::uint32_t blockId;
    std::uint16_t serialIndex;
};

// An image of a block as the drive lays it out, different for each seed.
using BlockPattern = std::function<std::vector<std::uint8_t>(const drivesim::CatalogLayout&, std::uint8_t seed)>;

// Each block the drive has at the rig's level travels whole both ways: a
// pattern in the drive is read and held byte for byte, then written into a
// drive that forgot it (a read-only block is only read). A block the level
// lacks fails, unless `absentAllowed`.
inline void ExpectBlocksTravelWhole(CanSessionRig& rig, const std::vector<CanBlock>& blocks,
                                    const BlockPattern& patternOf, bool absentAllowed)
{
    std::uint8_t seed = 3;
    for (const CanBlock& b : blocks) {
        SCOPED_TRACE(b.name);
        const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(b.serialIndex);
        ASSERT_TRUE(entry.has_value());
        const drivesim::CatalogLayout* layout = entry->LayoutAt(rig.Level());
        if (layout == nullptr && absentAllowed)
            continue;
        ASSERT_NE(layout, nullptr);
        const std::vector<std::uint8_t> pattern = patternOf(*layout, seed++);
        rig.Sim().SetBlockImage(b.serialIndex, pattern);
        ASSERT_TRUE(rig.Verified(false, b.blockId));
        CParameterData* block = rig.Store().BlockAt(b.blockId >> 16 & 0xFFF);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(rig.Store().GetPackedBytes(block->ReadEntryId()), pattern);
        if (!entry->writable)
            continue;
        rig.Sim().SetBlockImage(b.serialIndex, std::vector<std::uint8_t>(pattern.size(), 0));
        ASSERT_TRUE(rig.Verified(true, b.blockId));
        EXPECT_EQ(rig.Sim().GetBlockImage(b.serialIndex), pattern);
    }
}

}  // namespace sessionrig
