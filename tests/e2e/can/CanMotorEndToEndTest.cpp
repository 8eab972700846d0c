// The drive's motor commanded over a CANopen link as the program commands
// it: a session on the virtual CAN bus jogs the drive and runs its
// configuration 0 from an analog input, on the whole simulated drive as the
// builder makes it (its motor turning in drive time, 10 ms a request) on the
// CANopen variant of its firmware; the position actual value a master reads
// afterwards is where the motor stands.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "server/blocks/ScopeTraceData.h"
#include "server/session/DriveSession.h"
#include "server/store/DriveParameterStore.h"
#include "tests/e2e/can/CanSessionRig.h"
#include "tests/e2e/engine/EngineRig.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/MovingMotor.h"
#include "tools/drivesim/ScopeTraceRecorder.h"
#include "tools/drivesim/SimulatedDrive.h"
#include "tools/drivesim/catalog/CatalogAreas.h"

namespace {
namespace can_motor_test {

using namespace std::chrono_literals;

constexpr std::uint8_t kNode = 5;
// The drive's bridge status: a read of it is one request of drive time.
constexpr std::uint32_t kBridgeStatus = 0xD0000;
// The control-loop configuration (configuration 0's word and command
// input), and the analog inputs' configuration (input 0 of configuration 0:
// a 16-bit offset, then the 32-bit scale factor with 18 fraction bits).
constexpr std::uint16_t kControlLoopIndex = 0xD0;
constexpr std::uint8_t kConfigurationWordCode = 0x47;
constexpr std::uint8_t kCommandInputCode = 0x4D;
constexpr std::uint16_t kAnalogConfigurationIndex = 0x44;

class CanMotorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvx::can::SetVirtualCanFolder(folder_.Prefix() + "can");
        drivesim::DriveSetup setup;
        cansessionrig::UseCanOpenFirmware(setup.profile);
        setup.profile.cia402EnablesAtOnce = true;
        drivesim::MovingMotor::Options motor;
        motor.secondsPerAccess = 0.01;
        setup.behaviours.motor = motor;
        drive_ = std::make_unique<drivesim::SimulatedDrive>(setup);
        ASSERT_NE(drive_->StartCan(0, canBITRATE_1M, kNode), nullptr);
        session_ = std::make_unique<CDriveSession>(settings_);
        ASSERT_NO_FATAL_FAILURE(cansessionrig::Connect(*session_, kNode));
    }
    void TearDown() override
    {
        session_.reset();
        drive_.reset();
        qvx::can::SetVirtualCanFolder("");
    }

    // `seconds` of drive time: that many requests of the bridge status.
    void Run(double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds / 0.01); ++i) {
            std::uint32_t ticket = 0;
            std::int32_t status = 0;
            ASSERT_TRUE(session_->QueueVerifiedRead(kBridgeStatus, &ticket));
            ASSERT_TRUE(session_->WaitTicket(ticket, 20s, &status));
            ASSERT_EQ(status, 1);
        }
    }
    const drivesim::MovingMotor& Motor() { return *drive_->Motor(); }
    // The position actual value (0x6064) as a master reads it over the bus,
    // once the session has let go of it.
    std::optional<std::int32_t> PositionActual()
    {
        session_.reset();
        canInitializeLibrary();
        const canHandle master = canOpenChannel(0, 0);
        if (master < 0 || canSetBusParams(master, canBITRATE_1M, 0, 0, 0, 0, 0) != canOK || canBusOn(master) != canOK)
            return std::nullopt;
        const std::uint8_t request[8] = {0x40, 0x64, 0x60, 0, 0, 0, 0, 0};
        std::optional<std::int32_t> value;
        if (canWriteWait(master, 0x600 + kNode, request, 8, 0, 1000) == canOK) {
            std::int32_t id = 0;
            std::uint8_t data[8] = {};
            std::uint32_t dlc = 0;
            while (canReadWait(master, &id, data, &dlc, nullptr, nullptr, 5000) == canOK) {
                if (id != 0x580 + kNode)
                    continue;
                if (data[0] == 0x43)
                    value = static_cast<std::int32_t>(data[4] | data[5] << 8 | data[6] << 16 |
                                                      static_cast<std::uint32_t>(data[7]) << 24);
                break;
            }
        }
        canClose(master);
        return value;
    }
    void PutWord(std::uint16_t index, std::size_t at, std::uint32_t value, std::size_t bytes)
    {
        std::vector<std::uint8_t> image = drive_->Sim().GetBlockImage(index).value_or(std::vector<std::uint8_t>{});
        ASSERT_GE(image.size(), at + bytes) << index;
        for (std::size_t i = 0; i < bytes; ++i)
            image[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        drive_->Sim().SetBlockImage(index, std::move(image));
    }

    enginerig::TempFolder folder_;
    enginerig::FixedSettings settings_{folder_.Prefix()};
    std::unique_ptr<drivesim::SimulatedDrive> drive_;
    std::unique_ptr<CDriveSession> session_;
};

