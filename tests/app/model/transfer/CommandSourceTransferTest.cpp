/*
 * Exercises four source transfers (analog, following, PWM, step and direction) that move devices,
 * calibrations and gearings between a fake drive and two models, "drive" and "edited". A round
 * trip puts a source in a slot, defines raw numbers in the fake, fills "drive" with ReadIntoModel,
 * copies it to "edited" with RevertEdits, changes the edit and calls WriteToDrive. The logged
 * calls are then compared with an expected list, so the log is cleared before the step under test.
 * After a write both models have to hold the value the drive can represent, which may differ from
 * the one entered. Tables of cases reuse one fixture, so their loops undo slots and devices
 * between cases.
 */
#include "TransferTestRig.h"

#include "app/model/CommandConfiguration.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/EncoderInput.h"
#include "app/model/Gearing.h"
#include "app/model/LinearDeadbandCalibration.h"
#include "app/model/MotorSettings.h"
#include "app/model/PWMDirInput.h"
#include "app/model/PWMInput.h"
#include "app/model/PWMSensor.h"
#include "app/model/PowerBoard.h"
#include "app/model/Sensor.h"
#include "app/model/StepAndDirInput.h"
#include "app/model/transfer/AnalogSourceTransfer.h"
#include "app/model/transfer/FollowingSourceTransfer.h"
#include "app/model/transfer/PWMSourceTransfer.h"
#include "app/model/transfer/StepAndDirSourceTransfer.h"
#include "app/model/transfer/TransferClass.h"
#include "app/model/transfer/TransferFactory.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/units/UnitRegistry.h"

#include <memory>
#include <vector>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

// Codes an analog write is expected to finish with. They appear in the expected lists even when no
// single value was set, as in the analog row of the shared-slot clear test. The read test spells
// out the same eight codes again, so a change here needs the same change there.
constexpr int kAnalogBlocks[] = {0x40150000, 0x40530000, 0x180017, 0x180018, 0x18001B, 0x18001C, 0x18001D, 0x18001E};

// Turns the codes into expected Write calls in array order, ready to be appended to the individual
// Set calls a test expects before them.
std::vector<ExpectedCall> AnalogBlockWrites()
{
    std::vector<ExpectedCall> calls;
    for (int code : kAnalogBlocks)
        calls.push_back(Write(code, true));
    return calls;
}

