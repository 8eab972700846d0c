/*
 * Runs the motor, phase detection and motor feedback transfers against a fake drive and checks the
 * resulting models and recorded calls. Parameters are defined on the fake by code, a read converts
 * them into the drive model, and a revert brings the edited model back to that state. A test then
 * changes the edited model and writes: differences go out to the fake, and the drive model takes
 * over what was sent. The fake's log grows across steps, so it is cleared where earlier calls
 * would mix with the ones compared. Immediate mode writes parameters one by one, while block mode
 * finishes with writes of whole classes.
 */
#include "TransferTestRig.h"

#include "ModelFixture.h"

#include "app/model/DigitalAbsoluteEncoder.h"
#include "app/model/Encoder.h"
#include "app/model/LinearCalibration.h"
#include "app/model/MonitoringSection.h"
#include "app/model/MotorIndECircDynamics.h"
#include "app/model/MotorIndPowerDynamics.h"
#include "app/model/MotorMagnetDynamics.h"
#include "app/model/Resolver.h"
#include "app/model/transfer/FeedbackTransfer.h"
#include "app/model/transfer/MotorTransfer.h"
#include "app/model/transfer/PhaseDetectTransfer.h"
#include "app/units/UnitRegistry.h"

#include <cmath>
#include <limits>
#include <numbers>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

constexpr double kPi = std::numbers::pi;

using MotorTransferTest = TransferRig;

// Returns a reference into the model, so setters called through it change the model itself. The
// function can share its name with the scope in Motor::kDynamicsMagnet because lookup of a name
// before :: ignores functions.
MotorSettings& Motor(DriveModel& model)
{
    return model.GetPowerStage().GetMotor();
}

// Each row defines a type, a pole value and perhaps a pitch text, then checks what a read derives
// from them. Bit 8 of the type makes the motor linear, and type 3 gives a motor that is not
// commutated.
TEST_F(MotorTransferTest, PolesPitchAndMotorType)
{
    struct Row {
        const char* name;
        int type;
        float poles;
        const char* pitchText;  // null: not offered
        int32_t linear;
        double poleQuantity;
        int32_t pitchUnit;
        int32_t commutated;
        int32_t dynamics;
    };
    const int mm = LookupUnitId("mm", 2);
    const int cm = LookupUnitId("cm", 2);
    // A rotary motor halves the pole value, so 8.0 gives 4.0. A linear one takes the reciprocal:
    // 0.5 gives 2.0 and 0.25 gives 4.0. The pitch unit comes from the text before the slash
    // whatever its case, and an unknown or absent text falls back to unit 14.
    const Row rows[] = {
        {"rotary 8 poles", 0, 8.0f, nullptr, 0, 4.0, 13, 1, Motor::kDynamicsMagnet},
        {"linear mm", 8, 0.5f, "mm/pole", 1, 2.0, mm, 1, Motor::kDynamicsMagnet},
        {"linear upper-case cm", 8, 0.25f, "CM/pitch", 1, 4.0, cm, 1, Motor::kDynamicsMagnet},
        {"linear, unknown pitch text", 8, 0.5f, "furlong/x", 1, 2.0, 14, 1, Motor::kDynamicsMagnet},
        {"linear, no pitch text", 8, 0.5f, nullptr, 1, 2.0, 14, 1, Motor::kDynamicsMagnet},
        {"linear induction, equivalent circuit", 4 | 8, 0.5f, "mm/", 1, 2.0, mm, 1, Motor::kDynamicsInductionCircuit},
        {"not commutated", 3, 4.0f, nullptr, 0, 2.0, 13, 0, Motor::kDynamicsMagnet},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // These locals hide the fixture's members. A fresh fake per row matters because a pitch
        // text defined by one row would otherwise still be offered in the row that tests its
        // absence.
        Fake fake;
        DriveModel drive;
        DriveModel edited;
        fake.Define(0x30010, row.type);
        fake.Define(0x1E000F, row.poles);
        // Zero here selects the equivalent circuit for the induction row. The rows with other
        // types get magnet dynamics despite the same zero.
        fake.Define(0x1E0018, 0);
        if (row.pitchText)
            fake.Define(0x2D0001, std::string(row.pitchText));
        MotorTransfer transfer(&fake, &drive, &edited);
        transfer.ReadIntoModel(0);
        EXPECT_EQ(Motor(drive).GetLinear(), row.linear);
        EXPECT_EQ(Motor(drive).GetPoleQuantity(), row.poleQuantity);
        EXPECT_EQ(Motor(drive).GetPitchUnit(), row.pitchUnit);
        EXPECT_EQ(Motor(drive).GetCommutated(), row.commutated);
        EXPECT_EQ(Motor(drive).GetDynamicsKind(), row.dynamics);
    }
    // Ties the literal 14 in the fallback rows to the registry: the default pitch unit is the
    // millimetre.
    EXPECT_EQ(mm, 14);
}

