// The drive's waveform generator commanding the simulated drive's loops,
// end to end: the generator block written through the real server object
// with the values the waveform generator page writes (amplitude and offset
// divided by the page's scales of the target's loop, the period and compare
// count of the update rate, the shape's slopes), and the motor getting the
// amplitude typed: a current square's current, a position square's counts,
// a sine's velocity.

#include "AdapterRig.h"

#include "tools/drivesim/MovingMotor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {
namespace generator_test {

// The generator block and its fields.
constexpr LONG kGeneratorBlock = 0x402E0000;
constexpr LONG kSignalType = 0x2E0000;
constexpr LONG kPeriodCount = 0x2E0001;
constexpr LONG kCompareCount = 0x2E0002;
constexpr LONG kAmplitude = 0x2E0003;
constexpr LONG kOffset = 0x2E0004;
constexpr LONG kLowerSlope = 0x2E0005;
constexpr LONG kUpperSlope = 0x2E0006;
// The selection request's words: the loops (bits 1 to 3), the command source
// (1: the generator).
constexpr LONG kRequestWord1 = 0x700000;
constexpr LONG kRequestWord2 = 0x700006;
// The board's rated peak current (tenths of an ampere), its switching
// frequency (the generator's update rate is 500 times it), the measured
// position.
constexpr LONG kRatedPeakCurrent = 0x19000B;
constexpr LONG kSwitchingFrequency = 0x190023;
constexpr LONG kMeasuredPosition = 0x3B0000;

constexpr int kSquare = 1;
constexpr int kSine = 3;
constexpr double kSecondsPerAccess = 0.002;

class GeneratorEndToEnd : public ::testing::Test {
protected:
    static drivesim::DriveBehaviours Behaviours()
    {
        drivesim::DriveBehaviours behaviours = storagerig::WithStorage();
        behaviours.procedures = true;
        drivesim::MovingMotor::Options motor;
        motor.secondsPerAccess = kSecondsPerAccess;
        behaviours.motor = motor;
        return behaviours;
    }
    void SetUp() override
    {
        ASSERT_TRUE(rig.Connect());
        // The factory drive's loops and limits, which suit the rig's motor.
        drivesim::DriveSetup factory;
        factory.profile = rig.Profile();
        factory.behaviours = drivesim::DriveBehaviours::None();
        drivesim::SimulatedDrive reference(factory);
        for (const std::uint16_t index : {0x34, 0x36, 0x37, 0x38, 0x39})
            if (auto image = reference.Sim().GetBlockImage(index))
                rig.Sim().SetBlockImage(index, std::move(*image));
        peakAmps = 0.1 * ReadInt(kRatedPeakCurrent);
        ASSERT_GT(peakAmps, 0.0);
        double kilohertz = 0.0;
        PARAMETER_ERRORS error{};
        ASSERT_TRUE(rig.Settle(kSwitchingFrequency));
        ASSERT_EQ(rig.pellix->GetParameterValueDouble(kSwitchingFrequency, &kilohertz, &error), S_OK);
        updateRate = 500.0 * kilohertz;
        ASSERT_GT(updateRate, 0.0);
    }
    void SetInt(LONG code, LONG value)
    {
        PARAMETER_ERRORS error{};
        ASSERT_EQ(rig.pellix->SetParameterValueInt(code, value, &error), S_OK) << std::hex << code;
    }
    void SetDouble(LONG code, double value)
    {
        PARAMETER_ERRORS error{};
        ASSERT_EQ(rig.pellix->SetParameterValueDouble(code, value, &error), S_OK) << std::hex << code;
    }
    void Write(LONG code)
    {
        LONG result = 0;
        ASSERT_EQ(rig.pellix->WriteParameterToDrive(code, &result), S_OK) << std::hex << code;
    }
    LONG ReadInt(LONG code)
    {
        EXPECT_TRUE(rig.Settle(code));
        LONG value = 0;
        PARAMETER_ERRORS error{};
        EXPECT_EQ(rig.pellix->GetParameterValueInt(code, &value, &error), S_OK);
        return value;
    }
    // The wave as the page writes it: at 50 percent symmetry, the amplitude
    // and offset already divided by the target's scales.
    void Wave(int type, double hertz, double amplitude, double offset)
    {
        const double a = std::trunc(updateRate / hertz);
        const double c = std::trunc(a - a * 50.0 * 0.01 + 1.0);
        const double unit = type == kSine ? 512.0 / 16384.0 : 0.0;
        SetInt(kSignalType, type);
        SetInt(kPeriodCount, static_cast<LONG>(a));
        SetInt(kCompareCount, static_cast<LONG>(c));
        SetDouble(kAmplitude, amplitude);
        SetDouble(kOffset, offset);
        SetDouble(kLowerSlope, unit / (a - c));
        SetDouble(kUpperSlope, unit / c);
        Write(kGeneratorBlock);
    }
    // The loops (1 current, 2 velocity, 3 position) commanded by the generator.
    void GeneratorCommands(int loops)
    {
        SetInt(kRequestWord1, loops << 1);
        Write(kRequestWord1);
        SetInt(kRequestWord2, 1);
        Write(kRequestWord2);
    }
    // `seconds` of drive time, a sample of `what` at every access.
    template <class What>
    std::vector<double> Run(double seconds, What what)
    {
        std::vector<double> samples;
        const double until = rig.Drive().Motor()->DriveSeconds() + seconds;
        while (rig.Drive().Motor()->DriveSeconds() < until) {
            rig.Settle();
            samples.push_back(what(rig.Drive().Motor()->Servo()));
        }
        return samples;
    }

