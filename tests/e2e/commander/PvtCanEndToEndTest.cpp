// The PVT commander on a CAN link: the program's drive adapter on the real
// server object, connected over the virtual CAN bus to the CANopen node of a
// simulated drive. The link carries positions and velocities in 24 bits and
// times of 2 to 255 ms, and the commander checks its points against that.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "PvtPointCases.h"
#include "VirtualDriveClock.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/commander/PVTCommander.h"
#include "app/model/host/CANChannel.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/units/UnitDefinitions.h"
#include "platform/can/CanLib.h"
#include "platform/com/ComPtr.h"
#include "server/session/Pellix.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

using qvx_drive::PVTCommander;

constexpr std::uint8_t kNode = 5;
constexpr std::uint32_t kLevel = 36;

class PvtOnCan : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        DefineUnits();
        qvx_drive::RegisterTransferFactories();
    }
    void SetUp() override
    {
        char pattern[] = "/tmp/qvx-pvtcan-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::create_directories(folder_ + "/registry");
        ::setenv("QVX_REGISTRY_DIR", (folder_ + "/registry").c_str(), 1);
        qvx::can::SetVirtualCanFolder(folder_ + "/can");

        drivesim::DriveProfile profile;
        profile.featureLevel = kLevel;
        profile.firmwareText = "QVX300 43.0 1";
        profile.releaseNumber = 43;
        profile.versionWord = 43;
        // The profile's images alone: the points are checked before they reach the drive.
        drive_ = std::make_unique<drivesim::SimulatedDrive>(drivesim::DriveSetup::ProfileOnly(profile));
        node_ = drive_->StartCan(0, canBITRATE_1M, kNode);
        ASSERT_NE(node_, nullptr);

        ASSERT_EQ(qvx::com::CreateComObject<CPellix>(&pellix_), S_OK);
        adapter_ = std::make_unique<kv_drive::COMDriveAdapter>(pellix_.p, nullptr, &clock_);
        adapter_->SetChannel(&channel_);
        ASSERT_TRUE(adapter_->ApplyChannel());
        ASSERT_EQ(pellix_->SetDriveAddress(kNode), S_OK);
        ASSERT_TRUE(adapter_->Connect());
    }
    void TearDown() override
    {
        if (adapter_) {
            qvx_drive::IDataRequester* key = adapter_.get();
            kv_drive::ReleaseTransferManager(key);
            adapter_->Disconnect();
            adapter_.reset();
            qvx_drive::ReleaseDriveModels(key);
        }
        kv_drive::COMDriveAdapter::lastChannel = nullptr;
        pellix_.Release();  // the object's threads end before the node goes
        if (node_)
            node_->Stop();
        node_ = nullptr;
        drive_.reset();
        qvx::can::SetVirtualCanFolder("");
        ::unsetenv("QVX_REGISTRY_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string folder_;
    std::unique_ptr<drivesim::SimulatedDrive> drive_;
    drivesim::CanOpenNode* node_ = nullptr;  // the drive's CAN node
    CComPtr<IPellix> pellix_;
    VirtualDriveClock clock_;
    qvx_host::CANChannel channel_;
    std::unique_ptr<kv_drive::COMDriveAdapter> adapter_;
};

TEST_F(PvtOnCan, PointsAreCheckedAgainstTheLimitsOfTheCanLink)
{
    ASSERT_TRUE(adapter_->IsCanInterface());
    PVTCommander commander(adapter_.get(), &clock_);
    EXPECT_EQ(commander.GetPositionMaximum(), 8388607.0);
    EXPECT_EQ(commander.GetPositionMinimum(), -8388607.0);
    EXPECT_EQ(commander.GetVelocityMaximum(), 8388607.0);
    EXPECT_EQ(commander.GetVelocityMinimum(), -8388607.0);
    EXPECT_EQ(commander.GetTimeMaximum(), 255);
    EXPECT_EQ(commander.GetTimeMinimum(), 2);
    const pvt_test::PointCase cases[] = {
        {{8388607.0, 0.0, 10}, PVTCommander::kAdded},
        {{8388608.0, 0.0, 10}, PVTCommander::kPositionOutside},
        {{-8388607.0, 0.0, 10}, PVTCommander::kAdded},
        {{-8388608.0, 0.0, 10}, PVTCommander::kPositionOutside},
        {{0.0, 8388607.0, 10}, PVTCommander::kAdded},
        {{0.0, 8388608.0, 10}, PVTCommander::kVelocityOutside},
        {{0.0, -8388608.0, 10}, PVTCommander::kVelocityOutside},
        {{0.0, 100.0, 2}, PVTCommander::kAdded},
        {{0.0, 100.0, 255}, PVTCommander::kAdded},
        {{0.0, 100.0, 1}, PVTCommander::kTimeOutside},
        {{0.0, 100.0, 256}, PVTCommander::kTimeOutside},
        // At rest the time is not tested.
        {{0.0, 0.0, 1000}, PVTCommander::kAdded},
        // The position test comes first, then the velocity.
        {{8388608.0, 8388608.0, 1}, PVTCommander::kPositionOutside},
        {{0.0, 8388608.0, 1}, PVTCommander::kVelocityOutside},
    };
    pvt_test::ExpectPointAnswers(commander, cases);
}

}  // namespace
