// The simulated drive as a CANopen node, asked over the virtual CAN bus as a
// master asks: the objects every master reads first, the refusal of a write
// to a read-only object, and the modes of operation display.

#include "tools/drivesim/CanOpenNode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/can/CanLib.h"
#include "tools/drivesim/CanObjectTable.h"
#include "tools/drivesim/Cia402StateMachine.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/MovingMotor.h"
#include "tools/drivesim/ScopeTraceRecorder.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {
namespace can_open_node_test {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr std::uint8_t kNode = 7;
constexpr std::uint32_t kReadOnly = 0x06010002;

// An SDO answer: the value read (or 0 written) or the abort code.
struct SdoResult {
    std::optional<std::uint32_t> abort;
    std::uint32_t value = 0;
};

std::uint32_t Word32(const std::uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

class CanOpenNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qvx-node-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        qvx::can::SetVirtualCanFolder(folder_);
        canInitializeLibrary();
    }
    void TearDown() override
    {
        if (master_ >= 0)
            canClose(master_);
        drive_.reset();
        qvx::can::SetVirtualCanFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The drive as the builder makes it, with `profile`, as node kNode; and
    // the master's own place on the bus.
    void Start(const drivesim::DriveProfile& profile, std::optional<drivesim::MovingMotor::Options> motor = {})
    {
        drivesim::DriveSetup setup;
        setup.profile = profile;
        setup.behaviours.motor = motor;
        drive_ = std::make_unique<drivesim::SimulatedDrive>(setup);
        node_ = drive_->StartCan(0, canBITRATE_1M, kNode);
        ASSERT_NE(node_, nullptr);
        master_ = canOpenChannel(0, 0);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(canSetBusParams(master_, canBITRATE_1M, 0, 0, 0, 0, 0), canOK);
        ASSERT_EQ(canBusOn(master_), canOK);
    }

    // One expedited request and the node's answer to it (other frames on
    // the bus, heartbeats among them, are passed by).
    SdoResult Transfer(const Bytes& request)
    {
        SdoResult result;
        result.abort = 0xFFFFFFFF;
        EXPECT_EQ(canWriteWait(master_, 0x600 + kNode, request.data(), 8, 0, 1000), canOK);
        std::int32_t id = 0;
        std::uint8_t data[8] = {};
        std::uint32_t dlc = 0;
        while (canReadWait(master_, &id, data, &dlc, nullptr, nullptr, 5000) == canOK) {
            if (id != 0x580 + kNode)
                continue;
            if (data[0] == 0x80)
                result.abort = Word32(data + 4);
            else
                result.abort.reset();
            result.value = Word32(data + 4);
            return result;
        }
        ADD_FAILURE() << "no answer";
        return result;
    }
    SdoResult Read(std::uint16_t index, std::uint8_t sub)
    {
        return Transfer(
            {0x40, static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8), sub, 0, 0, 0, 0});
    }
    // An expedited download of `bytes` bytes that says its size.
    SdoResult Write(std::uint16_t index, std::uint8_t sub, std::uint32_t value, std::size_t bytes)
    {
        Bytes request = {static_cast<std::uint8_t>(0x23 | ((4 - bytes) << 2)), static_cast<std::uint8_t>(index),
                         static_cast<std::uint8_t>(index >> 8), sub};
        for (int i = 0; i < 4; ++i)
            request.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        return Transfer(request);
    }
    std::uint32_t ReadValue(std::uint16_t index, std::uint8_t sub)
    {
        const SdoResult result = Read(index, sub);
        EXPECT_FALSE(result.abort.has_value())
            << std::hex << index << ":" << int(sub) << " aborted with " << result.abort.value_or(0);
        return result.value;
    }

    std::string folder_;
    std::unique_ptr<drivesim::SimulatedDrive> drive_;
    drivesim::CanOpenNode* node_ = nullptr;
    canHandle master_ = -1;
};

drivesim::DriveProfile CanOpenProfile()
{
    drivesim::DriveProfile profile;
    profile.serialNumber = "48213-00771";
    profile.versionWord = 2304;
    profile.variantWord = 1;
    return profile;
}