// One transfer reads three times while the type and 0x1E0018 change, so each read has to replace
// the kind of dynamics the previous one left. Parameters defined at the start stay on the fake and
// feed the later kinds too.
TEST_F(MotorTransferTest, DynamicsValuesOfEachKind)
{
    fake.Define(0x1E000F, 6.0f);
    fake.Define(0x1E0004, 1.5f);
    fake.Define(0x1E0005, 2.5f);
    fake.Define(0x1E0002, 0.25f);
    fake.Define(0x1E0003, 0.5f);
    fake.Define(0x30010, 0);
    MotorTransfer transfer(&fake, &drive, &edited);
    transfer.ReadIntoModel(0);
    {
        // The cast to a reference throws if the read built another kind, which fails the test. The
        // block keeps the reference from being used after the next read has switched the dynamics.
        const auto& magnet = dynamic_cast<const Motor::MotorMagnetDynamics&>(Motor(drive).GetDynamics());
        // The exact check compares with the same product the conversion forms, since 2.5 * 0.001
        // need not equal the double nearest 0.0025. The tolerance check below confirms the size.
        EXPECT_EQ(magnet.GetInductance(), 2.5 * 0.001);
        EXPECT_NEAR(magnet.GetInductance(), 0.0025, 1e-15);
        EXPECT_EQ(magnet.GetResistance(), 1.5);
        EXPECT_EQ(magnet.GetBackEmfConstant(), 0.25);
        EXPECT_EQ(magnet.GetTorqueConstant(), 0.5);
        // The magnet dynamics keep the pole count as read, 6.0, unlike the motor's own pole
        // quantity, which is halved for a rotary motor.
        EXPECT_EQ(magnet.GetPoles(), 6.0);
    }
    fake.Define(0x30010, 4);
    // With type 4, a value other than zero here selects the rated power dynamics.
    fake.Define(0x1E0018, 7);
    fake.Define(0x1E0011, 750.0f);
    fake.Define(0x3000E, 1800);
    fake.Define(0x3000B, 3.5);
    fake.Define(0x1E0017, 90.0f);
    transfer.ReadIntoModel(0);
    {
        const auto& power = dynamic_cast<const Motor::MotorIndPowerDynamics&>(Motor(drive).GetDynamics());
        EXPECT_EQ(power.GetRatedPower(), 750.0);
        // The speed is scaled by 1/60, so 1800 becomes 30.0. The efficiency below goes from
        // percent to a fraction, 90 to 0.9.
        EXPECT_EQ(power.GetRatedBaseSpeed(), 30.0);
        EXPECT_EQ(power.GetRatedLineCurrent(), 3.5);
        EXPECT_NEAR(power.GetEfficiency(), 0.9, 1e-12);
        // Still the 2.5 defined for the magnet motor: the same parameter supplies the inductance
        // of both kinds.
        EXPECT_NEAR(power.GetInductance(), 0.0025, 1e-15);
    }
    // Back to zero with the type still 4, which switches the motor from the rated power to the
    // equivalent circuit dynamics.
    fake.Define(0x1E0018, 0);
    fake.Define(0x1E0013, 0.75f);
    transfer.ReadIntoModel(0);
    {
        const auto& circuit = dynamic_cast<const Motor::MotorIndECircDynamics&>(Motor(drive).GetDynamics());
        // R1 comes from 0x1E0004, the parameter that gave the magnet motor its resistance, and X1
        // is taken without scaling.
        EXPECT_EQ(circuit.GetR1(), 1.5);
        EXPECT_EQ(circuit.GetX1(), 0.75);
    }
    EXPECT_NEAR(transfer.GetScale(0x3000E), 1.0 / 60.0, 1e-15);
    double resolution = 0, minimum = 0, maximum = 0;
    transfer.GetRange(0x1E0005, &resolution, &minimum, &maximum);
    EXPECT_EQ(maximum, 99999.0);
}