// The jog the program starts: the jog mode of operation and the plus bit of
// the controlword turn the motor forward at the drive's first jog speed;
// the stop holds it where it came to rest.
TEST_F(CanMotorEndToEnd, AJogTurnsTheMotorAndThePositionActualValueShowsIt)
{
    session_->CommandEnableBridge();
    ASSERT_EQ(session_->EnterMode(EnterJoggingMode, Configuration0, 1), 1);
    ASSERT_EQ(session_->ActivateJogging(JogPlus, 0), 1);
    Run(1.0);
    // The factory's first jog speed: 0x2000 of 2^16 counts a loop sample.
    const double jogSpeed = 0x2000 / 65536.0 * Motor().Servo().LoopRate();
    EXPECT_NEAR(Motor().Servo().Velocity(), jogSpeed, 0.05 * jogSpeed);
    EXPECT_GT(Motor().Servo().Position(), 0.8 * jogSpeed);
    ASSERT_EQ(session_->ActivateJogging(JogStop, 0), 1);
    Run(0.3);
    EXPECT_NEAR(Motor().Servo().Velocity(), 0.0, 0.05 * jogSpeed);
    ASSERT_EQ(session_->EnterMode(EnterJoggingMode, Configuration0, 0), 1);
    const double rest = Motor().Servo().Position();
    const std::optional<std::int32_t> actual = PositionActual();
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(*actual, rest, 2.0);
    EXPECT_GT(*actual, 0.8 * jogSpeed);
}

// The analog command: configuration 0 runs the velocity loop from analog
// input 0; the program makes it the active mode (the drive's own mode that
// runs configuration 0) and enables the bridge; the input's voltage turns
// the motor at the velocity its scaling makes.
TEST_F(CanMotorEndToEnd, AnAnalogCommandTurnsTheMotorAndThePositionActualValueShowsIt)
{
    const std::uint32_t level = drive_->Profile().featureLevel;
    const std::optional<std::size_t> word = drivesim::ControlLoopCodeOffset(level, kConfigurationWordCode);
    const std::optional<std::size_t> input = drivesim::ControlLoopCodeOffset(level, kCommandInputCode);
    ASSERT_TRUE(word && input);
    // The velocity loop (2), no profiler (1), no source modifier (1);
    // analog input 0 (20); 1.6 counts a loop sample for the full 20 V.
    PutWord(kControlLoopIndex, *word, 2 << 1 | 1 << 4 | 1 << 8, 2);
    PutWord(kControlLoopIndex, *input, 20, 2);
    PutWord(kAnalogConfigurationIndex, 2, static_cast<std::uint32_t>(1.6 * 262144.0), 4);
    ASSERT_TRUE(drivesim::MovingMotor::SetAnalogInput(drive_->Sim(), 0, 2.5));

    ActiveDriveMode mode{};
    ASSERT_EQ(session_->SetActiveDriveMode(mode, WriteValuesToTheDrive), 1);
    session_->CommandEnableBridge();
    Run(0.5);
    const double velocity = 2.5 / 20.0 * 1.6 * Motor().Servo().LoopRate();
    EXPECT_NEAR(Motor().Servo().Velocity(), velocity, 0.03 * velocity);
    const double at = Motor().Servo().Position();
    EXPECT_GT(at, 0.3 * velocity);
    const std::optional<std::int32_t> actual = PositionActual();
    ASSERT_TRUE(actual.has_value());
    // The read itself is one more request of drive time.
    EXPECT_NEAR(*actual, at + 0.01 * velocity, 0.01 * velocity);
}