TEST_F(CanOpenNodeTest, TheObjectsEveryMasterReadsFirstComeFromTheDrive)
{
    Start(CanOpenProfile());
    EXPECT_EQ(ReadValue(0x1000, 0), 0x00020192u);  // a servo drive of profile 402
    EXPECT_EQ(ReadValue(0x1000, 0) & 0xFFFF, 402u);
    EXPECT_EQ(ReadValue(0x1018, 0), 4u);
    EXPECT_EQ(ReadValue(0x1018, 1), drivesim::kCanVendorId);
    EXPECT_EQ(ReadValue(0x1018, 2), 0x0300u);  // the control board's hardware id
    EXPECT_EQ(ReadValue(0x1018, 3), (2304u << 16) | 1u);
    EXPECT_EQ(ReadValue(0x1018, 4), 821300771u);  // the last nine digits of 48213-00771
    EXPECT_EQ(Read(0x1018, 5).abort, drivesim::CanOpenNode::kAbortNoSubIndex);

    // The identity follows the images the drive holds, not the profile it
    // was built with.
    drivesim::DriveProfile other = CanOpenProfile();
    other.serialNumber = "SN 12345";
    other.versionWord = 2410;
    other.variantWord = 0;
    drive_->Sim().SetBlockImage(drivesim::DriveProfile::kControlBoardIndex, other.ControlBoardImage());
    drive_->Sim().SetBlockImage(drivesim::DriveProfile::kFirmwareIndex, other.FirmwareImage());
    EXPECT_EQ(ReadValue(0x1018, 3), 2410u << 16);
    EXPECT_EQ(ReadValue(0x1018, 4), 12345u);

    // The error register shows a fault of the power stage.
    EXPECT_EQ(ReadValue(0x1001, 0), 0u);
    node_->PowerStateMachine().SetState(drivesim::Cia402StateMachine::State::Fault);
    EXPECT_EQ(ReadValue(0x1001, 0), 1u);
    node_->PowerStateMachine().SetState(drivesim::Cia402StateMachine::State::SwitchOnDisabled);
    EXPECT_EQ(ReadValue(0x1001, 0), 0u);

    // The heartbeat time is kept, and while it is set the node beats with
    // its state (pre-operational).
    EXPECT_EQ(ReadValue(0x1017, 0), 0u);
    EXPECT_FALSE(Write(0x1017, 0, 20, 2).abort.has_value());
    EXPECT_EQ(ReadValue(0x1017, 0), 20u);
    int beats = 0;
    std::int32_t id = 0;
    std::uint8_t data[8] = {};
    std::uint32_t dlc = 0;
    while (beats < 3 && canReadWait(master_, &id, data, &dlc, nullptr, nullptr, 5000) == canOK) {
        if (id != 0x700 + kNode)
            continue;
        EXPECT_EQ(dlc, 1u);
        EXPECT_EQ(data[0], 0x7F);
        ++beats;
    }
    EXPECT_EQ(beats, 3);
    EXPECT_FALSE(Write(0x1017, 0, 0, 2).abort.has_value());
    EXPECT_EQ(ReadValue(0x1017, 0), 0u);
}

TEST_F(CanOpenNodeTest, BelowTheLevelWithFirmwareNumbersTheRevisionIsZero)
{
    drivesim::DriveProfile profile = CanOpenProfile();
    profile.featureLevel = 8;
    Start(profile);
    EXPECT_EQ(ReadValue(0x1018, 3), 0u);
    EXPECT_EQ(ReadValue(0x1018, 4), 821300771u);
}

TEST_F(CanOpenNodeTest, AWriteToAReadOnlyObjectAbortsAndChangesNothing)
{
    Start(CanOpenProfile());
    const struct {
        std::uint16_t index;
        std::uint8_t sub;
        std::size_t bytes;
    } readOnly[] = {{0x1000, 0, 4}, {0x1001, 0, 1}, {0x1018, 0, 1}, {0x1018, 1, 4}, {0x1018, 2, 4}, {0x1018, 3, 4},
                    {0x1018, 4, 4}, {0x6041, 0, 2}, {0x6061, 0, 1}, {0x6064, 0, 4}, {0x606C, 0, 4}, {0x6077, 0, 2}};
    for (const auto& object : readOnly) {
        SCOPED_TRACE(::testing::Message() << std::hex << object.index << ":" << int(object.sub));
        const std::uint32_t before = ReadValue(object.index, object.sub);
        EXPECT_EQ(Write(object.index, object.sub, 0x5A, object.bytes).abort, kReadOnly);
        EXPECT_EQ(ReadValue(object.index, object.sub), before);
    }
    // As the drive's own read-only blocks do.
    EXPECT_EQ(Write(0x2027, 1, 0, 2).abort, kReadOnly);
}

TEST_F(CanOpenNodeTest, TheModesOfOperationDisplayFollowsTheModesTheDriveHas)
{
    Start(CanOpenProfile());
    EXPECT_EQ(ReadValue(0x6061, 0), 0u);
    const struct {
        std::int8_t mode;
        bool has;
    } modes[] = {{1, true},  {3, true},   {4, true},  {6, true},  {7, true},   {8, true}, {9, true},   {10, true},
                 {-1, true}, {-20, true}, {2, false}, {5, false}, {11, false}, {0, true}, {127, false}};
    std::uint8_t shown = 0;
    for (const auto& m : modes) {
        SCOPED_TRACE(int(m.mode));
        const auto code = static_cast<std::uint8_t>(m.mode);
        EXPECT_FALSE(Write(0x6060, 0, code, 1).abort.has_value());
        EXPECT_EQ(ReadValue(0x6060, 0), code);
        if (m.has)
            shown = code;
        EXPECT_EQ(ReadValue(0x6061, 0), shown);
    }
}