// The low byte of the word picks the time unit and the high byte the distance unit, which also
// depends on the motor type: 0x0302 gives distance unit 14 for a linear motor and 1 for a rotary
// one. An unknown byte on either side, as in 0x0402 or 0x0203, leaves the motor with no velocity
// unit at all.
TEST_F(MotorTransferTest, VelocityUnit)
{
    struct Row {
        int type;
        int word;
        int distance;  // registry unit ids; 0 for no unit
        int time;
    };
    const Row rows[] = {{8, 0x0302, 14, 4}, {8, 0x0101, 2, 19}, {0, 0x0202, 13, 4}, {0, 0x0302, 1, 4},
                        {8, 0x0402, 0, 0},  {0, 0x0402, 0, 0},  {0, 0x0203, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.word << " type " << row.type);
        Fake fake;
        DriveModel drive;
        DriveModel edited;
        fake.Define(0x30010, row.type);
        fake.Define(0x1D004B, row.word);
        // A unit is set beforehand so that the null expected for an undecodable word proves that
        // the read cleared it, not that it was never set.
        Unit before;
        qvx_units::Metre.Divide(before, qvx_units::Second);
        Motor(drive).SetVelocityUnit(&before);
        MotorTransfer transfer(&fake, &drive, &edited);
        transfer.ReadIntoModel(0);
        const Unit* unit = Motor(drive).GetVelocityUnit();
        if (row.distance == 0) {
            EXPECT_EQ(unit, nullptr);
            continue;
        }
        ASSERT_NE(unit, nullptr);
        Unit expected;
        // Divide puts the quotient into its first argument, so expected becomes distance over
        // time.
        RegistryUnit(row.distance).Divide(expected, RegistryUnit(row.time));
        EXPECT_TRUE(unit->Equals(expected));
    }
}

// Covers two things: a value that cannot be sent makes the write answer false without holding back
// the other ratings, and block mode writes both parameter classes even if one of them fails.
TEST_F(MotorTransferTest, WritesRatingsAndBothClassesInBlockMode)
{
    for (int code : {0x1E0007, 0x1E000A, 0x1E0008, 0x2D004A})
        fake.Define(code, 0.0f);
    fake.Define(0x1E0000, std::string("old"));
    Motor(edited).SetManufacturer("maker");
    Motor(edited).SetMaximumCurrent(12.5);
    Motor(edited).SetMaximumTemperature(std::numeric_limits<double>::infinity());
    MotorTransfer transfer(&fake, &drive, &edited);
    EXPECT_FALSE(transfer.WriteToDrive(true, true)) << "an infinite temperature is not sent";
    // Each changed rating is set, written and read back before the next one. The infinite
    // temperature leaves no trace in the log.
    ExpectCalls(fake, {Call(Fake::kSetString, 0x1E0000), Call(Fake::kWrite, 0x1E0000), Call(Fake::kGetString, 0x1E0000),
                       SetFloat(0x1E0007, 12.5), Call(Fake::kWrite, 0x1E0007), Call(Fake::kGetFloat, 0x1E0007)});
    // The false answer does not undo the rest: the ratings that were sent have reached the drive
    // model.
    EXPECT_EQ(Motor(drive).GetMaximumCurrent(), 12.5);
    EXPECT_EQ(Motor(drive).GetManufacturer(), "maker");

    // A finite temperature is needed from here on, or the passes below would answer false whatever
    // the page writes did.
    Motor(edited).SetMaximumTemperature(80.0);
    for (bool failPage : {false, true}) {
        SCOPED_TRACE(failPage);
        fake.ClearLog();
        // The third argument switches the failure on or off, so the first pass runs with working
        // writes.
        fake.Fail(0x402D0000, Fake::kWrite, failPage);
        // Raising the speed in each pass keeps a difference between the two models, so there is
        // something to send.
        Motor(edited).SetMaximumSpeed(Motor(edited).GetMaximumSpeed() + 100.0);
        EXPECT_EQ(transfer.WriteToDrive(false, false), !failPage);
        const auto writes = fake.Calls(Fake::kWrite);
        ASSERT_EQ(writes.size(), 2u);
        // A class is written under 0x40 in the top byte followed by the class byte of its
        // parameters: 0x1E0007 belongs to 0x401E0000 and 0x2D004A to 0x402D0000.
        EXPECT_EQ(writes[0].code, 0x401E0000);
        EXPECT_EQ(writes[1].code, 0x402D0000);
    }
}

using PhaseDetectTransferTest = TransferRig;