// The oscilloscope over CAN as the program runs it: a write of the trace
// set-up arms the drive's recorder with the whole set-up, and a sample read
// of 53 recorded words answers the status, the count and the words, 56
// words in all, from the recorder (before, the node answered the trace
// object from a stored image, half the size the server waits for, and the
// server counted the drive as gone after three such answers).
TEST_F(CanMotorEndToEnd, TheScopeIsArmedWithTheWholeSetUpAndItsSamplesAreReadFromTheRecorder)
{
    drivesim::ScopeTraceRecorder* scope = drive_->Scope();
    ASSERT_NE(scope, nullptr);
    const std::size_t setUpBytes = drive_->Sim().GetBlockImage(drivesim::ScopeTraceRecorder::kSetUpIndex)->size();
    // Trace mode 1 (the set-up's first field).
    ASSERT_EQ(session_->Store().SetParameterValueInt(0x60000, 1), 0);
    std::uint32_t ticket = 0;
    std::int32_t status = 0;
    ASSERT_TRUE(session_->QueueVerifiedWrite(0x60000, &ticket));
    ASSERT_TRUE(session_->WaitTicket(ticket, 20s, &status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(scope->Armings(), 1u);
    const std::vector<std::uint8_t> setUp = scope->SetUpImage();
    ASSERT_EQ(setUp.size(), setUpBytes);
    EXPECT_EQ(setUp[0], 1);

    // The 53-word read: a packet from level 47, a chunk of 53 words below.
    const std::uint32_t level = drive_->Profile().featureLevel;
    const std::uint32_t read = level >= drivesim::ScopeTraceRecorder::kPacketLevel ? 0x40084 : 0x40003 + 52;
    ASSERT_TRUE(session_->QueueVerifiedRead(read, &ticket));
    ASSERT_TRUE(session_->WaitTicket(ticket, 20s, &status));
    EXPECT_EQ(status, 1) << "level " << level;
    EXPECT_EQ(scope->SampleReads(), 1u);
    EXPECT_EQ(scope->RefusedReads(), 0u);
    EXPECT_EQ(scope->LargestRead(), 56u);
}

// The oscilloscope's Roll over CAN as the program runs it, while the motor
// jogs: the view's set-up goes to the drive field by field (the block
// written whole, then the trace mode again to arm it), and the streamed
// samples the status and the packet reads then fetch are the motor's
// velocity and position (before, each field written reached the recorder as
// the set-up's first bytes: the arming named no signal and the count stayed
// 0, so the scope showed nothing).
TEST_F(CanMotorEndToEnd, TheScopesRollStreamsSamplesThatFollowTheMotor)
{
    ASSERT_GE(drive_->Profile().featureLevel, drivesim::ScopeTraceRecorder::kPacketLevel);
    session_->CommandEnableBridge();
    ASSERT_EQ(session_->EnterMode(EnterJoggingMode, Configuration0, 1), 1);
    ASSERT_EQ(session_->ActivateJogging(JogPlus, 0), 1);
    ASSERT_NO_FATAL_FAILURE(Run(1.0));
    const double jogSpeed = 0x2000 / 65536.0 * Motor().Servo().LoopRate();
    ASSERT_NEAR(Motor().Servo().Velocity(), jogSpeed, 0.05 * jogSpeed);

    // Trace mode 2 (streamed), a sample every 200 switching periods (about
    // one a request), the velocity measured (18) and the position measured
    // (26), each a 32-bit signal of two selectors.
    constexpr int kSkip = 199;
    const std::pair<std::uint32_t, std::int32_t> setUp[] = {
        {0x60000, 2},  {0x60004, 0},  {0x60006, kSkip}, {0x60007, 0},
        {0x60008, 18}, {0x60009, 19}, {0x6000A, 26},    {0x6000B, 27},
    };
    for (const auto& [code, value] : setUp)
        ASSERT_EQ(session_->Store().SetParameterValueInt(code, value), 0) << std::hex << code;
    std::uint32_t ticket = 0;
    std::int32_t status = 0;
    const auto exchange = [&](bool write, std::uint32_t code) {
        ASSERT_TRUE(write ? session_->QueueVerifiedWrite(code, &ticket) : session_->QueueVerifiedRead(code, &ticket));
        ASSERT_TRUE(session_->WaitTicket(ticket, 20s, &status));
        ASSERT_EQ(status, 1) << std::hex << code;
    };
    ASSERT_NO_FATAL_FAILURE(exchange(true, 0x40060000));
    const double armedAt = Motor().Servo().Position();
    ASSERT_NO_FATAL_FAILURE(exchange(true, 0x60000));

    // Status reads until a packet's worth of rows waits, then a packet of
    // up to 53 words; the samples gather in the trace block.
    constexpr std::int32_t kRowWords = 4;
    constexpr std::size_t kRows = 60;
    auto* trace = dynamic_cast<CScopeTraceData*>(session_->Store().BlockAt(0x04));
    ASSERT_NE(trace, nullptr);
    trace->ClearSamples(0);
    std::vector<std::uint8_t> bytes;
    for (int poll = 0; poll < 400 && bytes.size() < kRows * kRowWords * 2; ++poll) {
        ASSERT_NO_FATAL_FAILURE(exchange(false, 0x40082));
        const std::uint32_t word = static_cast<std::uint32_t>(session_->GetStoreInt(0x40082));
        EXPECT_EQ(word & 0xFFFF, 2u) << "streaming";
        if (static_cast<std::int32_t>(word >> 16) < 13 * kRowWords)
            continue;
        ASSERT_NO_FATAL_FAILURE(exchange(false, 0x40084));
        const std::vector<std::uint8_t> taken = trace->TakeLeadingSamples(trace->SampleByteCount());
        bytes.insert(bytes.end(), taken.begin(), taken.end());
    }
    ASSERT_GE(bytes.size(), kRows * kRowWords * 2) << "the roll fetched no samples";
    const auto longAt = [&](std::size_t at) {
        return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                         static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    };
    // Each row: the velocity (counts a loop sample, 16 fraction bits) at the
    // jog speed, and the position one row's travel on from the last.
    const double perRow = jogSpeed * (kSkip + 1) / (2.0 * Motor().Servo().LoopRate());
    // (A packet may end inside a row: the next one goes on with it.)
    const std::size_t rows = bytes.size() / (kRowWords * 2);
    double last = longAt(4);
    EXPECT_GT(last, armedAt);
    EXPECT_LT(last, armedAt + 5.0 * perRow);
    for (std::size_t r = 0; r < rows; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_NEAR(longAt(r * 8), 0x2000, 0.05 * 0x2000);
        const double position = longAt(r * 8 + 4);
        if (r != 0)
            EXPECT_NEAR(position - last, perRow, 0.05 * perRow + 1.0);
        last = position;
    }
    EXPECT_LE(last, Motor().Servo().Position());
}

}  // namespace can_motor_test
}  // namespace