// Takes the first list by value and appends to that copy, so a list used in several cases, such as
// the neutral gearings, stays unchanged for the next one.
std::vector<ExpectedCall> Joined(std::vector<ExpectedCall> first, const std::vector<ExpectedCall>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Two models of a drive with analog inputs 0 and 1, the auxiliary encoder
// input, the PWM and direction inputs and the step-and-direction input, a
// switching frequency of 20 kHz (loop rate 10 kHz). Configuration 0 commands
// velocity, configuration 1 position; both commands are fed through the
// interface input, whose calibration is 1 count (per second) per count (per
// second): base gain 1.
class CommandSourceTest : public TransferRig {
protected:
    // The base set-up has to run first because the rest works on its models. The board is
    // completed on "drive" and then copied to "edited", so both offer the same inputs and a later
    // difference between the models comes from the test itself.
    void SetUp() override
    {
        TransferRig::SetUp();
        ControlBoardSettings& board = drive.GetControlBoard().GetBoard();
        board.SetIoCount(ControlBoardSettings::kIoAnalogInputs, 2);
        board.AddSignal(std::make_unique<EncoderInput>(1));
        board.AddSignal(std::make_unique<PWMInput>());
        board.AddSignal(std::make_unique<PWMDirInput>());
        board.AddSignal(std::make_unique<StepAndDirInput>());
        edited.GetControlBoard().GetBoard().CopyFrom(board);
        for (DriveModel* model : {&drive, &edited}) {
            model->GetPowerStage().GetPowerBoard().SetSwitchingFrequency(20000.0);
            DriveConfigurationSettings& config = Config(*model);
            config.GetConfiguration(0)->SetLoopKind(kLoopVelocity);
            config.GetConfiguration(1)->SetLoopKind(kLoopPosition);
            config.SetSource(kSlotPositionFeedback, ControlSource(kSourceInterfaceInput, 0));
            config.SetSource(kSlotVelocityFeedback, ControlSource(kSourceInterfaceInput, 0));
        }
        // Analog input codes follow 0x150020 + 2 x input + 8 x configuration for the offset, with
        // the gain one code higher. Input 1 in configuration 1 thus has its offset at 0x15002A and
        // its gain at 0x15002B. The literals follow the type each code is transferred in: 0.0 for
        // doubles, 0 for integers, 1.0F for floats.
        for (int code : {0x150020, 0x150022, 0x150028, 0x15002A})
            fake.Define(code, 0.0);
        for (int code : {0x150021, 0x150023, 0x150029, 0x15002B, 0x53000D, 0x530010, 0x18001B, 0x18001C, 0x18001D,
                         0x18001E, 0x1D0010, 0x570000, 0x57000A, 0x57000C, 0x3D0000, 0x3D0005, 0x3D0011, 0x3D0012})
            fake.Define(code, 0);
        for (int code : {0x570009, 0x57000B})
            fake.Define(code, 0.0);
        // The feedback gains, position at 0x180017 and velocity at 0x180018, start at 1 and are
        // floats, unlike the fixed-point command gains.
        fake.Define(0x180017, 1.0F);
        fake.Define(0x180018, 1.0F);
    }

    static DriveConfigurationSettings& Config(DriveModel& model) { return model.GetControl().GetDriveConfiguration(); }
    static CommandConfiguration& Configuration(DriveModel& model, int c) { return *Config(model).GetConfiguration(c); }

    // The source takes the configuration's command slot in both models.
    void SetCommand(int configuration, const ControlSource& source)
    {
        for (DriveModel* model : {&drive, &edited})
            Configuration(*model, configuration).SetSource(kSlotCommandInput, source);
    }
    // The source takes a shared slot in both models.
    void SetShared(int slot, const ControlSource& source)
    {
        for (DriveModel* model : {&drive, &edited})
            Config(*model).SetSource(slot, source);
    }
    // Looks a source's device up in one device list. Lists 0 and 1 hold the command devices of
    // configurations 0 and 1, list 2 the devices of the shared slots, so a test has to pass the
    // list that matches the slot it filled. The result is null when the list has no device for the
    // source.
    static Device* DeviceOf(DriveModel& model, const ControlSource& source, int list)
    {
        return model.GetPowerStage().GetDevices().FindDeviceForSource(source, list);
    }
    // Returns null when the device, the sensor or a linear calibration is missing, so one check by
    // the caller covers all three. Sensor 0 carries the calibration of the input itself; analog
    // feedback devices have a second sensor, index 1, for counts.
    static LinearCalibration* CalibrationOf(Device* device, int sensor = 0)
    {
        Sensor* s = device ? device->GetSensor(sensor) : nullptr;
        return s ? dynamic_cast<LinearCalibration*>(s->GetCalibration()) : nullptr;
    }
    static std::unique_ptr<Gearing> MakeGearing(double input, double output)
    {
        auto gearing = std::make_unique<Gearing>();
        gearing->SetInputCounts(input);
        gearing->SetOutputCounts(output);
        return gearing;
    }
    // Compares both terms exactly, without reducing them, so 6:4 and 3:2 count as different. The
    // ASSERT ends only this helper when there is no gearing; the calling test carries on with its
    // next statement.
    static void ExpectGearing(const CommandConfiguration& configuration, double input, double output)
    {
        const Gearing* gearing = configuration.GetGearing();
        ASSERT_NE(gearing, nullptr);
        EXPECT_EQ(gearing->GetInputCounts(), input);
        EXPECT_EQ(gearing->GetOutputCounts(), output);
    }

    // These members are built before SetUp runs. They receive pointers to the fake and the two
    // models, so they work on whatever SetUp and the tests put there later, and all four see the
    // same devices and configurations.
    AnalogSourceTransfer analog{&fake, &drive, &edited};
    FollowingSourceTransfer following{&fake, &drive, &edited};
    PWMSourceTransfer pwm{&fake, &drive, &edited};
    StepAndDirSourceTransfer stepAndDir{&fake, &drive, &edited};
};

const ControlSource kAnalog0(kSourceAnalogInput, 0);
const ControlSource kAnalog1(kSourceAnalogInput, 1);
const ControlSource kAuxiliary(kSourceAuxiliaryEncoder, 0);
const ControlSource kPwm(kSourcePwmAndDirection, 0);
const ControlSource kStepAndDir(kSourceStepAndDirection, 0);

// Slots may still name analog inputs when the board has none. The walk then has nothing to visit:
// reading and writing both report success, the drive is not called, not even for the block writes,
// and no device appears in any list.
TEST_F(CommandSourceTest, ABoardWithoutAnalogInputsWalksNoAnalogSource)
{
    for (DriveModel* model : {&drive, &edited})
        model->GetControlBoard().GetBoard().SetIoCount(ControlBoardSettings::kIoAnalogInputs, 0);
    SetCommand(0, kAnalog0);
    SetShared(kSlotMotorTemperatureInput, kAnalog1);
    EXPECT_TRUE(analog.ReadIntoModel(0));
    EXPECT_TRUE(analog.WriteToDrive(false, true));
    ExpectCalls(fake, {});
    for (int list = 0; list < DeviceLists::kListCount; ++list)
        EXPECT_TRUE(drive.GetPowerStage().GetDevices().GetDevices(list).empty());
}

TEST_F(CommandSourceTest, AnalogCommandInputReadsAndWritesTheGainItsScaleFactorRepresents)
{
    // Velocity command: the gain's scale is 0.05 x base gain 1 x loop rate
    // 10000 = 500 per 2^18 steps; the dead band's 10000 / the input's base
    // gain per 2^16 steps; the offset's 20 per 20.
    SetCommand(0, kAnalog0);
    // A raw gain of 524 stands for 524 x 500 / 262144 = 0.99945, and a raw dead band of 13 for 13
    // x 10000 / (65536 x 0.99945) = 1.985. The offset is transferred as a plain double and needs
    // no conversion here.
    fake.Define(0x150021, 524);
    fake.Define(0x150020, 0.25);
    fake.Define(0x53000D, 13);
    ASSERT_TRUE(analog.ReadIntoModel(0));
    Device* read = DeviceOf(drive, kAnalog0, 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetKind(), kDeviceAnalogGenerator);
    auto* calibration = dynamic_cast<LinearDeadbandCalibration*>(CalibrationOf(read));
    ASSERT_NE(calibration, nullptr);
    const double gain = 524.0 * 500.0 / 262144.0;
    EXPECT_DOUBLE_EQ(calibration->GetGain(), gain);
    EXPECT_DOUBLE_EQ(calibration->GetOffset(), 0.25);
    // The dead band scales with the gain of the device being built, not with
    // a device the model does not hold yet.
    EXPECT_DOUBLE_EQ(calibration->GetDeadband(), 13.0 * 10000.0 / (65536.0 * gain));
    EXPECT_EQ(read->GetSensor(0)->GetInputQuantity(), kDimensionElectricalPotential);

    // The read fills only the "drive" model. The revert copies its device to "edited", which gives
    // the test an object to change that otherwise equals what the drive holds.
    analog.RevertEdits();
    auto* edit = dynamic_cast<LinearDeadbandCalibration*>(CalibrationOf(DeviceOf(edited, kAnalog0, 0)));
    ASSERT_NE(edit, nullptr);
    edit->SetGain(1.0003);
    edit->SetOffset(0.5);
    edit->SetDeadband(2.0);
    fake.ClearLog();
    EXPECT_TRUE(analog.WriteToDrive(false, true));
    // 1.0003 / (500 / 2^18) = 524.45; 0.5 / 20 to 14 fraction bits, times
    // 20; 2.0 x 0.99945 x 2^16 / 10000 = 13.1.
    ExpectCalls(fake, Joined({SetInt(0x150021, 524), SetDouble(0x150020, 20.0 * 410.0 / 16384.0), SetInt(0x53000D, 13)},
                             AnalogBlockWrites()));
    // The write stores the rounded numbers back into the edit: the gain goes from 1.0003 to
    // 0.99945, the offset from 0.5 to about 0.50049 and the dead band from 2.0 to about 1.985.
    // Without this the edit would still differ from the drive model after a successful write, and
    // the final Equals would fail.
    EXPECT_DOUBLE_EQ(edit->GetGain(), gain) << "the gain the rounded scale factor represents";
    EXPECT_DOUBLE_EQ(edit->GetOffset(), 20.0 * 410.0 / 16384.0);
    EXPECT_DOUBLE_EQ(edit->GetDeadband(), 13.0 * 10000.0 / (65536.0 * gain));
    EXPECT_TRUE(DeviceOf(drive, kAnalog0, 0)->Equals(*DeviceOf(edited, kAnalog0, 0)));
}

// Checks which unit and gain a position or velocity feedback device gets when the drive's unit
// data does or does not fit. A fitting unit keeps the drive's gain of 2.5. Any misfit drops unit
// and gain together, because a gain means nothing without the unit it was given in, and falls back
// to gain 1 in the working unit.
TEST_F(CommandSourceTest, AnalogFeedbackUnitsFallBackToTheWorkingUnitOfTheExpectedDimension)
{
    // The unit ids are looked up because the table needs real velocity units: one as a deliberate
    // misfit for a position slot, one as a proper match for the velocity slot. A negative id would
    // make both cases meaningless, hence the fatal checks.
    const UnitRegistry& registry = UnitRegistry::Instance();
    const int velocityUnit = registry.GetQuantityUnitId(kDimensionAngularVelocity);
    const int linearVelocityUnit = registry.GetQuantityUnitId(kDimensionVelocity);
    ASSERT_GE(velocityUnit, 0);
    ASSERT_GE(linearVelocityUnit, 0);
    struct Case {
        const char* name;
        int slot;
        bool gainRead;
        int flag;
        int unit;
        int motorLinear;
        int outputDimension;  // of the sensor and of the unit expected
        bool unitFromDrive;   // else the working unit, or none without reads
        double gain;
    };
    // In the rows that fall back, the motor type picks the dimension: a linear motor gives length
    // even though the flag is 0. In the last row the drive's flag is 1 and its unit fits, so the
    // result is a linear velocity although the motor is rotary.
    const Case cases[] = {
        {"a fitting rotary unit", 3, true, 0, 13, 0, kDimensionAngle, true, 2.5},
        {"a velocity unit as position", 3, true, 0, velocityUnit, 1, kDimensionLength, false, 1.0},
        {"a flag above 1", 3, true, 2, 13, 0, kDimensionAngle, false, 1.0},
        {"an unknown unit", 3, true, 0, 9999, 1, kDimensionLength, false, 1.0},
        {"a failed read", 3, false, 0, 13, 0, kDimensionAngle, false, 1.0},
        {"a fitting linear velocity unit", 4, true, 1, linearVelocityUnit, 0, kDimensionVelocity, true, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Slot 3 is position feedback and slot 4 velocity feedback. The row is added to three base
        // codes, so the velocity case uses 0x180018 for the gain, 0x18001C for the flag and
        // 0x18001E for the unit.
        const int row = c.slot - 3;
        // Both feedback slots go back to the interface input first. Otherwise the last case, which
        // uses slot 4, would still find the analog input in slot 3 from the cases before it.
        SetShared(kSlotPositionFeedback, ControlSource(kSourceInterfaceInput, 0));
        SetShared(kSlotVelocityFeedback, ControlSource(kSourceInterfaceInput, 0));
        SetShared(c.slot, kAnalog0);
        drive.GetPowerStage().GetMotor().SetLinear(c.motorLinear);
        fake.Define(0x180017 + row, 2.5F);
        // The failure is set or lifted in each pass, so the one failed read does not carry over
        // into the case after it.
        fake.Fail(0x180017 + row, Fake::kGetFloat, !c.gainRead);
        fake.Define(0x18001B + row, c.flag);
        fake.Define(0x18001D + row, c.unit);
        ASSERT_TRUE(analog.ReadIntoModel(0));
        Device* device = DeviceOf(drive, kAnalog0, 2);
        ASSERT_NE(device, nullptr);
        LinearCalibration* calibration = CalibrationOf(device);
        ASSERT_NE(calibration, nullptr);
        EXPECT_EQ(device->GetSensor(0)->GetOutputQuantity(), c.outputDimension);
        EXPECT_EQ(calibration->GetGain(), c.gain);
        // Three outcomes are possible: no unit at all after a failed gain read, the drive's own
        // unit when it fits, and otherwise the working unit of the expected dimension.
        const Unit* expected = !c.gainRead       ? nullptr
                               : c.unitFromDrive ? registry.GetUnit(c.unit)
                                                 : registry.GetQuantityUnit(c.outputDimension);
        if (expected == nullptr) {
            EXPECT_EQ(calibration->GetUnit(1), nullptr);
        } else {
            ASSERT_NE(calibration->GetUnit(1), nullptr);
            EXPECT_TRUE(calibration->GetUnit(1)->Equals(*expected));
        }
        // The count sensor.
        Sensor* counts = device->GetSensor(1);
        ASSERT_NE(counts, nullptr);
        EXPECT_EQ(counts->GetInputQuantity(), c.slot == 3 ? kDimensionCount : kDimensionRate);
        LinearCalibration* countCalibration = CalibrationOf(device, 1);
        ASSERT_NE(countCalibration, nullptr);
        // The count sensor's gain is derived from the main gain and not read separately. With a
        // gain of 2.5 it is 2.5 / 65536 / 0.05 = 0.000763 for position and 2.5 x 0.0001 / 0.05 =
        // 0.005 for velocity; the fallback cases use 1.0 in place of 2.5.
        EXPECT_DOUBLE_EQ(countCalibration->GetGain(), c.gain * (c.slot == 3 ? 1.0 / 65536.0 : 0.0001) / 0.05);
        EXPECT_EQ(countCalibration->GetOffset(), 0.0);
        ASSERT_NE(countCalibration->GetUnit(0), nullptr);
        EXPECT_TRUE(countCalibration->GetUnit(0)->Equals(*registry.GetUnit(c.slot == 3 ? 12 : 22)));
    }
}

// A feedback gain goes out as a float in its own parameter, so the input's scale factors must not
// scale the signal a second time. They are set to 0x40000, which is 2^18 and stands for 1.0 with
// 18 fraction bits, and the offsets to 0, in configuration 0 and configuration 1 alike because the
// slot is shared.
TEST_F(CommandSourceTest, AnalogFeedbackWriteEndsWithUnitScaleFactorsInBothConfigurations)
{
    SetShared(kSlotPositionFeedback, kAnalog0);
    fake.Define(0x180017, 2.5F);
    fake.Define(0x18001D, 13);
    ASSERT_TRUE(analog.ReadIntoModel(0));
    analog.RevertEdits();
    LinearCalibration* calibration = CalibrationOf(DeviceOf(edited, kAnalog0, 2));
    ASSERT_NE(calibration, nullptr);
    calibration->SetGain(3.0);
    fake.ClearLog();
    EXPECT_TRUE(analog.WriteToDrive(false, true));
    ExpectCalls(fake,
                Joined({SetFloat(0x180017, 3.0), SetInt(0x18001B, 0), SetInt(0x18001D, 13), SetDouble(0x150020, 0.0),
                        SetDouble(0x150028, 0.0), SetInt(0x150021, 0x40000), SetInt(0x150029, 0x40000)},
                       AnalogBlockWrites()));
    // Only the gain of sensor 0 was edited. The write has to recompute sensor 1 from it, or the
    // two sensors of the device would disagree.
    EXPECT_DOUBLE_EQ(CalibrationOf(DeviceOf(edited, kAnalog0, 2), 1)->GetGain(), 3.0 / 65536.0 / 0.05)
        << "the count sensor follows the written gain";
    EXPECT_TRUE(DeviceOf(drive, kAnalog0, 2)->Equals(*DeviceOf(edited, kAnalog0, 2)));
}

TEST_F(CommandSourceTest, AnalogSensorInputsReadTheirUnitsAndWriteBothConfigurations)
{
    struct Case {
        int slot;
        int unitWord;  // 0x1D0010
        const Unit* unit;
    };
    // The unit word matters only to the motor temperature slot: the current limit row has 0x0100,
    // which selects Fahrenheit for a temperature, and still expects a ratio. The words 0x0000 and
    // 0x0400 both lead to Celsius.
    const Case cases[] = {
        {kSlotMotorTemperatureInput, 0x0000, &qvx_units::Celsius},
        {kSlotMotorTemperatureInput, 0x0400, &qvx_units::Celsius},
        {kSlotMotorTemperatureInput, 0x0100, &qvx_units::Fahrenheit},
        {kSlotMotorTemperatureInput, 0x0300, &qvx_units::Kelvin},
        {kSlotCurrentLimitInput, 0x0100, &qvx_units::Ratio},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitWord);
        // Both sensor slots are emptied before the case's own slot is filled, so the analog input
        // is in use in one slot at a time and its unit comes from that slot alone.
        SetShared(kSlotCurrentLimitInput, ControlSource(kSourceNone, 0));
        SetShared(kSlotMotorTemperatureInput, ControlSource(kSourceNone, 0));
        SetShared(c.slot, kAnalog1);
        fake.Define(0x1D0010, c.unitWord);
        fake.Define(0x150023, 2621440);  // gain 0.5 through 0.05 per 2^18
        ASSERT_TRUE(analog.ReadIntoModel(0));
        Device* device = DeviceOf(drive, kAnalog1, 2);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetKind(), kDeviceAnalogSensor);
        LinearCalibration* calibration = CalibrationOf(device);
        ASSERT_NE(calibration, nullptr);
        ASSERT_NE(calibration->GetUnit(1), nullptr);
        EXPECT_TRUE(calibration->GetUnit(1)->Equals(*c.unit));
        EXPECT_DOUBLE_EQ(calibration->GetGain(), 0.5);
        // The value shown comes from the shared slot's device.
        const int quantity = c.slot == kSlotCurrentLimitInput ? kQuantityCurrent : kQuantityTemperature;
        analog.RevertEdits();
        // The selection word names list 0, yet the value has to be found in list 2, where
        // shared-slot devices are kept.
        EXPECT_DOUBLE_EQ(analog.GetValue(PackSourceSelection(1, 2, quantity, 2, 0), 1.0), 0.5);

        // A gain of 1.0 becomes 1.0 x 262144 / 0.05 = 5242880, twice the number read for 0.5. It
        // is written to the codes of both configurations, 0x150023 and 0x15002B, since a shared
        // slot belongs to neither one.
        CalibrationOf(DeviceOf(edited, kAnalog1, 2))->SetGain(1.0);
        fake.ClearLog();
        EXPECT_TRUE(analog.WriteToDrive(false, true));
        ExpectCalls(fake, Joined({SetInt(0x150023, 5242880), SetInt(0x15002B, 5242880), SetDouble(0x150022, 0.0),
                                  SetDouble(0x15002A, 0.0)},
                                 AnalogBlockWrites()));
    }
}