TEST_F(PhaseDetectTransferTest, MotionCountsAndOfferedMaximum)
{
    fake.Define(0x420004, 0);
    PhaseDetectSettings& e = edited.GetMotion().GetPhaseDetect();
    // The drive counts 32768 per pi, so pi/2 goes out as 16384, and the same factor brings the
    // read-back value to pi/2 again.
    e.SetMaximumMotion(kPi / 2);
    PhaseDetectTransfer transfer(&fake, &drive, &edited);
    EXPECT_TRUE(transfer.WriteToDrive(true, false));
    ExpectCalls(fake, {SetInt(0x420004, 16384), Call(Fake::kWrite, 0x420004), Call(Fake::kGetInt, 0x420004)});
    EXPECT_EQ(drive.GetMotion().GetPhaseDetect().GetMaximumMotion(), kPi / 2);

    double resolution = 0, minimum = 0, maximum = 0;
    // Makes the range follow the edited model, where the angle limit is switched below.
    transfer.SetSelectEdited(1);
    e.SelectAngleLimit(true);
    transfer.GetRange(0x420004, &resolution, &minimum, &maximum);
    // With the angle limit the maximum stops a little short of half a turn. Without it, below, the
    // maximum is the largest count, 65535, converted to an angle just under 2 pi.
    EXPECT_EQ(maximum, 0.95 * kPi);
    EXPECT_EQ(minimum, 0.0);
    e.SelectAngleLimit(false);
    transfer.GetRange(0x420004, &resolution, &minimum, &maximum);
    EXPECT_NEAR(maximum, 65535 * kPi / 32768, 1e-12);

    // A motion that is not a number or beyond the counts goes out through the
    // checked conversion.
    fake.ClearLog();
    e.SetMaximumMotion(std::numeric_limits<double>::quiet_NaN());
    transfer.WriteToDrive(true, false);
    // Not a number becomes 0. Using at(0) makes a missing set throw instead of reading past the
    // end of an empty list.
    EXPECT_EQ(fake.Calls(Fake::kSetInt).at(0).value, 0);
    fake.ClearLog();
    e.SetMaximumMotion(1e300);
    transfer.WriteToDrive(true, false);
    // Held at 65535, the same top count that gave the range without the angle limit.
    EXPECT_EQ(fake.Calls(Fake::kSetInt).at(0).value, 65535);
}

// The drive keeps the time as a count of switching periods, so it can be converted only when the
// power board's frequency is known. The current likewise waits for the rated peak current, while
// the control word needs neither.
TEST_F(PhaseDetectTransferTest, TimeNeedsTheSwitchingFrequency)
{
    fake.Define(0x420002, 100);
    fake.Define(0x420001, 3.0);
    fake.Define(0x30029, 5);
    PhaseDetectTransfer transfer(&fake, &drive, &edited);
    transfer.ReadIntoModel(0);
    EXPECT_EQ(drive.GetMotion().GetPhaseDetect().GetMaximumTime(), 0.0) << "not read without a frequency";
    EXPECT_EQ(drive.GetMotion().GetPhaseDetect().GetMaximumCurrent(), 0.0) << "not read without a peak current";
    EXPECT_EQ(drive.GetMotion().GetPhaseDetect().GetControl(), 5);
    transfer.RevertEdits();

    edited.GetMotion().GetPhaseDetect().SetMaximumTime(0.5);
    edited.GetMotion().GetPhaseDetect().SetMaximumCurrent(5.0);
    fake.ClearLog();
    // Both edits differ from the drive, yet neither can go out without the board values: the
    // answer is false and the drive sees no call.
    EXPECT_FALSE(transfer.WriteToDrive(true, false));
    EXPECT_TRUE(fake.Log().empty()) << Describe(fake.Log());
    EXPECT_EQ(transfer.GetValue(0x420002, 1.0), 0.0);
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(false, true)) << "block mode answers with its writes";
    ExpectCalls(fake, {Call(Fake::kWrite, 0x40420000), Call(Fake::kWrite, 0x30029)});

    // With the board read the time and the current travel.
    for (DriveModel* model : {&drive, &edited}) {
        // Both models get the same board, so the conversions have their factors whichever model
        // supplies them.
        model->GetPowerStage().GetPowerBoard().SetSwitchingFrequency(8000.0);
        model->GetPowerStage().GetPowerBoard().SetRatedPeakCurrent(10.0);
    }
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, false));
    // The current goes out unscaled and before the time. The time is 0.5 s at 8000 Hz, which makes
    // 4000 periods.
    ExpectCalls(fake, {SetDouble(0x420001, 5.0), Call(Fake::kWrite, 0x420001), Call(Fake::kGetDouble, 0x420001),
                       SetInt(0x420002, 4000), Call(Fake::kWrite, 0x420002), Call(Fake::kGetInt, 0x420002)});
    EXPECT_EQ(drive.GetMotion().GetPhaseDetect().GetMaximumTime(), 0.5);
    fake.Define(0x420002, 100);
    transfer.ReadIntoModel(0);
    // The way back divides: 100 periods at 8000 Hz are 0.0125 s.
    EXPECT_EQ(drive.GetMotion().GetPhaseDetect().GetMaximumTime(), 100 / 8000.0);
    double resolution = 0, minimum = 0, maximum = 0;
    // The current offered stays within the drive's peak current limit and
    // its rated continuous current, whichever is lower.
    struct CurrentCase {
        double peakLimit;
        double continuous;
        double maximum;
    };
    // The last case offers 50 A although the board's rated peak current was set to 10 A above, so
    // that rating does not cap the range.
    for (const CurrentCase c : {CurrentCase{6.0, 4.0, 4.0}, CurrentCase{4.0, 10.0, 4.0}, CurrentCase{2.5, 3.0, 2.5},
                                CurrentCase{50.0, 60.0, 50.0}}) {
        SCOPED_TRACE(testing::Message() << c.peakLimit << " A peak, " << c.continuous << " A continuous");
        drive.GetMonitoring().GetCurrentIndication().SetPeakCurrentLimit(c.peakLimit);
        drive.GetPowerStage().GetPowerBoard().SetRatedContinuousCurrent(c.continuous);
        transfer.GetRange(0x420001, &resolution, &minimum, &maximum);
        EXPECT_EQ(maximum, c.maximum);
        EXPECT_EQ(minimum, 0.0);
    }
    transfer.GetRange(0x420002, &resolution, &minimum, &maximum);
    // The shortest time offered is one switching period, 1/8000 s, so zero is outside the range
    // here, unlike for the current.
    EXPECT_EQ(minimum, resolution);
    EXPECT_EQ(resolution, 1.0 / 8000.0);
}

