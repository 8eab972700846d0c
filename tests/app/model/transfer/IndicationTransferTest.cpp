/*
 * Checks how five indication transfers move monitoring settings between a fake server and two
 * models: one for what the drive holds, one for the edits. An Indication rig defines the starting
 * values, reads them into the drive model, copies them to the edited model and clears the call
 * log. A test then edits one model, calls WriteToDrive and compares the logged sets and writes, in
 * order, with what it expects. The first argument of WriteToDrive chooses single-parameter or
 * block writing, and the second is the verify flag that shows up in the logged writes.
 */
#include "LoopTransferRig.h"

#include "app/model/transfer/CurrentIndicationTransfer.h"
#include "app/model/transfer/PositionIndicationTransfer.h"
#include "app/model/transfer/TemperatureIndicationTransfer.h"
#include "app/model/transfer/VelocityIndicationTransfer.h"
#include "app/model/transfer/VoltageIndicationTransfer.h"
#include "app/units/UnitRegistry.h"

#include <functional>
#include <map>
#include <memory>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

// Registry code of the unit in which 100 degrees Celsius shows as 212.
constexpr int kFahrenheit = 10;

using Values = std::map<int, Fake::Value>;

// Both lower limits start at 0 and both upper limits at 100. Code 0x3C000A is left out, so the
// drive seems to have no decay window until a test adds it.
Values PositionValues()
{
    Values values;
    for (int code = 0x3C0000; code <= 0x3C0009; ++code)
        values[code] = 0;
    values[0x3C0002] = 100;  // upper measured
    values[0x3C0007] = 100;  // upper target
    return values;
}

// The continuous limit of 12 lies below the peak of 15, which leaves room for a new peak on either
// side of 12.
Values CurrentValues()
{
    return {{0x3002D, 0}, {0x30006, 15.0}, {0x30007, 0}, {0x30008, 12.0}, {0x30009, 0}};
}

// The disable level starts at 100 and the enable level at 0, so a new disable level below 0 would
// cross the enable level.
Values TemperatureValues()
{
    return {{0x1B0002, 100.0}, {0x1B0003, 0.0}, {0x1B0004, 0}, {0x1B0005, 5000}};
}

// Code 0x330006 is left out on purpose: defining it is what makes the velocity decay window
// available.
Values VelocityValues()
{
    Values values;
    for (int code = 0x330000; code <= 0x330005; ++code)
        values[code] = 0.0;
    return values;
}

// The nominal bus voltage has its own class, 0x24, and is defined as a float because it travels as
// one.
Values VoltageValues()
{
    return {{0x1A0000, 390.0}, {0x1A0001, 50.0}, {0x1A0002, 380.0}, {0x1A0003, 0}, {0x240000, 320.0f}};
}

// Class numbers other than 10, 30, 41 and 46 give the voltage transfer; the tests pass 49 for it.
// The transfer works on the fake and models behind these pointers, so they must outlive it.
std::unique_ptr<ClassTransfer> MakeTransfer(int cls, Fake& fake, DriveModel& drive, DriveModel& edited)
{
    switch (cls) {
    case 10:
        return std::make_unique<CurrentIndicationTransfer>(&fake, &drive, &edited);
    case 30:
        return std::make_unique<PositionIndicationTransfer>(&fake, &drive, &edited);
    case 41:
        return std::make_unique<TemperatureIndicationTransfer>(&fake, &drive, &edited);
    case 46:
        return std::make_unique<VelocityIndicationTransfer>(&fake, &drive, &edited);
    default:
        return std::make_unique<VoltageIndicationTransfer>(&fake, &drive, &edited);
    }
}

// Two models with the same board, a fake holding the values, and a transfer
// of the class that has read them into both models.
struct Indication {
    // The switching frequency is a parameter because a rate of 0 stops velocity limits from being
    // converted.
    Indication(int cls, const Values& values, double switchingFrequency = 20000.0)
    {
        // The board ratings must be in place before the read below, which needs them to convert
        // scaled values. The limit cases stay inside the bus range of 20 to 400 set here.
        for (DriveModel* model : {&drive, &edited}) {
            GiveBoard(*model, switchingFrequency, 20.0, 15.0);
            model->GetPowerStage().GetPowerBoard().SetBusOverVoltage(400.0);
            model->GetPowerStage().GetPowerBoard().SetBusUnderVoltage(20.0);
        }
        for (const auto& [code, value] : values)
            fake.Define(code, value);
        transfer = MakeTransfer(cls, fake, drive, edited);
        // The read fills the drive model and RevertEdits copies the result to the edited model. In
        // this order both start equal, so a later difference comes from the test's own edit.
        transfer->ReadIntoModel(0);
        transfer->RevertEdits();
        fake.ClearLog();
    }