// Checks the conversion data the transfers give for packed selection words. Field 0 selects the
// dead band, 1 the offset, 2 the gain, and 3 and 4 the gearing terms; the kind and the list decide
// how a gain is scaled. The divisor is not always 2 to the number of fraction bits: analog offsets
// have 14 fraction bits but a divisor of 20, and PWM offsets a divisor of 1.
TEST_F(CommandSourceTest, ScalesFormatsAndDivisorsOfTheSelectionWords)
{
    struct Case {
        char transfer;  // 'A' analog, 'P' PWM, 'S' step and direction
        int field, kind, subKind, list;
        double scale;
        int bits;  // 0: no format
        int fraction;
        double divisor;
    };
    // Velocity gains carry the loop rate as a factor, position gains do not: analog 0.05 x 10000 =
    // 500 against 0.05, PWM 0.5 x 10000 = 5000 against 0.5. Position gains also have 2 fraction
    // bits, hence a divisor of 4, where velocity gains have 18 and 262144.
    const Case cases[] = {
        {'A', 1, 4, 0, 0, 20.0, 16, 14, 20.0},
        {'A', 1, 3, 2, 0, 20.0, 16, 14, 20.0},
        {'A', 2, 3, 2, 0, 0.05, 32, 18, 262144.0},
        {'A', 2, 1, 2, 0, 0.05, 32, 18, 262144.0},
        {'A', 2, 2, 1, 0, 1.0, 32, 2, 4.0},
        {'A', 2, 4, 1, 0, 1.0, 32, 18, 262144.0},
        {'A', 2, 4, 0, 0, 500.0, 32, 18, 262144.0},  // velocity: x half the switching frequency
        {'A', 2, 2, 0, 1, 0.05, 32, 2, 4.0},
        {'A', 0, 4, 0, 0, 10000.0, 32, 16, 65536.0},  // no device: the input's base gain counts as 1
        {'A', 0, 2, 0, 1, 1.0, 32, 0, 1.0},
        {'A', 0, 1, 2, 0, 1.0, 32, 16, 65536.0},
        {'A', 0, 3, 2, 0, 1.0, 0, 0, 1.0},
        {'A', 5, 4, 0, 0, 1.0, 0, 0, 1.0},
        {'P', 1, 4, 0, 0, 2.0, 16, 14, 1.0},
        {'P', 2, 4, 0, 0, 5000.0, 32, 18, 262144.0},
        {'P', 2, 2, 0, 1, 0.5, 32, 2, 4.0},
        {'P', 0, 2, 0, 1, 1.0, 0, 0, 1.0},
        {'S', 3, 2, 0, 1, 1.0, 16, 0, 1.0},
        {'S', 4, 2, 0, 1, 1.0, 16, 0, 1.0},
        {'S', 4, 4, 0, 0, 10000.0, 16, 16, 65536.0},
        {'S', 4, 4, 1, 0, 1.0, 16, 16, 65536.0},
        {'S', 1, 4, 0, 0, 1.0, 0, 0, 1.0},
    };
    // This loop has to run while no analog command device exists, because the dead band rows
    // expect the base gain to count as 1. The device is created only after it.
    for (const Case& c : cases) {
        const int word = PackSourceSelection(0, c.field, c.kind, c.subKind, c.list);
        SCOPED_TRACE(testing::Message() << c.transfer << " field " << c.field << " kind " << c.kind << " subKind "
                                        << c.subKind << " list " << c.list);
        // The casts to the common base give the branches of the conditional one type, which it
        // needs because the transfer classes differ.
        ClassTransfer& transfer = c.transfer == 'A'   ? static_cast<ClassTransfer&>(analog)
                                  : c.transfer == 'P' ? static_cast<ClassTransfer&>(pwm)
                                                      : static_cast<ClassTransfer&>(stepAndDir);
        EXPECT_DOUBLE_EQ(transfer.GetScale(word), c.scale);
        const FixedPointFormat* format = transfer.GetFormat(word);
        if (c.bits == 0) {
            EXPECT_EQ(format, nullptr);
        } else {
            ASSERT_NE(format, nullptr);
            EXPECT_TRUE(format->Matches(true, c.bits, c.fraction));
        }
        EXPECT_DOUBLE_EQ(transfer.GetScaleDivisor(word), c.divisor);
    }

    // A command input's dead band scales with its device's base gain.
    SetCommand(0, kAnalog0);
    // 524288 x 500 / 262144 = 1000, so the dead band scale drops from the 10000 expected in the
    // table to 10.
    fake.Define(0x150021, 524288);  // gain 1000
    ASSERT_TRUE(analog.ReadIntoModel(0));
    EXPECT_DOUBLE_EQ(analog.GetScale(PackSourceSelection(0, 0, 4, 0, 0)), 10000.0 / 1000.0);

    double resolution = 0, minimum = 0, maximum = 0;
    analog.GetRange(PackSourceSelection(0, 1, 4, 0, 0), &resolution, &minimum, &maximum);
    EXPECT_EQ(minimum, -10.0);
    EXPECT_EQ(maximum, 10.0);
    analog.GetRange(PackSourceSelection(0, 2, 1, 2, 0), &resolution, &minimum, &maximum);
    EXPECT_EQ(minimum, -1.0);
    EXPECT_EQ(maximum, 1.0);
    pwm.GetRange(PackSourceSelection(0, 1, 4, 0, 0), &resolution, &minimum, &maximum);
    EXPECT_EQ(minimum, -1.0);
    EXPECT_EQ(maximum, 1.0);
    following.GetRange(0x3D0005, &resolution, &minimum, &maximum);
    EXPECT_EQ(minimum, 1.0);
    EXPECT_EQ(maximum, 32767.0);
}

