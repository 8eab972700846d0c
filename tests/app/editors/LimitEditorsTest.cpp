// The current, velocity and voltage limits editors on the real drive models
// and transfers over the fake server, one table of cases per editor with the
// motor's kind and ratings set per row.

#include "MotionEditorsFixture.h"

#include "app/editors/CurrentLimitsEditor.h"
#include "app/editors/VelocityLimitsEditor.h"
#include "app/editors/VoltageLimitsEditor.h"
#include "app/model/CurrentIndicationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/MotorInductionDynamics.h"
#include "app/model/MotorSettings.h"
#include "app/model/PowerBoard.h"
#include "app/model/VelocityIndicationSettings.h"
#include "app/model/VoltageIndicationSettings.h"

namespace editors_test {
namespace {

// The result of TakeNotice is ignored: text starts empty, so a row that expects no notice compares
// against "" just like a row that expects one.
std::string Notice(QVXDataEditor& editor)
{
    std::string text;
    editor.TakeNotice(text);
    return text;
}
// Works like Notice for the error text. Tests read it right after the call under test, so that the
// text belongs to that call.
std::string Error(QVXDataEditor& editor)
{
    std::string text;
    editor.TakeError(text);
    return text;
}
// The start value -999 makes a failed read stand out in later comparisons. The EXPECT reports the
// field number and lets the test go on, because a function returning a value cannot use ASSERT.
double Double(QVXDataEditor& editor, int field)
{
    double value = -999;
    EXPECT_TRUE(editor.GetDouble(field, value)) << field;
    return value;
}
// Same scheme as Double, for fields read through GetEnum.
int Enum(QVXDataEditor& editor, int field)
{
    int value = -999;
    EXPECT_TRUE(editor.GetEnum(field, value)) << field;
    return value;
}

// ---- current limits ----

// The motor as one row sets it in both models.
struct MotorRow {
    int kind;  // 0 permanent magnet, 1 induction
    // Goes to SetMaximumCurrent. It caps the peak limit of a permanent magnet motor; the induction
    // rows leave it at 0 and still accept a peak of 18 A.
    double rated;
    double continuous;
    // Reaches the model only when the motor's dynamics are the induction kind, as does ratedLine;
    // permanent magnet rows leave both at 0.
    double noLoad;
    double ratedLine;
};

// Runs the current limits editor against a known board and motor. SetUp fixes the board ratings
// and reads the resolution r; a test then calls SetMotor and Store before it opens an editor,
// because Open itself fits the stored limits to the motor. Model(1) holds the values being edited,
// Model(0) those of the drive.
class CurrentLimitsTest : public MotionEditorsTest {
protected:
    void SetUp() override
    {
        MotionEditorsTest::SetUp();
        // The transfers come before the ratings below, since making transfers can read the models
        // from the server again and replace values set earlier.
        Ensure({26, 33, 10});
        // A board of 20 A peak: the limits' resolution is 40 A / 2^14.
        for (int model : {0, 1}) {
            Model(model).GetPowerStage().GetPowerBoard().SetRatedPeakCurrent(20);
            Model(model).GetPowerStage().GetPowerBoard().SetRatedContinuousCurrent(15);
        }
        double minimum = 0;
        double maximum = 0;
        // Must follow the board ratings, which decide the resolution: 40 A / 16384 is about
        // 0.00244 A. The minimum and maximum are required by the call and not used afterwards.
        Manager().GetRange(10, 0x030006, &r, &minimum, &maximum);
        // With r at 0 the rows given in resolutions would all land exactly on the rating and prove
        // nothing. A fatal failure in SetUp also keeps the test body from running.
        ASSERT_GT(r, 0);
    }
    // Gives both models the same motor, so that the drive's side and the edited side never
    // disagree about the ratings.
    void SetMotor(const MotorRow& row)
    {
        for (int model : {0, 1}) {
            qvx_drive::MotorSettings& motor = Model(model).GetPowerStage().GetMotor();
            // The kind is set before GetDynamics is asked for, because the cast below depends on
            // which dynamics object the motor then holds.
            motor.SetDynamicsKind(row.kind);
            motor.SetMaximumCurrent(row.rated);
            motor.SetContinuousCurrent(row.continuous);
            // The cast yields null for a permanent magnet motor, which skips the two induction
            // currents.
            if (auto* induction = dynamic_cast<qvx_drive::Motor::MotorInductionDynamics*>(&motor.GetDynamics())) {
                induction->SetMagnetizingCurrent(row.noLoad);
                induction->SetRatedLineCurrent(row.ratedLine);
            }
        }
    }
    // The limits of the edited model, which the editor changes before Apply sends them to the
    // drive.
    qvx_drive::CurrentIndicationSettings& Limits() { return Model(1).GetMonitoring().GetCurrentIndication(); }
    // Writes straight into the model and so bypasses the editor's checks; this lets a test start
    // from limits that the editor would refuse.
    void Store(double peak, double continuous)
    {
        Limits().SetPeakCurrentLimit(peak);
        Limits().SetContinuousCurrentLimit(continuous);
    }