// Prepares both models with the same board signals and defines the feedback parameters as zero.
// The device word 0x2D0003 is left out on purpose of each test: together with the firmware's mode
// word it decides which device a read creates.
class FeedbackTransferTest : public TransferRig {
protected:
    void SetUp() override
    {
        TransferRig::SetUp();
        GiveEverySignal(drive.GetControlBoard().GetBoard());
        // Has to follow the line above, or the edited board would be copied without the signals
        // that feedback devices are attached to.
        edited.GetControlBoard().GetBoard().CopyFrom(drive.GetControlBoard().GetBoard());
        for (int code : {0x30012, 0x2D0049, 0x420007, 0x420008, 0x180000, 0x420016, 0x420019, 0x420014, 0x420017,
                         0x420018, 0x420011, 0x420005, 0x2D0077, 0x2D0078, 0x420000})
            fake.Define(code, 0);
    }
    void SetModeWord(int32_t modeWord)
    {
        // Both models get the word, so they agree on the kind of firmware during a read and the
        // write after it.
        drive.GetControlBoard().GetFirmware().SetModeWord(modeWord);
        edited.GetControlBoard().GetFirmware().SetModeWord(modeWord);
    }
    // Reads the feedback into the drive model and reverts the edited one.
    void ReadAndRevert(FeedbackTransfer& transfer)
    {
        // The order matters: the revert takes its state from what the read has just put into the
        // drive model, and clearing last leaves the log empty for the write under test.
        transfer.ReadIntoModel(0);
        transfer.RevertEdits();
        fake.ClearLog();
    }
};

// Follows one transfer through changes of the mode word and the device word. Each read has to
// create the matching device and remove one that no longer fits.
TEST_F(FeedbackTransferTest, ResolutionAndDevicesByModeWord)
{
    // Value 1 asks for the encoder and value 2 adds the Hall sensors as a separate device.
    fake.Define(0x2D0003, 1 | 2);
    fake.Define(0x180000, 8000);
    FeedbackTransfer transfer(&fake, &drive, &edited);
    transfer.ReadIntoModel(0);
    Feedback* feedback = drive.GetPowerStage().GetMotorFeedback();
    ASSERT_NE(feedback, nullptr);
    // The drive holds four counts per line, so 8000 counts are 2000 lines.
    EXPECT_EQ(feedback->GetResolution(), 2000.0);
    EXPECT_NE(dynamic_cast<Encoder*>(feedback), nullptr);
    EXPECT_EQ(feedback->GetOwnSignal(), drive.GetControlBoard().GetBoard().FindSignal(kSignalEncoderInput, 0));
    Device* hall = drive.GetPowerStage().GetDevices().FindDeviceForSource(ControlSource(kSourceHallSensors, 0), 2);
    ASSERT_NE(hall, nullptr);
    auto* calibration = dynamic_cast<LinearCalibration*>(hall->GetSensor(0)->GetCalibration());
    ASSERT_NE(calibration, nullptr);
    // Six Hall steps belong to each unit of pole quantity: a quantity of 4 would give 1/24 per
    // step.
    EXPECT_EQ(calibration->GetGain(), 1.0 / (Motor(drive).GetPoleQuantity() * 6.0));

    fake.Define(0x180000, 0);
    transfer.ReadIntoModel(0);
    // A count of zero reads as a resolution of 1, not 0.
    EXPECT_EQ(drive.GetPowerStage().GetMotorFeedback()->GetResolution(), 1.0);

    // Resolver firmware wants bit 2.
    SetModeWord(4);
    transfer.ReadIntoModel(0);
    // The device word is still 3, which this firmware does not accept, so the encoder from the
    // earlier read has to go and nothing replaces it.
    EXPECT_EQ(drive.GetPowerStage().GetMotorFeedback(), nullptr);
    fake.Define(0x2D0003, 4);
    transfer.ReadIntoModel(0);
    auto* resolver = dynamic_cast<Resolver*>(drive.GetPowerStage().GetMotorFeedback());
    ASSERT_NE(resolver, nullptr);
    EXPECT_EQ(resolver->GetBitWidth(0), 10);
    EXPECT_EQ(resolver->GetBitWidth(1), 12);
    // Value 4 does not include the Hall sensors' value 2, so that device has gone as well.
    EXPECT_EQ(drive.GetPowerStage().GetDevices().FindDeviceForSource(ControlSource(kSourceHallSensors, 0), 2), nullptr);

    SetModeWord(6);
    // The same value that gave a plain encoder under the first mode word gives an absolute encoder
    // under this one.
    fake.Define(0x2D0003, 1);
    transfer.ReadIntoModel(0);
    EXPECT_NE(dynamic_cast<DigitalAbsoluteEncoder*>(drive.GetPowerStage().GetMotorFeedback()), nullptr);
}