// A source that stopped being used in a shared slot: the tables have no
// shared codes, so the clear sets nothing and the device still goes.
TEST_F(CommandSourceTest, ClearsAndWritesOfSharedSlotsSetNothing)
{
    // Input counts 1 and output counts 0 are what the following transfer writes for a
    // configuration that does not use its source, configuration 1 before configuration 0. A shared
    // slot has no gearing, so both configurations count as unused even when the source still feeds
    // position feedback.
    const std::vector<ExpectedCall> neutralGearings = {SetInt(0x3D0005, 1), SetInt(0x3D0012, 0), SetInt(0x3D0000, 1),
                                                       SetInt(0x3D0011, 0)};
    struct Case {
        const char* name;
        SourceTransfer* transfer;
        ControlSource source;
        int deviceKind;
        int sharedSlot;  // still using the source in the edited model; 10 for none
        std::vector<ExpectedCall> calls;
    };
    const Case cases[] = {
        {"analog", &analog, kAnalog0, kDeviceAnalogSensor, 10, AnalogBlockWrites()},
        {"PWM", &pwm, kPwm, kDevicePWMSensor, 10, {Write(0x40570000, true)}},
        {"step and direction", &stepAndDir, kStepAndDir, kDeviceStepAndDirection, 10, {Write(0x403D0000, true)}},
        {"following", &following, kAuxiliary, kDeviceSecondEncoder, 10,
         Joined(neutralGearings, {Write(0x403D0000, true)})},
        {"following, written", &following, kAuxiliary, kDeviceSecondEncoder, kSlotPositionFeedback,
         Joined(neutralGearings, {Write(0x403D0000, true)})},
    };
    // The source starts in the motor temperature slot of both models and is then taken out of the
    // edited one. With 10 as shared slot it is used nowhere and its devices must go from both
    // models; otherwise it moves to another slot and the write has to keep the edited device and
    // add one to "drive".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetShared(kSlotPositionFeedback, ControlSource(kSourceInterfaceInput, 0));
        SetShared(kSlotMotorTemperatureInput, c.source);
        // A source still used keeps a device only in the edited model, so
        // that it is written.
        edited.GetPowerStage().GetDevices().AddDevice(CreateDevice(c.deviceKind, 0, 0, edited), 2);
        if (c.sharedSlot == 10)
            drive.GetPowerStage().GetDevices().AddDevice(CreateDevice(c.deviceKind, 0, 0, drive), 2);
        Config(edited).SetSource(kSlotMotorTemperatureInput, ControlSource(kSourceNone, 0));
        if (c.sharedSlot != 10)
            Config(edited).SetSource(c.sharedSlot, c.source);
        fake.ClearLog();
        EXPECT_TRUE(c.transfer->WriteToDrive(false, true));
        ExpectCalls(fake, c.calls);
        EXPECT_EQ(DeviceOf(edited, c.source, 2) != nullptr, c.sharedSlot != 10);
        EXPECT_EQ(DeviceOf(drive, c.source, 2) != nullptr, c.sharedSlot != 10);
        // Devices are removed from both models by source, so a leftover from one case cannot
        // satisfy the lookup of the next.
        edited.GetPowerStage().GetDevices().RemoveDeviceForSource(c.source);
        drive.GetPowerStage().GetDevices().RemoveDeviceForSource(c.source);
    }
}