    // Resolution of the peak current limit in amperes, read in SetUp.
    double r = 0;
};

// Each row enters one value into a fresh editor and checks the answer, the text and both stored
// limits, so a side effect on the other limit shows up too.
TEST_F(CurrentLimitsTest, EnteredCurrentsAreHeldToTheMotorsRatings)
{
    struct Case {
        const char* name;
        MotorRow motor;
        // 1 is the peak current, 3 the continuous current.
        int field;
        double value;  // in resolutions r when `inR`, else amperes
        bool inR;
        bool accepted;
        const char* text;  // the error when refused, else the notice
        // Not used as it stands in two cases: an accepted peak given in r is compared with the
        // entered value, and the continuous row given in r expects the 12 A it started from.
        double peakAfter;
        double continuousAfter;
    };
    const MotorRow pm{0, 10, 6, 0, 0};
    const MotorRow im{1, 0, 0, 4, 9};
    const char* peakAboveRated = "Peak Current must be less than motor's Rated Current (10.00 A).";
    // The first two rows fix the tolerance at the rating between 0.4 and 0.6 of a resolution: with
    // r about 0.00244 A, 10.00098 A is accepted and 10.00146 A is refused. Where a row is refused,
    // both limits must keep their starting values.
    const Case cases[] = {
        {"pm: rated + 0.4 r", pm, 1, 0.4, true, true, "", 10, 5},
        {"pm: rated + 0.6 r", pm, 1, 0.6, true, false, peakAboveRated, 8, 5},
        {"pm: peak below the continuous lowers it", pm, 1, 3, false, true, "Continuous Current was reduced.", 3, 3},
        {"pm: continuous above the peak", pm, 3, 9, false, false, "Continuous Current must be less than Peak Current",
         8, 5},
        {"pm: continuous above the motor's", pm, 3, 7, false, false,
         "Continuous Current must be less than the motor's Continuous Current (6.00 A).", 8, 5},
        {"pm: continuous at the motor's", pm, 3, 6, false, true, "", 8, 6},
        {"im: peak below no-load", im, 1, 3.9, false, false,
         "Peak Current must be greater than the motor's No-Load Current (4.00 A).", 8, 5},
        {"im: continuous below no-load", im, 3, 3.9, false, false,
         "Continuous Current must be greater than the motor's No-Load Current (4.00 A).", 8, 5},
        {"im: continuous above rated line", im, 3, 1.0, true, false,
         "Continuous Current must be less than the motor's Rated Line Current (9.00 A).", 8, 5},
        {"im: a peak above the motor's rating is no rule", im, 1, 18, false, true, "", 18, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMotor(c.motor);
        // An induction case of the rated line current: 9 A + 1 r into a peak above it.
        Store(c.field == 3 && c.inR ? 12 : 8, 5);
        auto editor = Make<CurrentLimitsEditor>();
        ASSERT_TRUE(editor->Open());
        // The starting limits fit both motors, so Open must leave no notice that the check after
        // SetDouble could mistake for its own.
        EXPECT_EQ(Notice(*editor), "");
        // The rating that an offset in r is added to: 10 A is the permanent magnet motor's rated
        // current for the peak, 9 A the induction motor's rated line current for the continuous
        // limit.
        const double base = c.inR ? (c.field == 1 ? 10 : 9) : 0;
        const double value = c.inR ? base + c.value * r : c.value;
        EXPECT_EQ(editor->SetDouble(c.field, value), c.accepted);
        EXPECT_EQ(c.accepted ? Notice(*editor) : Error(*editor), c.text);
        // An accepted value is stored as entered, not rounded to the rating: 10 A + 0.4 r would
        // fail EXPECT_DOUBLE_EQ against the row's plain 10.
        const double peakAfter = c.field == 1 && c.inR && c.accepted ? value : c.peakAfter;
        EXPECT_DOUBLE_EQ(Limits().GetPeakCurrentLimit(), c.field == 3 && c.inR ? 12 : peakAfter);
        EXPECT_DOUBLE_EQ(Limits().GetContinuousCurrentLimit(), c.continuousAfter);
    }
}

// Stores limits that may break the motor's ratings and lets Open correct them. Even when both
// limits change there is a single notice, and a correction is not reported as an error.
TEST_F(CurrentLimitsTest, OpenFitsTheLimitsToTheMotorWithOneNotice)
{
    struct Case {
        const char* name;
        MotorRow motor;
        double peak;
        double continuous;
        double peakAfter;
        double continuousAfter;
        bool adjusted;
    };
    const char* adjusted = "Current limits were adjusted for motor parameters";
    // The peak is fitted before the continuous limit is held to it: with a rated current of 4 A,
    // 12 A becomes 4 A, and a continuous 5 A, though under the motor's 6 A, follows down to 4 A.
    // For the induction motor a no-load current of 7 A raises 5 A and 3 A to 7 A each.
    const Case cases[] = {
        {"pm within its ratings", {0, 10, 6, 0, 0}, 9, 5, 9, 5, false},
        {"pm peak within half a resolution", {0, 10, 6, 0, 0}, 10, 5, 10, 5, false},
        {"pm peak and continuous above", {0, 10, 6, 0, 0}, 12, 8, 10, 6, true},
        {"pm continuous above the new peak", {0, 4, 6, 0, 0}, 12, 5, 4, 4, true},
        {"im no-load above both", {1, 0, 0, 7, 9}, 5, 3, 7, 7, true},
        {"im within", {1, 0, 0, 2, 9}, 5, 3, 5, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMotor(c.motor);
        Store(c.peak, c.continuous);
        auto editor = Make<CurrentLimitsEditor>();
        ASSERT_TRUE(editor->Open());
        EXPECT_DOUBLE_EQ(Limits().GetPeakCurrentLimit(), c.peakAfter);
        EXPECT_DOUBLE_EQ(Limits().GetContinuousCurrentLimit(), c.continuousAfter);
        EXPECT_EQ(Notice(*editor), c.adjusted ? adjusted : "");
        EXPECT_EQ(Error(*editor), "");
    }
}

// Follows one editor from field checks through Apply, including an Apply that the drive turns
// down.
TEST_F(CurrentLimitsTest, TheAlgorithmLabelsTheContinuousCurrentAndApplyWritesTheClass)
{
    SetMotor({0, 10, 6, 0, 0});
    Store(8, 5);
    auto editor = Make<CurrentLimitsEditor>();
    ASSERT_TRUE(editor->Open());
    std::string units;
    // Visiting 1 before 0 shows that the units are worked out from the current algorithm on each
    // call, and leaves the editor at 0 for the rest of the test.
    for (int algorithm : {1, 0}) {
        ASSERT_TRUE(editor->SetEnum(CurrentLimitsEditor::kAlgorithm, algorithm));
        EXPECT_EQ(Enum(*editor, CurrentLimitsEditor::kAlgorithm), algorithm);
        ASSERT_TRUE(editor->GetFieldUnits(CurrentLimitsEditor::kContinuousCurrent, units));
        EXPECT_EQ(units, algorithm == 1 ? "Arms" : "Adc");
    }
    // Field 1 is a current and not a choice, so SetEnum refuses it; field 5 is unknown to both
    // SetDouble and GetFieldLabel.
    EXPECT_FALSE(editor->SetEnum(1, 0));
    EXPECT_FALSE(editor->SetDouble(5, 1));
    std::string label;
    EXPECT_FALSE(editor->GetFieldLabel(5, label));
    EXPECT_EQ(editor->MapFieldToCode(4), 0x030009);

    // A refused value changes neither model nor drive.
    EXPECT_FALSE(editor->SetDouble(CurrentLimitsEditor::kPeakCurrent, 11));
    // The algorithm changes above were accepted, yet nothing has been written: edits stay in the
    // model until Apply.
    EXPECT_TRUE(WrittenCodes().empty());
    ASSERT_TRUE(editor->SetDouble(CurrentLimitsEditor::kPeakCurrent, 9));
    EXPECT_NEAR(Double(*editor, CurrentLimitsEditor::kPeakCurrent), 9, r);
    EXPECT_TRUE(editor->Apply());
    EXPECT_TRUE(Wrote(0x030006));
    // After a successful Apply the drive's model holds the new peak too, to within one resolution.
    EXPECT_NEAR(Model(0).GetMonitoring().GetCurrentIndication().GetPeakCurrentLimit(), 9, r);
    // A write the drive refuses fails the apply.
    RefuseWrite(0x030008);
    // 4 A lies below both the 9 A peak and the motor's 6 A, so the editor accepts it and the
    // failure of Apply can come only from the refused write.
    ASSERT_TRUE(editor->SetDouble(CurrentLimitsEditor::kContinuousCurrent, 4));
    EXPECT_FALSE(editor->Apply());
}

// ---- velocity limits ----

class VelocityLimitsTest : public MotionEditorsTest {
protected:
    using E = VelocityLimitsEditor;
    void SetUp() override
    {
        MotionEditorsTest::SetUp();
        Ensure({46, 26});
        // A loop rate of 10 kHz gives the velocities their range.
        for (int model : {0, 1})
            Model(model).GetPowerStage().GetPowerBoard().SetSwitchingFrequency(20000);
        double minimum = 0;
        double maximum = 0;
        // Read after the switching frequency is set, since the loop rate decides the range and
        // with it the resolution.
        Manager().GetRange(46, E::kMotorOverSpeed, &h, &minimum, &maximum);
        // From here on h is half a resolution, so 2 * h in the tests is one whole step.
        h /= 2;
        ASSERT_GT(h, 0);
        // The drive gives the motor's speeds in counts a second unless a
        // case says otherwise.
        MotorPage(kCountsPerSecond);
    }
    // The drive's motor-page velocity unit (distance code, time code).
    static constexpr int kCountsPerSecond = 0x0102;
    // The low byte is the time code, 1 for minutes and 2 for seconds; the high byte is the
    // distance code, 1 for counts and 2 for revolutions. Inside this class the name hides
    // userunits_test::kRpm, which must be written in full.
    static constexpr int kRpm = 0x0201;
    // Changes the unit in which the drive gives the motor's speed. The translation has to read the
    // scaling again after the server's answer is set, or it would go on converting with the
    // previous unit.
    void MotorPage(int word)
    {
        AnswerScaling(0.12, word);
        translation.ReadDriveScaling();
    }
    qvx_drive::VelocityIndicationSettings& Limits() { return Model(1).GetMonitoring().GetVelocityIndication(); }
    // Takes engineering units and bypasses the editor; the negative limit is passed with its sign.
    void Store(double overSpeed, double negative, double positive)
    {
        Limits().SetMotorOverSpeedLimit(overSpeed);
        Limits().SetNegativeVelocityLimit(negative);
        Limits().SetPositiveVelocityLimit(positive);
    }
    // The display value whose engineering value is `value`.
    double Shown(E& editor, int code, double value) { return editor.ToDisplay(code, value); }

    // Half the resolution of the over speed limit, in engineering units.
    double h = 0;
};

TEST_F(VelocityLimitsTest, TheOverSpeedBoundsTheDirectionalLimitsAndIsBoundedByTheMotor)
{
    struct Case {
        const char* name;
        int code;
        double value;  // engineering units
        bool accepted;
        const char* text;  // the error when refused, else the notice
        double overSpeed;
        double negative;
        double positive;
    };
    const char* lowered = "Directional Limit(s) were lowered to comply\nwith Motor Over Speed.";
    // Small overlaps are tolerated: an over speed 0.6 h (0.3 of a step) below the limits lowers
    // neither, and a positive limit 0.8 h (0.4 of a step) above the over speed is accepted. An
    // over speed of 2500 lowers the positive limit from 3000 and leaves the negative one at -2400.
    const Case cases[] = {
        {"over speed below both limits", E::kMotorOverSpeed, 2000, true, lowered, 2000, -2000, 2000},
        {"over speed below the positive one", E::kMotorOverSpeed, 2500, true, lowered, 2500, -2400, 2500},
        {"over speed a third resolution below the limits", E::kMotorOverSpeed, 3000 - 0.6 * h, true, "", 3000 - 0.6 * h,
         -3000, 3000},
        {"over speed above the motor's maximum", E::kMotorOverSpeed, 6000, false,
         "Motor Over Speed must be less than the Motor's Max Speed", 4000, -3000, 3000},
        {"positive limit above the over speed", E::kPositiveLimit, 4100, false,
         "Positive Velocity Limit must be less than Motor Over Speed.", 4000, -3000, 3000},
        {"negative limit above the over speed", E::kNegativeLimit, -4100, false,
         "Negative Velocity Limit must be less than Motor Over Speed.", 4000, -3000, 3000},
        {"positive limit within half a resolution", E::kPositiveLimit, 4000 + 0.8 * h, true, "", 4000, -3000,
         4000 + 0.8 * h},
        {"a window", E::kAtVelocityWindow, 50, true, "", 4000, -3000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row with an over speed of 2500 starts at -2400, so that just the positive limit lies
        // beyond it; the other rows start at -3000.
        Store(4000, c.name[0] == 'o' && c.value == 2500 ? -2400 : -3000, 3000);
        Model(0).GetPowerStage().GetMotor().SetMaximumSpeed(5000);
        auto editor = Make<E>();
        ASSERT_TRUE(editor->Open());
        // The motor's maximum in the units the over speed is compared in.
        if (c.code == E::kMotorOverSpeed && !c.accepted) {
            // Checks the row's own premise: 6000 must exceed the converted motor maximum by more
            // than one resolution, or the refusal could hinge on the tolerance.
            ASSERT_LT(translation.MotorPageToDriveVelocity(5000) + 2 * h, c.value);
        }
        // SetDouble takes values in display units, so the row's engineering value is converted
        // first.
        EXPECT_EQ(editor->SetDouble(c.code, Shown(*editor, c.code, c.value)), c.accepted);
        EXPECT_EQ(c.accepted ? Notice(*editor) : Error(*editor), c.text);
        EXPECT_NEAR(Limits().GetMotorOverSpeedLimit(), c.overSpeed, 1e-6);
        EXPECT_NEAR(Limits().GetNegativeVelocityLimit(), c.negative, 1e-6);
        EXPECT_NEAR(Limits().GetPositiveVelocityLimit(), c.positive, 1e-6);
    }
}

// A 3000 rpm motor on a 4000-line encoder (16000 counts a revolution) turns
// at 800000 counts a second at its maximum speed: the over speed is held to
// that whatever unit the page shows it in, and whatever unit the drive gives
// the motor's speed in.
TEST_F(VelocityLimitsTest, TheOverSpeedIsHeldToTheMotorsMaximumInTheUnitShown)
{
    struct Case {
        const char* name;
        int motorPage;  // the drive's unit of the motor's maximum speed
        int position;   // the working units, feedback and load alike
        int velocity;
        const char* label;  // the unit the page shows
        double typed;       // in that unit
        bool accepted;
    };
    using namespace userunits_test;
    // All the limits are one speed: 3000 rpm is 50 revolutions a second, times 16000 counts gives
    // 800000 counts a second, or 48 million a minute. The row with 3001 counts a second would be
    // refused if the typed number were compared with 3000 without converting units.
    const Case cases[] = {
        {"rpm: just below the maximum", kRpm, kRev, userunits_test::kRpm, "rpm", 2999, true},
        {"rpm: at the maximum", kRpm, kRev, userunits_test::kRpm, "rpm", 3000, true},
        {"rpm: just above the maximum", kRpm, kRev, userunits_test::kRpm, "rpm", 3001, false},
        {"counts: 3001 counts a second", kRpm, kCount, kCountPerSecond, "ct/s", 3001, true},
        {"counts: just below the maximum", kRpm, kCount, kCountPerSecond, "ct/s", 799999, true},
        {"counts: just above the maximum", kRpm, kCount, kCountPerSecond, "ct/s", 800001, false},
        {"rps, the motor's speed in counts a minute: at the maximum", 0x0101, kRev, kRps, "rps", 50, true},
        {"rps, the motor's speed in counts a minute: above it", 0x0101, kRev, kRps, "rps", 50.01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int model : {0, 1}) {
            MotorEncoderInRev(Model(model), 4000);
            MakeTable(Model(model), 0, c.position, c.velocity, c.position, c.velocity);
        }
        MotorPage(c.motorPage);
        // The motor's maximum in the drive's unit: 3000 rpm, or 48 million
        // counts a minute.
        Model(0).GetPowerStage().GetMotor().SetMaximumSpeed(c.motorPage == 0x0101 ? 48e6 : 3000);
        auto editor = Make<E>();
        // Starts at twice the typed speed, so an accepted entry has to change the stored value.
        // The directional limits of -1 and 1 stay far below it and play no part. The editor is
        // made first because FromDisplay is needed here.
        Store(editor->FromDisplay(E::kMotorOverSpeed, 2 * c.typed), -1, 1);
        ASSERT_TRUE(editor->Open());
        std::string label;
        ASSERT_TRUE(editor->GetFieldUnits(E::kMotorOverSpeed, label));
        EXPECT_EQ(label, c.label);
        // Read after Open, so a refused entry is compared with what the editor really started
        // from.
        const double before = Limits().GetMotorOverSpeedLimit();
        EXPECT_EQ(editor->SetDouble(E::kMotorOverSpeed, c.typed), c.accepted);
        EXPECT_EQ(Error(*editor), c.accepted ? "" : "Motor Over Speed must be less than the Motor's Max Speed");
        if (c.accepted)
            EXPECT_NEAR(Double(*editor, E::kMotorOverSpeed), c.typed, 1e-4 * c.typed);
        else
            EXPECT_EQ(Limits().GetMotorOverSpeedLimit(), before);
    }
}

TEST_F(VelocityLimitsTest, TheNegativeLimitShowsAsItsMagnitude)
{
    Store(4000, -1000, 1000);
    auto editor = Make<E>();
    ASSERT_TRUE(editor->Open());
    // The display value of +3000 taken through the positive limit. Typing the same number into the
    // negative field must store -3000, so the editor supplies the sign.
    const double typed = Shown(*editor, E::kPositiveLimit, 3000);
    ASSERT_TRUE(editor->SetDouble(E::kNegativeLimit, typed));
    EXPECT_NEAR(Limits().GetNegativeVelocityLimit(), -3000, 1e-6);
    EXPECT_NEAR(Double(*editor, E::kNegativeLimit), typed, 1e-3 * typed);
    EXPECT_GT(typed, 0);

    std::string label;
    EXPECT_TRUE(editor->GetFieldLabel(E::kFollowingError, label));
    EXPECT_EQ(label, "Velocity Following Error");
    // This code has no label and cannot be read as a double, while setting it still returns true;
    // the test pins all three results.
    EXPECT_FALSE(editor->GetFieldLabel(0x330006, label));
    double value = 0;
    EXPECT_FALSE(editor->GetDouble(0x330006, value));
    EXPECT_TRUE(editor->SetDouble(0x330006, 7));
}

TEST_F(VelocityLimitsTest, OpenPullsLimitsBeyondTheOverSpeedIn)
{
    struct Case {
        double negative;
        double positive;
        const char* notice;
    };
    // Against an over speed of 1200, a limit of 1500 is cut to 1200 and one of 1000 stays. The
    // notice names the side that was cut, or both sides together.
    const Case cases[] = {
        {-1000, 1000, ""},
        {-1000, 1500, "Positive Limit was reduced to Motor Over Speed"},
        {-1500, 1000, "Negative Limit was reduced to Motor Over Speed"},
        {-1500, 1500, "Velocity Limits were reduced to Motor Over Speed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        Store(1200, c.negative, c.positive);
        auto editor = Make<E>();
        ASSERT_TRUE(editor->Open());
        EXPECT_EQ(Notice(*editor), c.notice);
        // A non-empty notice and a modified editor go together: a limit pulled in by Open counts
        // as an edit.
        EXPECT_EQ(editor->IsModified(), *c.notice != 0);
        // The negative side needs max, because the cut moves it towards zero: -1500 becomes -1200,
        // and -1000 stays.
        EXPECT_DOUBLE_EQ(Limits().GetNegativeVelocityLimit(), std::max(c.negative, -1200.0));
        EXPECT_DOUBLE_EQ(Limits().GetPositiveVelocityLimit(), std::min(c.positive, 1200.0));
    }
}

TEST_F(VelocityLimitsTest, RevertWritesTheSnapshotBack)
{
    Store(4000, -3000, 3000);
    // Makes the drive's model equal to the edited one, so that the snapshot and the final check
    // both start from 3000.
    Model(0).GetMonitoring().GetVelocityIndication().CopyFrom(Limits());
    auto editor = Make<E>();
    ASSERT_TRUE(editor->Open());
    // Taken before the edit; Revert later returns to these values even though Apply has already
    // sent 2000 to the drive.
    ASSERT_TRUE(editor->Snapshot());
    ASSERT_TRUE(editor->SetDouble(E::kPositiveLimit, Shown(*editor, E::kPositiveLimit, 2000)));
    ASSERT_TRUE(editor->Apply());
    EXPECT_TRUE(Wrote(E::kPositiveLimit));
    EXPECT_NEAR(Model(0).GetMonitoring().GetVelocityIndication().GetPositiveVelocityLimit(), 2000, 2 * h);
    EXPECT_TRUE(editor->Revert());
    // Checked in the drive's model, which shows that Revert reached beyond the edited values; one
    // resolution of rounding is allowed.
    EXPECT_NEAR(Model(0).GetMonitoring().GetVelocityIndication().GetPositiveVelocityLimit(), 3000, 2 * h);
}

// ---- voltage limits ----

class VoltageLimitsTest : public MotionEditorsTest {
protected:
    using E = VoltageLimitsEditor;
    // Gives both boards an over voltage of 400 after the transfers are made. The table's voltages
    // lie below it, and the 1000 tried at the end lies above.
    void SetUp() override
    {
        MotionEditorsTest::SetUp();
        Ensure({49});
        for (int model : {0, 1})
            Model(model).GetPowerStage().GetPowerBoard().SetBusOverVoltage(400);
    }
    qvx_drive::VoltageIndicationSettings& Limits() { return Model(1).GetMonitoring().GetVoltageIndication(); }
};

// SetDouble checks a single voltage against its range, while the order of the three is left to
// Validate; rows can therefore store voltages in the wrong order first.
TEST_F(VoltageLimitsTest, ValidateKeepsTheThreeVoltagesInOrder)
{
    struct Case {
        double under;
        double nominal;
        double over;
        const char* error;
    };
    // The second row breaks two rules, over below under and nominal above over, and expects the
    // first to be reported. The last row shows that three equal voltages pass.
    const Case cases[] = {
        {60, 48, 90, "Nominal Bus Voltage must be greater or equal to Under Voltage Limit."},
        {95, 100, 90, "Over Voltage Limit must be greater than Under Voltage Limit."},
        {20, 100, 90, "Nominal Bus Voltage must be less or equal to Over Voltage Limit."},
        {20, 48, 90, ""},
        {48, 48, 48, ""},
    };
    // One editor serves the whole table, since every row sets all three voltages and leaves
    // nothing of the row before.
    auto editor = Make<E>();
    ASSERT_TRUE(editor->Open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ASSERT_TRUE(editor->SetDouble(E::kUnderVoltageLimit, c.under));
        ASSERT_TRUE(editor->SetDouble(E::kNominalBusVoltage, c.nominal));
        ASSERT_TRUE(editor->SetDouble(E::kOverVoltageLimit, c.over));
        EXPECT_EQ(editor->Validate(), *c.error == 0);
        EXPECT_EQ(Error(*editor), c.error);
    }
    // Outside the range, and an unknown code, are refused unchanged.
    EXPECT_FALSE(editor->SetDouble(E::kOverVoltageLimit, 1000));
    // Finding the text at position 0 tests how the message begins and leaves the range's numbers
    // open.
    EXPECT_EQ(Error(*editor).rfind("Allowed range is ", 0), 0u);
    // 48 is the over voltage of the table's last row, so the refused 1000 left it alone.
    EXPECT_DOUBLE_EQ(Limits().GetOverVoltageLimit(), 48);
    EXPECT_FALSE(editor->SetDouble(0x1A0002, 10));
    std::string units;
    EXPECT_TRUE(editor->GetFieldUnits(E::kNominalBusVoltage, units));
    EXPECT_EQ(units, "V");
}

}  // namespace
}  // namespace editors_test
