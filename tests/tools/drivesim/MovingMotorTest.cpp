// The simulated drive's moving motor in frames, without a terminal: the
// rotor follows the generator only in the auto-commutation configuration
// with the bridge on and a current holding it; the oscilloscope keeps what
// it records up to its buffer and counts the rest; the drive's time stands
// still while a test holds it at an event.

#include "tools/drivesim/MovingMotor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "DriveFrames.h"
#include "tools/drivesim/ScopeTraceRecorder.h"
#include "tools/drivesim/SimFrame.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {
namespace moving_motor_test {

using Bytes = std::vector<std::uint8_t>;
using drivesim::MovingMotor;

constexpr std::uint16_t kAmplifierEnable = 0x01;
constexpr std::uint16_t kSelectionRequest = 0xD1;
constexpr double kRest = 200.0;

using drive_frames::Put;

class Motor : public ::testing::Test, public drive_frames::DriveFrames {
protected:
    drivesim::SimulatedDrive& Target() override { return *drive; }
    static drivesim::DriveSetup MotorDrive()
    {
        drivesim::DriveSetup setup;
        MovingMotor::Options options;
        options.restDegrees = kRest;
        options.secondsPerAccess = 0.01;
        setup.behaviours.motor = options;
        return setup;
    }

    void Source(std::uint16_t source) { Write(kSelectionRequest, {0x01, 0x00, static_cast<std::uint8_t>(source), 0}); }
    void Bridge(bool on) { Write(kAmplifierEnable, {static_cast<std::uint8_t>(on ? 0 : 1), 0}); }
    void Current(std::int32_t raw)
    {
        Bytes image(16, 0);
        Put(image, 12, static_cast<std::uint32_t>(raw), 4);
        Write(MovingMotor::kCommandedInputIndex, image);
    }
    // An idle generator whose offset alone forces the angle (a fraction of a cycle).
    void Offset(double fraction)
    {
        Bytes image(26, 0);
        Put(image, 0, 4, 2);
        Put(image, 14, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(fraction * 65536.0))), 4);
        Write(MovingMotor::kGeneratorIndex, image);
    }
    void Arm(std::uint16_t skip, std::uint16_t bufferWords)
    {
        Bytes setUp(drivesim::ScopeTraceRecorder::kSetUpBytes, 0);
        Put(setUp, 0, 2, 2);
        Put(setUp, 14, skip, 2);
        Put(setUp, 16, bufferWords, 2);
        const std::uint16_t selectors[] = {15, 40, 47, 48, 43, 44};
        for (std::size_t k = 0; k < 6; ++k)
            Put(setUp, 18 + 2 * k, selectors[k], 2);
        Write(drivesim::ScopeTraceRecorder::kSetUpIndex, setUp);
    }

    // A new drive, its rotor at rest.
    MovingMotor& Fresh()
    {
        drive.reset();
        drive = std::make_unique<drivesim::SimulatedDrive>(MotorDrive());
        return *drive->Motor();
    }

    std::unique_ptr<drivesim::SimulatedDrive> drive = std::make_unique<drivesim::SimulatedDrive>(MotorDrive());
    MovingMotor& motor = *drive->Motor();
};

TEST_F(Motor, TheRotorFollowsOnlyInTheConfigurationWithTheBridgeOnAndACurrent)
{
    struct Row {
        const char* name;
        std::uint16_t source;
        bool bridge;
        std::int32_t current;
        bool follows;
    };
    const Row rows[] = {
        {"all three", 15, true, 3276, true},
        {"another command source", 3, true, 3276, false},
        {"the bridge off", 15, false, 3276, false},
        {"no current", 15, true, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MovingMotor& m = Fresh();
        Source(row.source);
        Bridge(row.bridge);
        Offset(0.25);
        Current(row.current);
        Tick(3);
        // Pulled to the forced angle nearest the rotor: 90 degrees.
        EXPECT_NEAR(m.RotorDegrees(), row.follows ? 90.0 : kRest, 1e-6);
        EXPECT_EQ(m.Holding(), row.follows);
        if (!row.follows)
            continue;
        // The current gone, the rotor is free: a new angle leaves it.
        Current(0);
        Offset(0.5);
        Tick(3);
        EXPECT_NEAR(m.RotorDegrees(), 90.0, 1e-6);
        // A stalled rotor stays too.
        m.SetStalled(true);
        Current(3276);
        Tick(3);
        EXPECT_NEAR(m.RotorDegrees(), 90.0, 1e-6);
        m.SetStalled(false);
        Tick(1);
        EXPECT_NEAR(m.RotorDegrees(), 180.0, 1e-6);
    }
}

TEST_F(Motor, TheScopeKeepsWhatItRecordsUpToItsBufferAndCountsTheRest)
{
    // Outside the auto-commutation configuration the motor records a
    // streamed trace as well (its loops' signals where it has them).
    Source(3);
    Arm(199, 12);
    Tick(10);
    EXPECT_EQ(motor.SamplesRecorded(), 10u);

    // Skip 199: a sample every 200 switching periods, 10 ms at 20 kHz: one
    // an access.
    MovingMotor& motor = Fresh();
    Source(15);
    Arm(199, 12);
    Tick(10);
    // Two samples of six words fit; the others were lost.
    EXPECT_EQ(motor.SamplesRecorded(), 10u);
    EXPECT_EQ(motor.WordsLost(), 8u * 6u);
    const auto writes = motor.Writes();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().kind, MovingMotor::Write::Kind::ScopeSetUp);
}

TEST_F(Motor, TheDriveTimeStandsStillWhileHeldAtAnEvent)
{
    motor.HoldAt(MovingMotor::Event::CommandedInput, 2);
    Current(100);
    Tick(2);
    EXPECT_FALSE(motor.WaitHeld(std::chrono::milliseconds(0)));
    Current(200);
    ASSERT_TRUE(motor.WaitHeld(std::chrono::milliseconds(0)));
    const double held = motor.DriveSeconds();
    Tick(5);
    EXPECT_EQ(motor.DriveSeconds(), held);
    motor.Release();
    Tick(5);
    EXPECT_NEAR(motor.DriveSeconds(), held + 0.05, 1e-9);
    // The record holds both writes with their drive times.
    std::vector<std::int32_t> inputs;
    for (const MovingMotor::Write& w : motor.Writes())
        if (w.kind == MovingMotor::Write::Kind::CommandedInput)
            inputs.push_back(w.value);
    EXPECT_EQ(inputs, (std::vector<std::int32_t>{100, 200}));
}

}  // namespace moving_motor_test
}  // namespace
