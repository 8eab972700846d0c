// The drive commands of a session on a CANopen link, against the whole
// simulated drive as the builder makes it (every behaviour attached) on the
// CANopen variant of its firmware, as the simulator program runs it: the
// bridge through the CiA 402 controlword, seen in the drive's own bridge
// status; store and restore through the drive's command objects.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "server/session/DriveSession.h"
#include "server/store/DriveParameterStore.h"
#include "tests/e2e/can/CanSessionRig.h"
#include "tests/e2e/engine/EngineRig.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/Cia402StateMachine.h"
#include "tools/drivesim/NonVolatileMemory.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

using namespace std::chrono_literals;
using State = drivesim::Cia402StateMachine::State;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kNode = 5;
// The drive's bridge status (bit 0: the bridge is active), and the block of
// its own control word.
constexpr std::uint32_t kBridgeStatus = 0xD0000;
constexpr std::uint16_t kAmplifierEnableIndex = 0x01;
// The signature block, which every store renews, and the current loop
// block (the motor type), which a restore brings back.
constexpr std::uint16_t kSignatureIndex = 0x0D;
constexpr std::uint16_t kCurrentLoopIndex = 0x34;

class CanDriveCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvx::can::SetVirtualCanFolder(folder_.Prefix() + "can");
        drivesim::DriveSetup setup;
        // The firmware the simulator program runs on a CANopen bus, whose
        // family gives the server the controlword but no statusword, so
        // that it enables with one controlword.
        cansessionrig::UseCanOpenFirmware(setup.profile);
        setup.profile.cia402EnablesAtOnce = true;
        drive_ = std::make_unique<drivesim::SimulatedDrive>(setup);
        node_ = drive_->StartCan(0, canBITRATE_1M, kNode);
        ASSERT_NE(node_, nullptr);
        session_ = std::make_unique<CDriveSession>(settings_);
        ASSERT_NO_FATAL_FAILURE(cansessionrig::Connect(*session_, kNode));
    }
    void TearDown() override
    {
        session_.reset();
        drive_.reset();
        qvx::can::SetVirtualCanFolder("");
    }

    // A value as the drive answers it now.
    std::int32_t Read(std::uint32_t code)
    {
        std::uint32_t ticket = 0;
        std::int32_t status = 0;
        EXPECT_TRUE(session_->QueueVerifiedRead(code, &ticket));
        EXPECT_TRUE(session_->WaitTicket(ticket, 20s, &status));
        EXPECT_EQ(status, 1) << std::hex << code;
        std::int32_t value = -1;
        session_->Store().GetParameterValueInt(code, value);
        return value;
    }
    bool Idle() { return session_->Manager().WaitForIdle(20s); }

    enginerig::TempFolder folder_;
    enginerig::FixedSettings settings_{folder_.Prefix()};
    std::unique_ptr<drivesim::SimulatedDrive> drive_;
    drivesim::CanOpenNode* node_ = nullptr;
    std::unique_ptr<CDriveSession> session_;
};

// The drive's power stage is one: the CiA 402 machine switches the same
// bridge that the drive's own control word does, and a CAN user sees it in
// the bridge status as on every other link.
TEST_F(CanDriveCommands, TheBridgeFollowsTheCia402StateMachine)
{
    drivesim::Cia402StateMachine& power = node_->PowerStateMachine();
    EXPECT_EQ(Read(kBridgeStatus) & 1, 0);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        session_->CommandEnableBridge();
        ASSERT_TRUE(Idle());
        EXPECT_EQ(power.GetState(), State::OperationEnabled);
        EXPECT_EQ(Read(kBridgeStatus) & 1, 1);

        session_->CommandDisableBridge();
        ASSERT_TRUE(Idle());
        EXPECT_EQ(power.GetState(), State::SwitchOnDisabled);
        EXPECT_EQ(Read(kBridgeStatus) & 1, 0);
    }

    // The drive's own control word holds the same bridge: whichever
    // command came last.
    session_->CommandEnableBridge();
    ASSERT_TRUE(Idle());
    ASSERT_EQ(Read(kBridgeStatus) & 1, 1);
    std::vector<std::uint8_t> control = drive_->Sim().GetBlockImage(kAmplifierEnableIndex).value();
    control[0] |= 1;  // the bridge inhibit
    drive_->Sim().SetBlockImage(kAmplifierEnableIndex, control);
    drive_->Sim().NoteAccess(kAmplifierEnableIndex, true);
    EXPECT_EQ(Read(kBridgeStatus) & 1, 0);
}

// The server sends each guard word as an expedited download that does not
// indicate its size; the drive takes its object's own size, so the series
// is whole and the store and the restore are carried out.
TEST_F(CanDriveCommands, StoreAndRestoreReachTheNonVolatileMemory)
{
    drivesim::NonVolatileMemory& memory = *drive_->Memory();
    const std::optional<Bytes> signature = drive_->Sim().GetBlockImage(kSignatureIndex);
    ASSERT_TRUE(signature.has_value());

    session_->StoreDriveParameter();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(memory.StoresAccepted(), 1u);
    EXPECT_EQ(memory.BrokenSeries(), 0u);
    EXPECT_NE(drive_->Sim().GetBlockImage(kSignatureIndex), signature);

    const std::optional<Bytes> stored = drive_->Sim().GetBlockImage(kCurrentLoopIndex);
    ASSERT_TRUE(stored.has_value());
    drive_->Sim().SetBlockImage(kCurrentLoopIndex, Bytes(stored->size(), 0x5A));
    session_->RestoreDriveParameter();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(memory.RestoresAccepted(), 1u);
    EXPECT_EQ(memory.BrokenSeries(), 0u);
    EXPECT_EQ(drive_->Sim().GetBlockImage(kCurrentLoopIndex), stored);
}

}  // namespace