// The direction word shares its parameter with other bits, so the write must fetch it, change bit
// 0 and send it back. From 7, polarity 0 must give 6, with the two upper bits intact.
TEST_F(FeedbackTransferTest, EncoderWriteReadsModifiesAndWritesTheDirectionWord)
{
    fake.Define(0x2D0003, 1);
    fake.Define(0x30012, 6 | 1);
    fake.Define(0x180000, 400);
    FeedbackTransfer transfer(&fake, &drive, &edited);
    for (bool immediate : {true, false}) {
        SCOPED_TRACE(immediate ? "immediate" : "block");
        // The previous pass has written 6 and 2 to the fake, so the starting values are put back
        // to make the edits differences again.
        fake.Define(0x30012, 6 | 1);
        fake.Define(0x2D0049, 0);
        ReadAndRevert(transfer);
        // Fetched anew in each pass, after the revert, because a revert may replace the edited
        // device.
        auto* encoder = dynamic_cast<Encoder*>(edited.GetPowerStage().GetMotorFeedback());
        ASSERT_NE(encoder, nullptr);
        encoder->SetPolarity(0);
        encoder->SetIndexCount(2);
        EXPECT_TRUE(transfer.WriteToDrive(immediate, true));
        // The direction word is written at once in both modes. The index count and the resolution
        // get their own writes in immediate mode, while block mode closes with the two class
        // writes. The sine period parameters stay out of the list because they were not edited.
        std::vector<ExpectedCall> expected = {Call(Fake::kGetInt, 0x30012), SetInt(0x30012, 6), Write(0x30012, true),
                                              SetInt(0x2D0049, 2)};
        if (immediate)
            expected.push_back(Call(Fake::kWrite, 0x2D0049));
        expected.insert(expected.end(),
                        {Call(Fake::kGetInt, 0x2D0049), Call(Fake::kIsAvailable, 0x180016), SetInt(0x180000, 400)});
        if (immediate)
            expected.push_back(Call(Fake::kWrite, 0x180000));
        else
            expected.insert(expected.end(), {Write(0x40420000, false), Write(0x402D0000, false)});
        ExpectCalls(fake, expected);
        auto* written = dynamic_cast<Encoder*>(drive.GetPowerStage().GetMotorFeedback());
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(written->GetPolarity(), 0);
        EXPECT_EQ(written->GetIndexCount(), 2);
    }
}

