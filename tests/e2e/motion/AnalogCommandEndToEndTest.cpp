// Analog input 0 commanding the simulated drive's motor, end to end: the
// configuration's command source, loops, offset, scale factor and dead band
// written through the real server object, a voltage on the input, and the
// motor turning at the velocity they make.

#include "AdapterRig.h"

#include "tools/drivesim/MovingMotor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace analog_command_test {

// Configuration 0's word (loops at bits 1 to 3, command profiler at 4 to 7,
// source modifier at 8 to 12) and its command input (20: analog input 0).
constexpr LONG kConfigurationWord = 0x2F0047;
constexpr LONG kCommandInput = 0x2F004D;
constexpr LONG kAnalogInputZero = 20;
// Analog input 0 of configuration 0: offset (volts) and scale factor (18
// fraction bits of a loop's command for the full scale of 2^14 counts).
constexpr LONG kOffset = 0x150020;
constexpr LONG kScaleFactor = 0x150021;
// Configuration 0's dead band width (16 fraction bits of the command).
constexpr LONG kDeadBand = 0x53000D;
// The selection request's words: all left to the configuration.
constexpr LONG kRequestWord1 = 0x700000;
constexpr LONG kRequestWord2 = 0x700006;
// Analog input 1's reading (volts).
constexpr LONG kAnalogReading = 0xC0000;
// The quadrature current's target and measured value (amperes).
constexpr LONG kCurrentTarget = 0x20000;
constexpr LONG kCurrentMeasured = 0x20002;
// The power board's rated peak current, through which the server converts
// currents (the program reads the power board when it connects).
constexpr LONG kRatedPeakCurrent = 0x19000B;

// The factory loops run at 10 kHz; 16000 counts a revolution.
constexpr double kLoopRate = 10000.0;

class AnalogCommandEndToEnd : public ::testing::Test {
protected:
    static drivesim::DriveBehaviours Behaviours()
    {
        drivesim::DriveBehaviours behaviours = storagerig::WithStorage();
        behaviours.procedures = true;
        drivesim::MovingMotor::Options motor;
        motor.secondsPerAccess = 0.002;
        behaviours.motor = motor;
        return behaviours;
    }
    void SetUp() override
    {
        ASSERT_TRUE(rig.Connect());
        // The rig's drive holds the session's reference loops: it takes the
        // factory drive's loops and limits, which suit its motor.
        drivesim::DriveSetup factory;
        factory.profile = rig.Profile();
        factory.behaviours = drivesim::DriveBehaviours::None();
        drivesim::SimulatedDrive reference(factory);
        for (const std::uint16_t index : {0x34, 0x36, 0x37, 0x38, 0x39})
            if (auto image = reference.Sim().GetBlockImage(index))
                rig.Sim().SetBlockImage(index, std::move(*image));
    }
    void Write(LONG code, LONG value)
    {
        PARAMETER_ERRORS error{};
        ASSERT_EQ(rig.pellix->SetParameterValueInt(code, value, &error), S_OK) << std::hex << code;
        LONG result = 0;
        ASSERT_EQ(rig.pellix->WriteParameterToDrive(code, &result), S_OK) << std::hex << code;
    }
    void WriteDouble(LONG code, double value)
    {
        PARAMETER_ERRORS error{};
        ASSERT_EQ(rig.pellix->SetParameterValueDouble(code, value, &error), S_OK) << std::hex << code;
        LONG result = 0;
        ASSERT_EQ(rig.pellix->WriteParameterToDrive(code, &result), S_OK) << std::hex << code;
    }
    // A value read from the drive through the server.
    double Read(LONG code)
    {
        EXPECT_TRUE(rig.Settle(code));
        double value = 0.0;
        PARAMETER_ERRORS error{};
        EXPECT_EQ(rig.pellix->GetParameterValueDouble(code, &value, &error), S_OK);
        return value;
    }

    adapterrig::AdapterRig rig{512, 54, Behaviours()};
};

TEST_F(AnalogCommandEndToEnd, TheMotorTurnsAtTheVelocityTheInputsVoltageAndItsScalingMake)
{
    // The velocity loop (2) with the dead band (source modifier 2), no
    // profiler (1), commanded by analog input 0.
    Write(kConfigurationWord, 2 << 1 | 1 << 4 | 2 << 8);
    Write(kCommandInput, kAnalogInputZero);
    // 1.6 counts a loop sample for the full scale (20 V), 0.5 V of offset,
    // a dead band of 0.05 counts a loop sample.
    constexpr double kScale = 1.6;
    constexpr double kOffsetVolts = 0.5;
    constexpr double kBand = 0.05;
    Write(kScaleFactor, static_cast<LONG>(std::lround(kScale * 262144.0)));
    WriteDouble(kOffset, kOffsetVolts);
    Write(kDeadBand, static_cast<LONG>(std::lround(kBand * 65536.0)));
    Write(kRequestWord1, 0);
    Write(kRequestWord2, 0);
    ASSERT_TRUE(rig.adapter->SetBridgeState(true));
    ASSERT_TRUE(rig.Settle(kRatedPeakCurrent));
    LONG peak = 0;
    PARAMETER_ERRORS error{};
    ASSERT_EQ(rig.pellix->GetParameterValueInt(kRatedPeakCurrent, &peak, &error), S_OK);
    EXPECT_GT(peak, 0);

    struct Step {
        double volts;
        double countsPerSecond;  // what the drive makes of it
    };
    const Step steps[] = {
        // Outside the dead band: (2.5 V / 20 V) of the scale, less the
        // band, plus the offset's share.
        {2.5, (2.5 / 20.0 * kScale - kBand + kOffsetVolts / 20.0 * kScale) * kLoopRate},
        // Within the dead band: the offset alone.
        {0.2, kOffsetVolts / 20.0 * kScale * kLoopRate},
        {-3.0, (-3.0 / 20.0 * kScale + kBand + kOffsetVolts / 20.0 * kScale) * kLoopRate},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.volts);
        ASSERT_TRUE(drivesim::MovingMotor::SetAnalogInput(rig.Sim(), 0, step.volts));
        // The program reads the voltage the input carries.
        EXPECT_NEAR(Read(kAnalogReading), step.volts, 20.0 / 16384.0);
        // 0.4 s of drive time.
        for (int i = 0; i < 200; ++i)
            rig.Settle();
        const double velocity = rig.Drive().Motor()->Servo().Velocity();
        EXPECT_NEAR(velocity, step.countsPerSecond, 0.02 * std::fabs(step.countsPerSecond) + 2.0);
        // The current that holds the load at that velocity reads back as
        // the model's, with friction's sign.
        const double measured = Read(kCurrentMeasured);
        const double amps = rig.Drive().Motor()->Servo().CurrentAmps();
        EXPECT_NE(measured, 0.0);
        EXPECT_GT(measured * step.countsPerSecond, 0.0);
        EXPECT_NEAR(measured, amps, 0.1 * std::fabs(amps) + 0.01);
        EXPECT_NEAR(Read(kCurrentTarget), rig.Drive().Motor()->Servo().CurrentCommand(), 0.1 * std::fabs(amps) + 0.01);
    }
}

}  // namespace analog_command_test
}  // namespace