    adapterrig::AdapterRig rig{512, 54, Behaviours()};
    double peakAmps = 0.0;
    double updateRate = 0.0;
};

TEST_F(GeneratorEndToEnd, ACurrentSquareGivesTheMotorTheAmplitudeTyped)
{
    // 2 A at 20 Hz; the page's current scales: the amplitude 0.1 and the
    // offset 0.2 times the rated peak current (in tenths of an ampere).
    constexpr double kAmps = 2.0;
    ASSERT_NO_FATAL_FAILURE(Wave(kSquare, 20.0, kAmps / peakAmps, 0.0));
    ASSERT_NO_FATAL_FAILURE(GeneratorCommands(1));
    ASSERT_TRUE(rig.adapter->SetBridgeState(true));
    const std::vector<double> target = Run(0.2, [](const drivesim::ServoModel& s) { return s.CurrentCommand(); });
    const std::vector<double> measured = Run(0.2, [](const drivesim::ServoModel& s) { return s.CurrentAmps(); });
    const auto [low, high] = std::minmax_element(target.begin(), target.end());
    EXPECT_NEAR(*high, kAmps, 1e-3);
    EXPECT_NEAR(*low, -kAmps, 1e-3);
    // The current follows within the loop's error as the motor's speed swings.
    const auto [lowest, highest] = std::minmax_element(measured.begin(), measured.end());
    EXPECT_NEAR(*highest, kAmps, 0.15 * kAmps);
    EXPECT_NEAR(*lowest, -kAmps, 0.15 * kAmps);
}

TEST_F(GeneratorEndToEnd, APositionSquareMovesTheMotorByTheCountsTyped)
{
    // 2000 counts at 2 Hz about the measured position: the page's position
    // scales, 32767 for the amplitude and 65536 for the offset.
    ASSERT_TRUE(rig.adapter->SetBridgeState(true));
    const double at = ReadInt(kMeasuredPosition);
    constexpr double kCounts = 2000.0;
    ASSERT_NO_FATAL_FAILURE(Wave(kSquare, 2.0, kCounts / 32767.0, at / 65536.0));
    ASSERT_NO_FATAL_FAILURE(GeneratorCommands(3));
    const std::vector<double> path = Run(1.0, [](const drivesim::ServoModel& s) { return s.Position(); });
    const auto [low, high] = std::minmax_element(path.begin(), path.end());
    // The square's levels, with the loop's overshoot at most.
    EXPECT_NEAR(*high - at, kCounts, 0.1 * kCounts);
    EXPECT_NEAR(at - *low, kCounts, 0.1 * kCounts);
    // It settles at them: the last sample of the run is at a level.
    EXPECT_NEAR(std::fabs(path.back() - at), kCounts, 0.02 * kCounts);
}

TEST_F(GeneratorEndToEnd, ASineOfTheVelocityLoopIsASineAndTheMotorComesBackWhereItStarted)
{
    // 100 rpm (16000 counts a revolution) at 5 Hz: the page's velocity
    // scales, half the update rate for the amplitude.
    constexpr double kHertz = 5.0;
    constexpr double kCountsPerSecond = 100.0 * 16000.0 / 60.0;
    ASSERT_NO_FATAL_FAILURE(Wave(kSine, kHertz, kCountsPerSecond / (updateRate / 2.0), 0.0));
    ASSERT_NO_FATAL_FAILURE(GeneratorCommands(2));
    ASSERT_TRUE(rig.adapter->SetBridgeState(true));
    Run(0.4, [](const drivesim::ServoModel& s) { return s.Position(); });
    const double start = rig.Drive().Motor()->Servo().Position();
    // Two whole periods of the velocity target, an access apart.
    std::vector<double> seconds;
    const std::vector<double> target = Run(2.0 / kHertz, [&](const drivesim::ServoModel& s) {
        seconds.push_back(rig.Drive().Motor()->DriveSeconds());
        return s.CommandedVelocity();
    });
    ASSERT_GE(target.size(), 100u);
    // The least-squares sine of the wave's frequency through the samples.
    double mean = 0.0;
    double sine = 0.0;
    double cosine = 0.0;
    const auto n = static_cast<double>(target.size());
    const auto angle = [&](std::size_t i) { return 2.0 * std::numbers::pi * kHertz * seconds[i]; };
    for (std::size_t i = 0; i < target.size(); ++i) {
        mean += target[i] / n;
        sine += 2.0 * target[i] * std::sin(angle(i)) / n;
        cosine += 2.0 * target[i] * std::cos(angle(i)) / n;
    }
    EXPECT_NEAR(std::hypot(sine, cosine), kCountsPerSecond, 0.02 * kCountsPerSecond);
    EXPECT_NEAR(mean, 0.0, 0.02 * kCountsPerSecond);
    for (std::size_t i = 0; i < target.size(); ++i)
        EXPECT_NEAR(target[i], mean + sine * std::sin(angle(i)) + cosine * std::cos(angle(i)), 0.03 * kCountsPerSecond)
            << i;
    // Over whole periods the motor turns back to where it was: no drift.
    EXPECT_NEAR(rig.Drive().Motor()->Servo().Position(), start, 0.02 * kCountsPerSecond / kHertz);
}

}  // namespace generator_test
}  // namespace