TEST_F(CommandSourceTest, AGearingIsWrittenReducedAndBothModelsHoldTheReducedRatio)
{
    struct Case {
        const char* name;
        SourceTransfer* transfer;
        int configuration;
        ControlSource source;
        int deviceKind;
        std::vector<ExpectedCall> calls;
    };
    // The input counts are at 0x3D0000 + 5 x configuration and the output counts at 0x3D0011 +
    // configuration, so configuration 1 uses 0x3D0005 and 0x3D0012. The following transfer reads
    // each term back after setting it and also neutralises the other configuration; step and
    // direction does neither.
    const Case cases[] = {
        {"following",
         &following,
         0,
         kAuxiliary,
         kDeviceSecondEncoder,
         {SetInt(0x3D0005, 1), SetInt(0x3D0012, 0),  // configuration 1 without gearing: neutral
          SetInt(0x3D0000, 3), Call(Fake::kGetInt, 0x3D0000), SetInt(0x3D0011, 2), Call(Fake::kGetInt, 0x3D0011),
          Write(0x403D0000, true)}},
        {"step and direction",
         &stepAndDir,
         1,
         kStepAndDir,
         kDeviceStepAndDirection,
         {SetInt(0x3D0005, 3), SetInt(0x3D0012, 2), Write(0x403D0000, true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCommand(c.configuration, c.source);
        edited.GetPowerStage().GetDevices().AddDevice(CreateDevice(c.deviceKind, 0, 0, edited), c.configuration);
        // 6:4 shares the factor 2 and has to go out as 3:2. The edited model is checked for the
        // reduced terms as well, since keeping 6:4 there would leave it different from the drive
        // model.
        const auto sixToFour = MakeGearing(6, 4);
        Configuration(edited, c.configuration).SetGearing(sixToFour.get());
        fake.ClearLog();
        EXPECT_TRUE(c.transfer->WriteToDrive(false, true));
        ExpectCalls(fake, c.calls);
        ExpectGearing(Configuration(edited, c.configuration), 3, 2);
        ExpectGearing(Configuration(drive, c.configuration), 3, 2);

        // Written once, the same ratio writes nothing again.
        fake.ClearLog();
        c.transfer->WriteToDrive(false, true);
        // Only the two codes of the configuration under test must stay silent. Other integer
        // writes, such as the neutral gearing of the unused configuration, are still allowed in
        // this second pass.
        for (const Fake::Call& call : fake.Calls(Fake::kSetInt))
            EXPECT_TRUE(call.code != 0x3D0000 + 5 * c.configuration && call.code != 0x3D0011 + c.configuration);
        SetCommand(c.configuration, ControlSource(kSourceNone, 0));
        edited.GetPowerStage().GetDevices().RemoveDeviceForSource(c.source);
        drive.GetPowerStage().GetDevices().RemoveDeviceForSource(c.source);
    }
}

// Gearing terms beyond what the drive holds travel through the checked
// conversion: the following input counts clamp to their 16-bit format, the
// other terms saturate at the 32-bit range.
TEST_F(CommandSourceTest, GearingTermsBeyondTheDrivesRangeSaturate)
{
    struct Case {
        const char* name;
        SourceTransfer* transfer;
        ControlSource source;
        int deviceKind;
        double input, output;
        int writtenInput, writtenOutput;
    };
    // The terms are limited before any common factor is removed: 1e12 : 1e12 would otherwise
    // reduce to 1:1. After limiting, 32767 and 2147483647 share no factor, so the reduction leaves
    // them as they are.
    const Case cases[] = {
        {"following", &following, kAuxiliary, kDeviceSecondEncoder, 1e12, 1e12, 32767, 2147483647},
        {"step and direction", &stepAndDir, kStepAndDir, kDeviceStepAndDirection, 1e12, 1.0, 2147483647, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCommand(1, c.source);
        edited.GetPowerStage().GetDevices().AddDevice(CreateDevice(c.deviceKind, 0, 0, edited), 1);
        const auto huge = MakeGearing(c.input, c.output);
        Configuration(edited, 1).SetGearing(huge.get());
        fake.ClearLog();
        c.transfer->WriteToDrive(false, true);
        // The numbers are checked in the fake's cache and again in the edited gearing, so the
        // model has to show the limited terms and not the ones that were entered.
        EXPECT_EQ(fake.CachedNumber(0x3D0005), c.writtenInput);
        EXPECT_EQ(fake.CachedNumber(0x3D0012), c.writtenOutput);
        ExpectGearing(Configuration(edited, 1), c.writtenInput, c.writtenOutput);
        SetCommand(1, ControlSource(kSourceNone, 0));
        edited.GetPowerStage().GetDevices().RemoveDeviceForSource(c.source);
        drive.GetPowerStage().GetDevices().RemoveDeviceForSource(c.source);
    }
}

// The two terms are taken over together or not at all. With input counts 4 readable and output
// counts failing, a partial update would turn 5:7 into 4:7, a ratio that was never set anywhere.
// The read as a whole still succeeds, because the device itself can be built.
TEST_F(CommandSourceTest, AGearingWhoseOutputCountsCannotBeReadIsLeftUnchanged)
{
    struct Case {
        const char* name;
        SourceTransfer* transfer;
        int configuration;
        ControlSource source;
    };
    const Case cases[] = {
        {"following", &following, 0, kAuxiliary},
        {"step and direction", &stepAndDir, 1, kStepAndDir},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCommand(c.configuration, c.source);
        const auto fiveToSeven = MakeGearing(5, 7);
        Configuration(drive, c.configuration).SetGearing(fiveToSeven.get());
        const int outputCode = 0x3D0011 + c.configuration;
        fake.Define(0x3D0000 + 5 * c.configuration, 4);
        fake.Define(outputCode, 6);
        fake.Fail(outputCode, Fake::kGetInt);
        EXPECT_TRUE(c.transfer->ReadIntoModel(0));
        ExpectGearing(Configuration(drive, c.configuration), 5, 7);

        fake.Fail(outputCode, Fake::kGetInt, false);
        EXPECT_TRUE(c.transfer->ReadIntoModel(0));
        // Once the second term can be read, 4:6 is stored as it stands. Reduction belongs to the
        // write, so reading does not turn it into 2:3.
        ExpectGearing(Configuration(drive, c.configuration), 4, 6);
        EXPECT_NE(DeviceOf(drive, c.source, c.configuration), nullptr);
        SetCommand(c.configuration, ControlSource(kSourceNone, 0));
        drive.GetPowerStage().GetDevices().RemoveDeviceForSource(c.source);
    }
}

// The gearing bit of the source modifier can be set without a gearing (a
// failed gearing read leaves none); the gearing writes then have nothing to
// write and leave both configurations as they are.
TEST_F(CommandSourceTest, TheGearingBitWithoutAnEditedGearingWritesNothing)
{
    // The drive model gets a real gearing of 5:7 so that the test can tell "left alone" from
    // "cleared": a write that copied the missing edited gearing across would remove it.
    const auto fiveToSeven = MakeGearing(5, 7);
    for (int c : {0, 1}) {
        Configuration(edited, c).SetGearingEnabled(true);
        Configuration(edited, c).SetGearing(nullptr);
        Configuration(drive, c).SetGearing(fiveToSeven.get());
    }
    // The following source is used nowhere: each configuration's unused
    // write goes to its gearing.
    EXPECT_TRUE(following.WriteToDrive(false, true));
    // The neutral 1 and 0 that unused configurations receive in the other following tests must not
    // appear here, and there is no block write either.
    ExpectCalls(fake, {});

    // The step-and-direction input is configuration 0's command.
    SetCommand(0, kStepAndDir);
    edited.GetPowerStage().GetDevices().AddDevice(CreateDevice(kDeviceStepAndDirection, 0, 0, edited), 0);
    fake.ClearLog();
    EXPECT_TRUE(stepAndDir.WriteToDrive(false, true));
    ExpectCalls(fake, {Write(0x403D0000, true)});
    for (int c : {0, 1}) {
        EXPECT_EQ(Configuration(edited, c).GetGearing(), nullptr);
        ExpectGearing(Configuration(drive, c), 5, 7);
    }
}

// Covers the three combinations in which the models can differ: both have a gearing, only the
// edited one has, and only the drive has. The last check compares pointers, because each model
// needs a gearing object of its own; a shared one would let an edit change the drive model too.
TEST_F(CommandSourceTest, ARevertCopiesTheDriveGearings)
{
    const auto fiveToSeven = MakeGearing(5, 7);
    const auto twoToOne = MakeGearing(2, 1);
    for (SourceTransfer* transfer :
         {static_cast<SourceTransfer*>(&following), static_cast<SourceTransfer*>(&stepAndDir)}) {
        Configuration(drive, 0).SetGearing(fiveToSeven.get());
        Configuration(edited, 0).SetGearing(twoToOne.get());  // both: the terms
        Configuration(drive, 1).SetGearing(nullptr);
        Configuration(edited, 1).SetGearing(twoToOne.get());  // only edited: removed
        transfer->RevertEdits();
        ExpectGearing(Configuration(edited, 0), 5, 7);
        EXPECT_EQ(Configuration(edited, 1).GetGearing(), nullptr);

        Configuration(drive, 1).SetGearing(twoToOne.get());  // only drive: copied
        transfer->RevertEdits();
        ExpectGearing(Configuration(edited, 1), 2, 1);
        EXPECT_NE(Configuration(edited, 1).GetGearing(), Configuration(drive, 1).GetGearing());
    }
}

TEST_F(CommandSourceTest, PwmInputFlagsGainAndOffset)
{
    SetCommand(0, kPwm);
    Config(drive).SetDeviceFlag(6, true);  // PWM and direction
    // The two flags share one integer, flag A in bit 0 and flag B in bit 1. Reading 2 therefore
    // gives A = 0 and B = 1, and setting both later writes 3.
    fake.Define(0x570000, 2);
    ASSERT_TRUE(pwm.ReadIntoModel(0));
    auto* read = dynamic_cast<PWMSensor*>(DeviceOf(drive, kPwm, 0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetFlagA(), 0);
    EXPECT_EQ(read->GetFlagB(), 1);
    EXPECT_TRUE(read->IsSignalUsed(kSignalPWMDirInput, 0));

    pwm.RevertEdits();
    auto* edit = dynamic_cast<PWMSensor*>(DeviceOf(edited, kPwm, 0));
    ASSERT_NE(edit, nullptr);
    edit->SetFlagA(1);
    edit->SetFlagB(1);
    LinearCalibration* calibration = CalibrationOf(edit);
    ASSERT_NE(calibration, nullptr);
    calibration->SetGain(1.0);
    calibration->SetOffset(0.5);
    fake.ClearLog();
    EXPECT_TRUE(pwm.WriteToDrive(false, true));
    // Gain: 1.0 / (0.5 x 10000 / 2^18) = 52.4; offset 0.5 / 2.
    ExpectCalls(fake, {SetInt(0x570000, 3), SetInt(0x57000A, 52), SetDouble(0x570009, 0.25), Write(0x40570000, true)});
    // Raw 52 stands for 52 x 5000 / 262144 = 0.9918, which replaces the 1.0 that was entered. The
    // offset keeps its 0.5, since half of it, 0.25, goes out as a double without rounding.
    EXPECT_DOUBLE_EQ(calibration->GetGain(), 52.0 * 5000.0 / 262144.0);
    EXPECT_DOUBLE_EQ(calibration->GetOffset(), 0.5);
    EXPECT_TRUE(DeviceOf(drive, kPwm, 0)->Equals(*edit));
}

// ReadFromDrive only fetches the parameters and leaves the models to ReadIntoModel. Following and
// step and direction name the same code, 0x403D0000, because their gearings are in the same group
// of parameters.
TEST_F(CommandSourceTest, EachTransferReadsItsParameterClassesFromTheDrive)
{
    struct Case {
        const char* name;
        ClassTransfer* transfer;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"analog", &analog, {0x40150000, 0x40530000, 0x180017, 0x180018, 0x18001B, 0x18001C, 0x18001D, 0x18001E}},
        {"following", &following, {0x403D0000}},
        {"PWM", &pwm, {0x40570000}},
        {"step and direction", &stepAndDir, {0x403D0000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.ClearLog();
        EXPECT_TRUE(c.transfer->ReadFromDrive(true));
        std::vector<ExpectedCall> reads;
        for (int code : c.codes)
            reads.push_back({Fake::kRead, code, 0.0, false, 1});
        ExpectCalls(fake, reads);
    }
    // The failing code is in the middle of the analog list, so the reads that succeed after it
    // must not hide the failure in the result.
    fake.Fail(0x18001C, Fake::kRead);
    EXPECT_FALSE(analog.ReadFromDrive(true)) << "true only when every read succeeds";
}

// Each class number has to lead to a factory, a name and an object that agree. The name alone
// would not show a factory that creates the wrong class, so the dynamic type is checked too.
// Registration must come first, since the lookup depends on it.
TEST_F(CommandSourceTest, TheManagerMakesTheCommandSourceTransfers)
{
    RegisterTransferFactories();
    for (int cls : {1, 19, 36, 40}) {
        SCOPED_TRACE(cls);
        const TransferFactory& factory = GetTransferFactory(cls);
        ASSERT_TRUE(factory.create);
        std::unique_ptr<ClassTransfer> transfer(factory.create(&fake, &drive, &edited));
        ASSERT_NE(transfer, nullptr);
        EXPECT_STREQ(GetTransferClassName(cls), cls == 1    ? "AnalogSourceTransfer"
                                                : cls == 19 ? "FollowingSourceTransfer"
                                                : cls == 36 ? "PWMSourceTransfer"
                                                            : "StepAndDirSourceTransfer");
        const bool right = cls == 1    ? dynamic_cast<AnalogSourceTransfer*>(transfer.get()) != nullptr
                           : cls == 19 ? dynamic_cast<FollowingSourceTransfer*>(transfer.get()) != nullptr
                           : cls == 36 ? dynamic_cast<PWMSourceTransfer*>(transfer.get()) != nullptr
                                       : dynamic_cast<StepAndDirSourceTransfer*>(transfer.get()) != nullptr;
        EXPECT_TRUE(right);
    }
}

}  // namespace