// The format and resolution of the absolute encoder go out as six parameters, three for index 0
// and then three for index 1. A failed set must end the sequence so that no later part is sent.
TEST_F(FeedbackTransferTest, AbsoluteEncoderSixCodesInOrderAndNoSetAfterTheFirstFailure)
{
    SetModeWord(7);
    fake.Define(0x2D0003, 1);
    FeedbackTransfer transfer(&fake, &drive, &edited);
    for (bool failThird : {true, false}) {
        SCOPED_TRACE(failThird);
        // Put back in each pass, since the failing pass has already changed the first two
        // parameters. The two flags start at 1 so that the edits to 0 are real changes.
        for (int code : {0x420016, 0x420014, 0x420017, 0x420011})
            fake.Define(code, 0);
        fake.Define(0x420019, 1);
        fake.Define(0x420018, 1);
        // Armed in the first pass and switched off again in the second.
        fake.Fail(0x420014, Fake::kSetInt, failThird);
        ReadAndRevert(transfer);
        auto* encoder = dynamic_cast<DigitalAbsoluteEncoder*>(edited.GetPowerStage().GetMotorFeedback());
        ASSERT_NE(encoder, nullptr);
        encoder->SetFormatBits(0, 20);
        encoder->SetFormatFlag(0, 0);
        encoder->SetResolutionBits(0, 17);
        encoder->SetFormatBits(1, 14);
        encoder->SetFormatFlag(1, 0);
        encoder->SetResolutionBits(1, 12);
        EXPECT_EQ(transfer.WriteToDrive(true, false), !failThird);
        std::vector<ExpectedCall> expected = {SetInt(0x420016, 20), Call(Fake::kWrite, 0x420016), SetInt(0x420019, 0),
                                              Call(Fake::kWrite, 0x420019), SetInt(0x420014, 17)};
        if (failThird) {
            // After the failed third set the availability is still asked, but neither the
            // remaining format parameters nor the resolution are set.
            expected.push_back(Call(Fake::kIsAvailable, 0x180016));
        } else {
            expected.insert(expected.end(),
                            {Call(Fake::kWrite, 0x420014), SetInt(0x420017, 14), Call(Fake::kWrite, 0x420017),
                             SetInt(0x420018, 0), Call(Fake::kWrite, 0x420018), SetInt(0x420011, 12),
                             Call(Fake::kWrite, 0x420011), Call(Fake::kIsAvailable, 0x180016),
                             Call(Fake::kSetInt, 0x180000), Call(Fake::kWrite, 0x180000)});
        }
        ExpectCalls(fake, expected);
    }
}

TEST_F(FeedbackTransferTest, ResolverMultiSpeedRule)
{
    SetModeWord(5);
    fake.Define(0x2D0003, 4);
    FeedbackTransfer transfer(&fake, &drive, &edited);
    struct Row {
        int32_t driveMultiplier;
        int32_t editedMultiplier;
        bool multiSpeedSet;
        int multiSpeed;
    };
    // The multi-speed flag is sent only when the change crosses a multiplier of 1: 1 to 3 turns it
    // on, 3 to 1 turns it off, and 2 to 3 leaves it alone.
    const Row rows[] = {{1, 3, true, 1}, {3, 1, true, 0}, {2, 3, false, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.driveMultiplier << " -> " << row.editedMultiplier);
        fake.Define(0x2D0078, row.driveMultiplier != 1 ? 1 : 0);
        fake.Define(0x2D0077, row.driveMultiplier);
        // The devices' equality does not look at the multiplier: the edited
        // device is made again from the drive's.
        edited.GetPowerStage().SetMotorFeedback(nullptr);
        ReadAndRevert(transfer);
        auto* resolver = dynamic_cast<Resolver*>(edited.GetPowerStage().GetMotorFeedback());
        ASSERT_NE(resolver, nullptr);
        // Stops here if the edited device still carries the multiplier of the previous row, as the
        // rest would then test the wrong change.
        ASSERT_EQ(resolver->GetMultiplier(), row.driveMultiplier);
        resolver->SetMultiplier(row.editedMultiplier);
        // As equality skips the multiplier, another property must differ for the write to see a
        // changed device.
        resolver->SetResolution(resolver->GetResolution() + 1.0);
        EXPECT_TRUE(transfer.WriteToDrive(true, false));
        std::vector<ExpectedCall> expected;
        if (row.multiSpeedSet)
            expected.insert(expected.end(), {SetInt(0x2D0078, row.multiSpeed), Call(Fake::kWrite, 0x2D0078)});
        expected.insert(expected.end(), {SetInt(0x2D0077, row.editedMultiplier), Call(Fake::kWrite, 0x2D0077),
                                         Call(Fake::kGetInt, 0x2D0077), Call(Fake::kIsAvailable, 0x180016)});
        const auto& log = fake.Log();
        // The expected list covers just the start of the log. Further calls may follow, so the
        // sizes are not compared for equality.
        EXPECT_GE(log.size(), expected.size());
        // Bounding the loop by both sizes makes a log that is too short fail at the check above
        // rather than read out of range.
        for (std::size_t i = 0; i < expected.size() && i < log.size(); ++i) {
            EXPECT_EQ(log[i].operation, expected[i].operation) << i;
            EXPECT_EQ(log[i].code, expected[i].code) << i;
            if (expected[i].checkValue) {
                EXPECT_EQ(log[i].value, expected[i].value) << i;
            }
        }
        EXPECT_EQ(dynamic_cast<Resolver*>(drive.GetPowerStage().GetMotorFeedback())->GetMultiplier(),
                  row.editedMultiplier);
    }
}