    // The transfer is declared last and so destroyed first, while the fake and the models it
    // points to still exist.
    Fake fake;
    DriveModel drive;
    DriveModel edited;
    std::unique_ptr<ClassTransfer> transfer;
};

// Tests build their own Indication instead of sharing fixture state, since the classes need
// different starting values and loops need fresh models for each case.
class IndicationTest : public TransferRig {};

// A pair of limits must not cross on the drive between its two sets. Going from 0..100 to
// 200..300, sending the lower limit first would leave 200 above 100, so the upper one goes first;
// when both fall below the old lower limit, the order turns round.
TEST_F(IndicationTest, LimitPairsAreWrittenInTheOrderThatKeepsThemConsistent)
{
    struct Case {
        const char* name;
        int cls;
        Values values;
        // Applied to the edited model's monitoring section after both models have been
        // synchronised.
        std::function<void(MonitoringSection&)> edit;
        // Expected codes of the sets, in order; the writes between them are not listed.
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"measured limits raised above the upper",
         30,
         PositionValues(),
         [](MonitoringSection& m) {
             // The edits set the upper value of the pair first in all ten cases, so a reversed
             // order of codes comes from the transfer and not from the order of the setters.
             m.GetPositionIndication().SetUpperMeasuredLimit(300);
             m.GetPositionIndication().SetLowerMeasuredLimit(200);
         },
         {0x3C0002, 0x3C0003}},
        {"measured limits lowered below the lower",
         30,
         PositionValues(),
         [](MonitoringSection& m) {
             // An upper limit of -50 would fall below the drive's lower limit of 0, so -100 has to
             // reach the drive first.
             m.GetPositionIndication().SetUpperMeasuredLimit(-50);
             m.GetPositionIndication().SetLowerMeasuredLimit(-100);
         },
         {0x3C0003, 0x3C0002}},
        {"target limits raised above the upper",
         30,
         PositionValues(),
         [](MonitoringSection& m) {
             // The target pair has its own codes and is ordered by itself; the unchanged measured
             // pair sends nothing.
             m.GetPositionIndication().SetUpperTargetLimit(300);
             m.GetPositionIndication().SetLowerTargetLimit(200);
         },
         {0x3C0007, 0x3C0008}},
        {"target limits lowered below the lower",
         30,
         PositionValues(),
         [](MonitoringSection& m) {
             m.GetPositionIndication().SetUpperTargetLimit(-50);
             m.GetPositionIndication().SetLowerTargetLimit(-100);
         },
         {0x3C0008, 0x3C0007}},
        {"peak below the drive's continuous limit",
         10,
         CurrentValues(),
         [](MonitoringSection& m) {
             // A peak of 10 is under the drive's continuous 12. Sending the continuous 8 first
             // gives 15 and 8, then 10 and 8, and the pair stays in order throughout.
             m.GetCurrentIndication().SetPeakCurrentLimit(10.0);
             m.GetCurrentIndication().SetContinuousCurrentLimit(8.0);
         },
         {0x30008, 0x30006}},
        {"peak above the drive's continuous limit",
         10,
         CurrentValues(),
         [](MonitoringSection& m) {
             // The new peak of 18 is above the drive's continuous 12, so the peak goes first and
             // the pair passes through 18 and 12.
             m.GetCurrentIndication().SetPeakCurrentLimit(18.0);
             m.GetCurrentIndication().SetContinuousCurrentLimit(14.0);
         },
         {0x30006, 0x30008}},
        {"temperature levels lowered below the enable level",
         41,
         TemperatureValues(),
         [](MonitoringSection& m) {
             // A disable level of -10 would drop below the drive's enable level of 0, so the
             // enable level of -20 goes first.
             m.GetTemperatureIndication().SetExternalDisableLevel(-10.0);
             m.GetTemperatureIndication().SetExternalEnableLevel(-20.0);
         },
         {0x1B0003, 0x1B0002}},
        {"temperature levels raised",
         41,
         TemperatureValues(),
         [](MonitoringSection& m) {
             // Here the enable level of 120 would overtake the old disable level of 100 if it went
             // first.
             m.GetTemperatureIndication().SetExternalDisableLevel(150.0);
             m.GetTemperatureIndication().SetExternalEnableLevel(120.0);
         },
         {0x1B0002, 0x1B0003}},
        {"voltage limits lowered below the under-voltage",
         49,
         VoltageValues(),
         [](MonitoringSection& m) {
             // An over-voltage limit of 40 is below the drive's under-voltage limit of 50, so the
             // under-voltage limit moves to 30 first.
             m.GetVoltageIndication().SetOverVoltageLimit(40.0);
             m.GetVoltageIndication().SetUnderVoltageLimit(30.0);
         },
         {0x1A0001, 0x1A0000}},
        {"voltage limits raised",
         49,
         VoltageValues(),
         [](MonitoringSection& m) {
             // Either order would keep this pair apart, as 60 is below the old 390; the upper
             // limit is still expected first.
             m.GetVoltageIndication().SetOverVoltageLimit(395.0);
             m.GetVoltageIndication().SetUnderVoltageLimit(60.0);
         },
         {0x1A0000, 0x1A0001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig per case keeps the limits written by one case from becoming the starting point
        // of the next.
        Indication rig(c.cls, c.values);
        c.edit(rig.edited.GetMonitoring());
        EXPECT_TRUE(rig.transfer->WriteToDrive(true, true));
        EXPECT_EQ(SetCodes(rig.fake), c.codes);
    }
}

// A block write takes the server's present values before it compares. The edit to 300 then equals
// what the server holds and nothing goes out.
TEST_F(IndicationTest, PositionWriteRefreshesFirstAndSkipsWhatTheServerHolds)
{
    Indication rig(30, PositionValues());
    rig.edited.GetMonitoring().GetPositionIndication().SetUpperMeasuredLimit(300);
    // Changed behind the transfer's back: the drive model still says 100 until the write refreshes
    // it.
    rig.fake.Define(0x3C0002, 300);  // the server holds it already
    EXPECT_TRUE(rig.transfer->WriteToDrive(false, true));
    ExpectSent(rig.fake, {});
    EXPECT_EQ(rig.drive.GetMonitoring().GetPositionIndication().GetUpperMeasuredLimit(), 300);
}

// One integer holds the enable state. Switching it on sends 3, both low bits, while a read takes
// either of those bits as on.
TEST_F(IndicationTest, PositionLimitsControlWord)
{
    Indication rig(30, PositionValues());
    rig.edited.GetMonitoring().GetPositionIndication().SetPositionLimitsEnabled(true);
    EXPECT_TRUE(rig.transfer->WriteToDrive(true, false));
    ExpectSent(rig.fake, {SetInt(0x3C0009, 3), Write(0x3C0009, false)});

    // The values 1, 2 and 3 read as enabled; 4 has neither low bit set, so it reads as disabled
    // just like 0.
    for (int value : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(value);
        rig.fake.Define(0x3C0009, value);
        rig.transfer->ReadIntoModel(0);
        EXPECT_EQ(rig.drive.GetMonitoring().GetPositionIndication().GetPositionLimitsEnabled(), (value & 3) != 0);
    }
}

// Times are seconds in the model and whole milliseconds on the drive: 0.0504 s is 50.4 ms, goes
// out as 50, and the drive model then holds 0.05 s.
TEST_F(IndicationTest, CurrentTimesTravelAsMilliseconds)
{
    Indication rig(10, CurrentValues());
    rig.edited.GetMonitoring().GetCurrentIndication().SetPeakHoldTime(0.0504);
    EXPECT_TRUE(rig.transfer->WriteToDrive(true, true));
    ExpectSent(rig.fake, {SetInt(0x30007, 50), Write(0x30007, true)});
    EXPECT_DOUBLE_EQ(rig.drive.GetMonitoring().GetCurrentIndication().GetPeakHoldTime(), 0.05);
}

// The range of 0x330005 ends at 0 and that of 0x330004 begins there, so the two velocity limits
// cannot overlap.
TEST_F(IndicationTest, VelocityLimitRangesMeetAtZero)
{
    Indication rig(46, VelocityValues());
    double resolution = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    rig.transfer->GetRange(0x330005, &resolution, &minimum, &maximum);
    EXPECT_LT(minimum, 0.0);
    EXPECT_EQ(maximum, 0.0);
    rig.transfer->GetRange(0x330004, &resolution, &minimum, &maximum);
    EXPECT_EQ(minimum, 0.0);
    EXPECT_GT(maximum, 0.0);
}

// Whether the server knows the window's code decides if an edit of it is sent; without the code
// the edit is passed over.
TEST_F(IndicationTest, DecayWindowsMoveOnlyWhileTheDriveHasThem)
{
    for (bool available : {false, true}) {
        SCOPED_TRACE(available ? "with the windows" : "without the windows");
        Values position = PositionValues();
        Values velocity = VelocityValues();
        // Defining the code is enough to make the window available, even with a value of 0.
        if (available) {
            position[0x3C000A] = 0;
            velocity[0x330006] = 0.0;
        }
        Indication positionRig(30, position);
        EXPECT_EQ(positionRig.drive.GetMonitoring().GetPositionIndication().GetDecayWindowAvailable(), available);
        positionRig.edited.GetMonitoring().GetPositionIndication().SetIntegratorDecayWindow(40);
        positionRig.transfer->WriteToDrive(true, true);
        EXPECT_EQ(SetCodes(positionRig.fake), available ? std::vector<int>{0x3C000A} : std::vector<int>{});

        Indication velocityRig(46, velocity);
        // The velocity window is a floating-point value, where the position window above is an
        // integer.
        velocityRig.edited.GetMonitoring().GetVelocityIndication().SetIntegratorDecayWindow(40.0);
        velocityRig.transfer->WriteToDrive(true, true);
        EXPECT_EQ(SetCodes(velocityRig.fake), available ? std::vector<int>{0x330006} : std::vector<int>{});
    }
}

// The external shunt's values are sent only if both boards are configured for one. The monitoring
// threshold goes out in both passes, which shows that the write itself ran.
TEST_F(IndicationTest, ExternalShuntMovesOnlyWhenBothBoardsHaveOne)
{
    Values values = VoltageValues();
    values[0x1A0004] = 10;
    values[0x1A0005] = 100;
    values[0x1A0006] = 200;
    for (bool editedHasShunt : {false, true}) {
        SCOPED_TRACE(editedHasShunt ? "both boards" : "drive board only");
        // Set up by hand, because the two boards must differ in shunt configuration before
        // anything is read.
        Fake fake;
        DriveModel drive;
        DriveModel edited;
        for (DriveModel* model : {&drive, &edited}) {
            GiveBoard(*model, 20000.0, 20.0);
            model->GetPowerStage().GetPowerBoard().SetBusOverVoltage(400.0);
        }
        drive.GetPowerStage().GetPowerBoard().SetShuntConfiguration(2);
        edited.GetPowerStage().GetPowerBoard().SetShuntConfiguration(editedHasShunt ? 2 : 1);
        for (const auto& [code, value] : values)
            fake.Define(code, value);
        VoltageIndicationTransfer transfer(&fake, &drive, &edited);
        // The argument selects the model: 0 fills the drive model and 1 the edited one. This
        // replaces the RevertEdits call used by the Indication rig.
        transfer.ReadIntoModel(0);
        transfer.ReadIntoModel(1);
        // The inductance travels in whole millionths, so the server's 200 reads as 0.0002.
        EXPECT_DOUBLE_EQ(drive.GetPowerStage().GetPowerBoard().GetShuntRecord(2)->GetValue(
                             VoltageIndicationTransfer::kShuntInductance),
                         0.0002);
        fake.ClearLog();
        edited.GetMonitoring().GetVoltageIndication().SetShuntEnableThreshold(300.0);
        // The record pointer is tested because a board without the external shunt may have no
        // record to edit.
        if (ShuntRecord* shunt = edited.GetPowerStage().GetPowerBoard().GetShuntRecord(2))
            shunt->SetValue(VoltageIndicationTransfer::kShuntInductance, 0.0005);

        EXPECT_TRUE(transfer.WriteToDrive(true, true));
        if (editedHasShunt) {
            // The inductance of 0.0005 goes out as 500. The threshold entry names only its
            // operation and code, not a value.
            ExpectSent(
                fake,
                {{Fake::kSetDouble, 0x1A0002}, Write(0x1A0002, true), SetInt(0x1A0006, 500), Write(0x1A0006, true)});
        } else {
            ExpectSent(fake, {{Fake::kSetDouble, 0x1A0002}, Write(0x1A0002, true)});
        }
    }
}

// Bit 0 is the internal shunt and bit 1 the external one, so the starting value of 2 means
// external only.
TEST_F(IndicationTest, ShuntBitsTravelAsOneInteger)
{
    Values values = VoltageValues();
    values[0x1A0003] = 2;
    Indication rig(49, values);
    // A reference into the drive model, so the last check sees what the write stored there.
    const VoltageIndicationSettings& read = rig.drive.GetMonitoring().GetVoltageIndication();
    EXPECT_FALSE(read.GetUseInternalShunt());
    EXPECT_TRUE(read.GetUseExternalShunt());

    // Only the internal flag changes, yet the external bit has to go along: 2 becomes 3, not 1.
    rig.edited.GetMonitoring().GetVoltageIndication().SetUseInternalShunt(true);
    EXPECT_TRUE(rig.transfer->WriteToDrive(true, true));
    ExpectSent(rig.fake, {SetInt(0x1A0003, 3), Write(0x1A0003, true)});
    EXPECT_TRUE(read.GetUseInternalShunt());
}

// Both 320.0 and 48.5 are exact in single precision, so they can be compared for equality after
// the trip through a float.
TEST_F(IndicationTest, NominalBusVoltageTravelsAsFloat)
{
    Indication rig(49, VoltageValues());
    EXPECT_EQ(rig.drive.GetMonitoring().GetVoltageIndication().GetNominalBusVoltage(), 320.0);
    rig.edited.GetMonitoring().GetVoltageIndication().SetNominalBusVoltage(48.5);
    EXPECT_TRUE(rig.transfer->WriteToDrive(true, true));
    ExpectSent(rig.fake, {SetFloat(0x240000, 48.5), Write(0x240000, true)});
    EXPECT_EQ(rig.transfer->GetValue(0x240000, 1.0), 48.5);
}

// The working unit changes what GetValue shows, 100 degrees Celsius becoming 100 * 1.8 + 32 = 212,
// but not the models or the values sent.
TEST_F(IndicationTest, TemperatureLevelsStayInCelsius)
{
    Indication rig(41, TemperatureValues());
    const Unit* fahrenheit = UnitRegistry::Instance().GetUnit(kFahrenheit);
    ASSERT_NE(fahrenheit, nullptr);
    rig.drive.GetSoftware().GetWorkingUnits().SetTemperatureUnit(fahrenheit);
    rig.edited.GetSoftware().GetWorkingUnits().SetTemperatureUnit(fahrenheit);
    // Both models hold 100 from the first read, so the set of 100 expected below can only come
    // from comparing with the server's present 80.
    rig.fake.Define(0x1B0002, 80.0);
    rig.edited.GetMonitoring().GetTemperatureIndication().SetExternalDisableLevel(100.0);

    EXPECT_DOUBLE_EQ(rig.transfer->GetValue(0x1B0002, 1.0), 212.0);
    // GetValue answers 0 for this code although the server holds 5000.
    EXPECT_EQ(rig.transfer->GetValue(0x1B0005, 1.0), 0.0);
    EXPECT_TRUE(rig.transfer->WriteToDrive(true, true));
    ExpectSent(rig.fake, {SetDouble(0x1B0002, 100.0), Write(0x1B0002, true)});
    EXPECT_EQ(rig.drive.GetMonitoring().GetTemperatureIndication().GetExternalDisableLevel(), 100.0);
    EXPECT_EQ(rig.edited.GetMonitoring().GetTemperatureIndication().GetExternalDisableLevel(), 100.0);
}

// With no switching frequency there is no scale for velocity limits: the edit is not sent, the
// write reports false, and a read leaves 0 even though the server holds 1.0.
TEST_F(IndicationTest, SwitchingFrequencyZeroSendsNoVelocityLimit)
{
    Indication rig(46, VelocityValues(), 0.0);
    rig.edited.GetMonitoring().GetVelocityIndication().SetMotorOverSpeedLimit(100.0);
    EXPECT_FALSE(rig.transfer->WriteToDrive(true, true));
    ExpectSent(rig.fake, {});
    rig.fake.Define(0x330000, 1.0);
    rig.transfer->ReadIntoModel(0);
    EXPECT_EQ(rig.drive.GetMonitoring().GetVelocityIndication().GetMotorOverSpeedLimit(), 0.0);
}

}  // namespace