// A CANopen master moves the drive's motor through the profile modes, and
// the position and velocity actual values and the statusword's "target
// reached" follow the motor, read over the bus. Drive time runs 10 ms a
// request.
TEST_F(CanOpenNodeTest, AMasterMovesTheMotorInProfileVelocityAndProfilePosition)
{
    drivesim::MovingMotor::Options motor;
    motor.secondsPerAccess = 0.01;
    Start(CanOpenProfile(), motor);
    const drivesim::MovingMotor& turning = *drive_->Motor();
    const double rate = turning.Servo().LoopRate();
    const auto position = [this] { return static_cast<std::int32_t>(ReadValue(0x6064, 0)); };
    constexpr std::uint32_t kTargetReached = 0x0400;

    // Profile velocity at 5 counts a loop sample (16 fraction bits), the
    // power stage switched on by the standard's steps.
    EXPECT_FALSE(Write(0x6060, 0, 3, 1).abort.has_value());
    EXPECT_FALSE(Write(0x60FF, 0, 5u << 16, 4).abort.has_value());
    for (const std::uint32_t control : {0x06u, 0x07u, 0x0Fu})
        EXPECT_FALSE(Write(0x6040, 0, control, 2).abort.has_value());
    EXPECT_EQ(ReadValue(0x6041, 0) & 0x6F, 0x27u) << "operation enabled";
    const std::int32_t before = position();
    for (int i = 0; i < 50; ++i)
        ReadValue(0x6041, 0);
    const auto velocity = static_cast<std::int32_t>(ReadValue(0x606C, 0));
    EXPECT_NEAR(velocity / 65536.0, 5.0, 0.1) << "counts a loop sample";
    EXPECT_NEAR(turning.Servo().Velocity(), 5.0 * rate, 0.02 * 5.0 * rate);
    EXPECT_NE(ReadValue(0x6041, 0) & kTargetReached, 0u) << "at the target velocity";
    const std::int32_t moved = position();
    EXPECT_GT(moved - before, 0.4 * 5.0 * rate) << "half a second at 5 counts a sample";
    EXPECT_NEAR(moved, turning.Servo().Position(), 1.0);

    // Profile position: the motor comes to rest, then each new set-point
    // moves it to the target, absolute and then relative.
    EXPECT_FALSE(Write(0x60FF, 0, 0, 4).abort.has_value());
    EXPECT_FALSE(Write(0x6060, 0, 1, 1).abort.has_value());
    for (int i = 0; i < 30; ++i)
        ReadValue(0x6041, 0);
    const std::int32_t rest = position();
    const struct {
        std::int32_t target;
        bool relative;
        std::int32_t end;
    } moves[] = {{rest + 30000, false, rest + 30000}, {-12000, true, rest + 18000}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.target);
        EXPECT_FALSE(Write(0x607A, 0, static_cast<std::uint32_t>(move.target), 4).abort.has_value());
        EXPECT_FALSE(Write(0x6040, 0, move.relative ? 0x5F : 0x1F, 2).abort.has_value());
        EXPECT_FALSE(Write(0x6040, 0, 0x0F, 2).abort.has_value());
        EXPECT_EQ(ReadValue(0x6041, 0) & kTargetReached, 0u) << "under way";
        for (int i = 0; i < 100 && (ReadValue(0x6041, 0) & kTargetReached) == 0; ++i) {
        }
        EXPECT_NE(ReadValue(0x6041, 0) & kTargetReached, 0u);
        EXPECT_NEAR(position(), move.end, 20.0);
    }
}

// The oscilloscope's trace object reads what the drive's recorder holds, by
// the layout of the drive's level: below level 47 the state (1) and the word
// count (2) on sub-indexes of their own, from 47 the 32-bit status (state in
// the low half, count in the high) at sub-index 1. Here a recording of 40
// words is armed and complete.
TEST_F(CanOpenNodeTest, TheTraceObjectAnswersTheRecordersStateAndCountAtEachLevel)
{
    struct Case {
        std::uint32_t level;
        std::uint8_t sub;
        std::uint32_t expected;
    };
    const Case cases[] = {{46, 1, 0}, {46, 2, 40}, {47, 1, 40u << 16}, {54, 1, 40u << 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", sub-index " + std::to_string(c.sub));
        if (master_ >= 0)
            canClose(master_);
        master_ = -1;
        drive_.reset();
        drivesim::DriveProfile profile = CanOpenProfile();
        profile.featureLevel = c.level;
        ASSERT_NO_FATAL_FAILURE(Start(profile));
        drivesim::ScopeTraceRecorder* scope = drive_->Scope();
        ASSERT_NE(scope, nullptr);
        scope->SetRecording(std::vector<std::uint16_t>(40, 0x1234));
        scope->SetBusyPolls(0);
        ASSERT_EQ(drive_->Sim().WriteCommand(drivesim::ScopeTraceRecorder::kSetUpIndex,
                                             Bytes(drivesim::ScopeTraceRecorder::kSetUpBytes, 0)),
                  std::optional<std::uint8_t>(drivesim::kStatusSuccess));
        EXPECT_EQ(ReadValue(0x20B0, c.sub), c.expected);
    }
}

}  // namespace can_open_node_test
}  // namespace