TEST_F(FeedbackTransferTest, NoEditedDeviceRemovesTheDriveDeviceThroughTheSection)
{
    fake.Define(0x2D0003, 1);
    FeedbackTransfer transfer(&fake, &drive, &edited);
    ReadAndRevert(transfer);
    ASSERT_NE(drive.GetPowerStage().GetMotorFeedback(), nullptr);
    edited.GetPowerStage().SetMotorFeedback(nullptr);
    // The first pass removes the drive's device; the second finds none on either side and must
    // also answer true.
    for (bool immediate : {true, false})
        EXPECT_TRUE(transfer.WriteToDrive(immediate, false));
    EXPECT_EQ(drive.GetPowerStage().GetMotorFeedback(), nullptr);
    // The device must also be gone from the device list, not just from the power stage's feedback.
    EXPECT_EQ(drive.GetPowerStage().GetDevices().FindDeviceForSource(ControlSource(kSourceMotorFeedback, 0), 2),
              nullptr);
}

// No read takes place, so the drive model has no device to compare with. Every property is then
// sent, even those whose value the fake already holds, such as the zero index of sine steps.
TEST_F(FeedbackTransferTest, EditedDeviceWithoutADriveDeviceIsWrittenWhole)
{
    fake.Define(0x30012, 0);
    fake.Define(0x2D0049, 0);
    FeedbackTransfer transfer(&fake, &drive, &edited);
    Encoder device(kDeviceMotorFeedback, kFeedbackEncoder);
    device.SetOwnSignal(drive.GetControlBoard().GetBoard().FindSignal(kSignalEncoderInput, 0));
    device.SetPolarity(1);
    device.SetIndexCount(3);
    device.SetStepsPerSinePeriod(0);
    device.SetResolution(250.0);
    edited.GetPowerStage().SetMotorFeedback(&device);
    ASSERT_EQ(drive.GetPowerStage().GetMotorFeedback(), nullptr);

    EXPECT_TRUE(transfer.WriteToDrive(true, false));
    // Polarity 1 goes into bit 0 of the direction word, 0 becoming 1, and 250 lines go out as 1000
    // counts.
    ExpectCalls(fake, {Call(Fake::kGetInt, 0x30012), SetInt(0x30012, 1), Call(Fake::kWrite, 0x30012),
                       SetInt(0x2D0049, 3), Call(Fake::kWrite, 0x2D0049), Call(Fake::kGetInt, 0x2D0049),
                       SetInt(0x420007, 0), Call(Fake::kWrite, 0x420007), Call(Fake::kGetInt, 0x420007),
                       SetInt(0x420008, 0), Call(Fake::kWrite, 0x420008), Call(Fake::kGetInt, 0x420008),
                       Call(Fake::kIsAvailable, 0x180016), SetInt(0x180000, 1000), Call(Fake::kWrite, 0x180000)});
    Feedback* copy = drive.GetPowerStage().GetMotorFeedback();
    ASSERT_NE(copy, nullptr);
    // The models must hold separate objects. With a shared one, a later edit would change the
    // drive values too and no difference would be found.
    EXPECT_NE(copy, edited.GetPowerStage().GetMotorFeedback());
    EXPECT_TRUE(copy->Equals(*edited.GetPowerStage().GetMotorFeedback()));
    // Nothing differs any more.
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, false));
    EXPECT_TRUE(fake.Log().empty()) << Describe(fake.Log());
}

TEST_F(FeedbackTransferTest, ResolutionBeyondTheRangeSaturates)
{
    fake.Define(0x2D0003, 1);
    FeedbackTransfer transfer(&fake, &drive, &edited);
    ReadAndRevert(transfer);
    for (double lines : {1e12, -1e12, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(lines);
        // Multiplying by four puts both large values far outside 32 bits, where a plain cast to an
        // integer would be undefined.
        edited.GetPowerStage().GetMotorFeedback()->SetResolution(lines);
        fake.ClearLog();
        transfer.WriteToDrive(false, false);
        // The resolution is the last parameter set, so the last entry is the one to check.
        const auto sets = fake.Calls(Fake::kSetInt);
        ASSERT_FALSE(sets.empty());
        // Not a number is tested first: it also fails the comparison with zero and would otherwise
        // be expected as the minimum.
        const double expected = std::isnan(lines) ? 0.0
                                : lines > 0       ? std::numeric_limits<int32_t>::max()
                                                  : std::numeric_limits<int32_t>::min();
        EXPECT_EQ(sets.back().value, expected);
        transfer.RevertEdits();
    }
}

}  // namespace
