// The homing, phase detection, position limits and quick stop editors on the
// real drive models and transfers over the fake server.

#include "MotionEditorsFixture.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "app/editors/HomingEditor.h"
#include "app/editors/PhaseDetectEditor.h"
#include "app/editors/PositionLimitsEditor.h"
#include "app/editors/QuickStopEditor.h"
#include "app/model/ControlSource.h"
#include "app/model/CreateDevice.h"
#include "app/model/DriveModel.h"
#include "app/model/Encoder.h"
#include "app/model/HomingSettings.h"
#include "app/model/SourceSlotInfo.h"

namespace editors_test {
namespace {

using qvx_drive::ControlSource;

// ---- homing ----

class HomingTest : public MotionEditorsTest {
protected:
    // The base set-up has to run first: it starts the rig and makes the fake echo set values, and
    // Ensure then creates its transfers through the manager of that rig. Tests change the models
    // only after this, so the first read of a class cannot overwrite what they arranged.
    void SetUp() override
    {
        MotionEditorsTest::SetUp();
        Ensure({13, 21, 15, 50});
    }

public:
    // Model(1) holds the values being edited and Model(0) those of the drive, so a test arranges
    // edits here and looks in Model(0) for what was written.
    qvx_drive::HomingSettings& Homing() { return Model(1).GetMotion().GetHoming(); }
    // The helpers from here on are public because the case table calls them through a HomingTest
    // reference. Protected access would not reach them there, since each test body belongs to a
    // class derived from HomingTest.
    void UsePositionSource(int kind)
    {
        Model(1).GetControl().GetDriveConfiguration().SetSource(qvx_drive::kSlotPositionFeedback,
                                                                ControlSource(kind, 0));
    }
    // The encoder is configured through the raw pointer before the device list takes ownership.
    // The position source is switched last, when the device it refers to is in place. A failing
    // ASSERT leaves only this helper, not the test that called it.
    void AddAuxEncoder(int type, int indexCount)
    {
        qvx_drive::test::GiveEverySignal(Model(1).GetControlBoard().GetBoard());
        std::unique_ptr<qvx_drive::Device> device =
            qvx_drive::CreateDevice(qvx_drive::kDeviceAuxiliaryFeedback, type, 0, Model(1));
        auto* encoder = dynamic_cast<qvx_drive::Encoder*>(device.get());
        ASSERT_NE(encoder, nullptr);
        encoder->SetUnit(userunits_test::kRev);
        encoder->SetResolution(1000);
        encoder->SetIndexCount(indexCount);
        Model(1).GetPowerStage().GetDevices().AddDevice(std::move(device), 2);
        UsePositionSource(qvx_drive::kSourceAuxiliaryEncoder);
    }
    // The motor feedback's three index flags: -1 not available, else the
    // value the drive reports.
    void MotorIndexFlags(int first, int second, int third)
    {
        UsePositionSource(qvx_drive::kSourceMotorFeedback);
        // Entry i of the codes belongs to entry i of the values, and the order matters, because
        // the cases expect the last available flag to decide. An unavailable flag still answers
        // -1, whose bit 0 is set, so the case with no flag available would come out true if the
        // values were used without asking for availability first.
        const int codes[] = {0x3002C, 0x30013, 0x0B001C};
        const int values[] = {first, second, third};
        for (int i = 0; i < 3; ++i) {
            fake->SetResult("IsAvailable", codes[i], values[i] < 0 ? 0 : 1);
            FakePellix::Answer answer;
            answer.value = values[i];
            fake->SetAnswer("GetParameterValueInt", codes[i], answer);
        }
    }
};

// Each pass puts the flag on, opens a new editor and checks what opening did to the flag. Without
// an index the editor clears it, disables the field, marks itself modified and gives a notice.
// With an index nothing changes.
TEST_F(HomingTest, IndexAvailabilityDecidesTheHomeToIndexFlag)
{
    struct Case {
        const char* name;
        std::function<void(HomingTest&)> arrange;
        bool available;
    };
    // The motor feedback rows pin down one rule: the last available flag decides, by its bit 0.
    // With 0, 3, -1 the third flag is not available and 3 (binary 11) gives true. With -1, -1, 2
    // only the 2 (binary 10) counts and gives false. With 1, 1, 0 the two set flags before the
    // last do not help.
    const Case cases[] = {
        {"aux encoder with an index", [](HomingTest& t) { t.AddAuxEncoder(qvx_drive::kFeedbackEncoder, 1); }, true},
        {"aux encoder without an index", [](HomingTest& t) { t.AddAuxEncoder(qvx_drive::kFeedbackEncoder, 0); }, false},
        {"aux interpolated encoder with an index",
         [](HomingTest& t) { t.AddAuxEncoder(qvx_drive::kFeedbackInterpolatedEncoder, 1); }, false},
        {"motor feedback, the last flag set", [](HomingTest& t) { t.MotorIndexFlags(0, 0, 1); }, true},
        {"motor feedback, the last flag clear decides", [](HomingTest& t) { t.MotorIndexFlags(1, 1, 0); }, false},
        {"motor feedback, the last available flag set", [](HomingTest& t) { t.MotorIndexFlags(0, 3, -1); }, true},
        {"motor feedback, bit 0 only counts", [](HomingTest& t) { t.MotorIndexFlags(-1, -1, 2); }, false},
        {"motor feedback, no flag available", [](HomingTest& t) { t.MotorIndexFlags(-1, -1, -1); }, false},
        {"analog input", [](HomingTest& t) { t.UsePositionSource(qvx_drive::kSourceAnalogInput); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags arranged by one case must not reach the next. HoldSetValues follows at once so
        // that the echo of set values is in place again after the reset, and the revert drops the
        // edits of the previous pass.
        fake->RestoreDefaults();
        HoldSetValues();
        Manager().RevertTransfer(13);
        c.arrange(*this);
        // The flag must be set before Open, because clearing it is part of opening. Set
        // afterwards, it would only test SetEnum.
        Homing().SetUsesIndexPulse(true);
        auto editor = Make<HomingEditor>();
        ASSERT_TRUE(editor->Open());
        EXPECT_EQ(editor->IsIndexAvailable(), c.available);
        EXPECT_EQ(editor->IsFieldEnabled(HomingEditor::kIndex), c.available);
        EXPECT_TRUE(editor->IsFieldEnabled(HomingEditor::kHomeEdge));
        EXPECT_EQ(Homing().GetUsesIndexPulse(), c.available);
        EXPECT_EQ(editor->IsModified(), !c.available);
        std::string notice;
        editor->GetNotice(notice);
        EXPECT_EQ(notice, c.available ? "" : "Home to Index disabled.");
        // Without an index the flag cannot be set again.
        EXPECT_EQ(editor->SetEnum(HomingEditor::kIndex, 1), c.available);
    }
}

// A failed question is not the answer "not available". When IsAvailable returns an error, the
// editor still opens, keeps the flag and the field as they are and stays unmodified, but it leaves
// an error text to be fetched. An answer of 0 for all three flags would have cleared the flag
// instead.
TEST_F(HomingTest, ADriveThatCannotBeAskedClearsNothing)
{
    UsePositionSource(qvx_drive::kSourceMotorFeedback);
    Homing().SetUsesIndexPulse(true);
    fake->Fail("IsAvailable", E_FAIL);
    auto editor = Make<HomingEditor>();
    ASSERT_TRUE(editor->Open());
    EXPECT_TRUE(Homing().GetUsesIndexPulse());
    EXPECT_TRUE(editor->IsFieldEnabled(HomingEditor::kIndex));
    EXPECT_FALSE(editor->IsModified());
    EXPECT_FALSE(editor->HasNotice());
    std::string error;
    editor->GetError(error);
    EXPECT_FALSE(error.empty());
}

TEST_F(HomingTest, PartsThatNameNoMethodFailValidation)
{
    struct Case {
        int edge;
        int limitSwitch;
        int direction;
        int method;
    };
    // Edge 1 with direction 1 and no limit switch is method 20, and all three at 0 are method 35.
    // A direction without an edge, or edge 2 with limit switch 2 and no direction, has no method
    // and reads as -1.
    const Case cases[] = {{1, 0, 1, 20}, {0, 0, 0, 35}, {0, 0, 1, -1}, {2, 2, 0, -1}};
    auto editor = Make<HomingEditor>();
    ASSERT_TRUE(editor->Open());
    EXPECT_EQ(EntryTexts(*editor, HomingEditor::kHomeEdge), (std::vector<std::string>{"None", "Rising", "Falling"}));
    EXPECT_EQ(EntryTexts(*editor, HomingEditor::kDirection),
              (std::vector<std::string>{"None", "Positive", "Negative"}));
    // The parts are set one at a time, so SetEnum has to accept combinations that name no method,
    // and only Validate refuses them. Going from the first row to the second passes through edge 0
    // with direction 1, which is the -1 of the third row. The method is therefore read only after
    // all three are set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        ASSERT_TRUE(editor->SetEnum(HomingEditor::kHomeEdge, c.edge));
        ASSERT_TRUE(editor->SetEnum(HomingEditor::kLimitSwitch, c.limitSwitch));
        ASSERT_TRUE(editor->SetEnum(HomingEditor::kDirection, c.direction));
        int method = 0;
        ASSERT_TRUE(editor->GetInt(HomingEditor::kMethod, method));
        EXPECT_EQ(method, c.method);
        EXPECT_EQ(editor->Validate(), c.method != -1);
    }
}

TEST_F(HomingTest, VelocitiesConvertThroughThePositionRateAndTheSourceScale)
{
    // A rotary load in rev and rpm on a motor encoder of 4000 counts per rev.
    RevAndRpm();
    AddMotorEncoder(Model(1), userunits_test::kRev);
    const double scale = Model(1).GetSourceScale(qvx_drive::kSlotPositionFeedback, 2);
    // The scale is pinned to an absolute number first. The checks below take it from the same
    // model that the editor converts with, so an error in it could cancel out and go unnoticed.
    ASSERT_NEAR(scale, 2 * std::numbers::pi / 4000, 1e-12);  // one count in radians
    auto editor = Make<HomingEditor>();
    ASSERT_TRUE(editor->Open());
    // All three fields share one conversion: the model's value is divided by the source scale to
    // get counts, and the translation turns that rate into a velocity. So 3 x scale, about 0.0047,
    // has to show as the velocity of 3 counts. The acceleration differs only in its unit label.
    for (int field : {HomingEditor::kFastVelocity, HomingEditor::kSlowVelocity, HomingEditor::kAcceleration}) {
        SCOPED_TRACE(field);
        EXPECT_NEAR(editor->ToDisplay(field, 3 * scale), translation.PositionRateToVelocity(3), 1e-9);
        // The way back is held to 1e-12 rather than 1e-9 because the expected value is itself only
        // about 0.0047.
        EXPECT_NEAR(editor->FromDisplay(field, translation.PositionRateToVelocity(3)), 3 * scale, 1e-12);
        std::string units;
        ASSERT_TRUE(editor->GetFieldUnits(field, units));
        EXPECT_EQ(units, field == HomingEditor::kAcceleration ? translation.GetAccelerationUnitLabel()
                                                              : translation.GetVelocityUnitLabel());
    }
    // The home position through the working units: 4 pi radians are 2 rev.
    EXPECT_NEAR(editor->ToDisplay(HomingEditor::kHomePosition, 4 * std::numbers::pi), 2, 1e-12);
    EXPECT_NEAR(editor->FromDisplay(HomingEditor::kHomePosition, 2), 4 * std::numbers::pi, 1e-9);
}

// Cancel returns to the values last applied, not to those at opening: edge 1 is applied, edge 2 is
// set and cancelled, and edge 1 is left. Edge 1 with direction 1 is a combination that names a
// method, so there is something valid to write.
TEST_F(HomingTest, ApplyWritesTheClassAndCancelRevertsIt)
{
    auto editor = Make<HomingEditor>();
    ASSERT_TRUE(editor->Open());
    ASSERT_TRUE(editor->SetEnum(HomingEditor::kHomeEdge, 1));
    ASSERT_TRUE(editor->SetEnum(HomingEditor::kDirection, 1));
    fake->ClearCalls();
    EXPECT_TRUE(editor->Apply());
    EXPECT_TRUE(Wrote(0x3F0002));  // the method
    ASSERT_TRUE(editor->SetEnum(HomingEditor::kHomeEdge, 2));
    editor->Cancel();
    // Starting at -1, which is no entry of the field, keeps a GetEnum that stores nothing from
    // passing.
    int edge = -1;
    ASSERT_TRUE(editor->GetEnum(HomingEditor::kHomeEdge, edge));
    EXPECT_EQ(edge, 1);
}

// ---- phase detection ----

class PhaseDetectTest : public MotionEditorsTest {
protected:
    // Both models get the same rated currents, so a current means the same in the edited values
    // and in those of the drive.
    void SetUp() override
    {
        MotionEditorsTest::SetUp();
        Ensure({10, 9, 18, 26, 29, 50});
        for (int index : {0, 1}) {
            Model(index).GetPowerStage().GetPowerBoard().SetRatedPeakCurrent(20);
            Model(index).GetPowerStage().GetPowerBoard().SetRatedContinuousCurrent(10);
        }
        // Only the drive's model gets the limit, so the editor has to take it from there. At 12 it
        // lies below the rated peak of 20, which lets a case use 15: within the rating but above
        // the limit.
        Model(0).GetMonitoring().GetCurrentIndication().SetPeakCurrentLimit(12);
    }
    qvx_drive::PhaseDetectSettings& Edited() { return Model(1).GetMotion().GetPhaseDetect(); }
};

// The reduction is part of Open and goes to the drive without an Apply. A current equal to the
// limit stays: 15 becomes 12, while 12 and 5 are kept and nothing is written for them.
TEST_F(PhaseDetectTest, AMaximumCurrentAboveThePeakLimitIsReducedAndWrittenAtOpen)
{
    struct Case {
        double current;
        bool reduced;
    };
    for (const Case& c : {Case{15, true}, Case{12, false}, Case{5, false}}) {
        SCOPED_TRACE(c.current);
        Manager().RevertTransfer(29);
        Edited().SetMaximumCurrent(c.current);
        // The recorded calls are cleared right before the editor is made, so a write found below
        // can only come from opening it.
        fake->ClearCalls();
        auto editor = Make<PhaseDetectEditor>();
        ASSERT_TRUE(editor->Open());
        EXPECT_NEAR(Edited().GetMaximumCurrent(), c.reduced ? 12 : c.current, 1e-3);
        // The editor counts as modified after a reduction even though the drive already has the
        // new value.
        EXPECT_EQ(editor->IsModified(), c.reduced);
        std::string notice;
        editor->GetNotice(notice);
        EXPECT_EQ(notice, c.reduced ? "Max Current was reduced to the Drive's Peak Current Limit" : "");
        EXPECT_EQ(Wrote(0x420001), c.reduced);
        if (c.reduced) {
            // The drive now holds the reduced value.
            EXPECT_NEAR(Model(0).GetMotion().GetPhaseDetect().GetMaximumCurrent(), 12, 1e-3);
        }
    }
}

TEST_F(PhaseDetectTest, FlagsForTheView)
{
    struct Case {
        const char* name;
        bool commutationSensor;
        int firmwareType;
        int option;
        int dynamics;
        bool a;
        bool b;
    };
    // A commutation sensor makes both flags false. Without one, types 0 and 3 give flag B in each
    // row, and flag A only with option 1 and dynamics 0. Types 1 and 2 give flag A alone, whatever
    // the option and dynamics in their rows.
    const Case cases[] = {
        {"commutation sensor present", true, 0, 1, 0, false, false},
        {"type 0, option, magnet", false, 0, 1, 0, true, true},
        {"type 3, option, magnet", false, 3, 1, 0, true, true},
        {"type 0, no option", false, 0, 0, 0, false, true},
        {"type 3, induction", false, 3, 1, 1, false, true},
        {"type 2", false, 2, 0, 1, true, false},
        {"type 1", false, 1, 1, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything the flags depend on is set in the drive's model, not in the edited one.
        qvx_drive::DriveModel& model = Model(0);
        qvx_drive::test::GiveEverySignal(model.GetControlBoard().GetBoard());
        // The model outlives a pass, so the sensor added by the first case is taken out here. Left
        // in, it would keep both flags false for the rows that follow.
        model.GetPowerStage().GetDevices().RemoveDeviceForSource(ControlSource(qvx_drive::kSourceHallSensors, 0));
        if (c.commutationSensor) {
            std::unique_ptr<qvx_drive::Device> sensor =
                qvx_drive::CreateDevice(qvx_drive::kDeviceCommutationSensor, 0, 0, model);
            ASSERT_NE(sensor, nullptr);
            model.GetPowerStage().GetDevices().AddDevice(std::move(sensor), 2);
        }
        model.GetControlBoard().GetFirmware().SetModeWord(c.firmwareType);
        model.GetPowerStage().GetMotor().SetCommutated(c.option);
        model.GetPowerStage().GetMotor().SetDynamicsKind(c.dynamics);
        auto editor = Make<PhaseDetectEditor>();
        ASSERT_TRUE(editor->Open());
        EXPECT_EQ(editor->GetFlagA(), c.a);
        EXPECT_EQ(editor->GetFlagB(), c.b);
    }
}

TEST_F(PhaseDetectTest, RestrictMotionAndMaximumMotion)
{
    // A motor of 4 pole pairs on an encoder of 4000 counts per rev, shown
    // in rev.
    MotorEncoderInRev(Model(0));
    // Units, encoder and motor are set up in the drive's model alone, while the motion being
    // edited is in the other one. The conversions to and from the display therefore rest on the
    // drive's model.
    MakeTable(Model(0), 0, userunits_test::kRev, userunits_test::kRpm, userunits_test::kRev, userunits_test::kRpm);
    Model(0).GetPowerStage().GetMotor().SetPoleQuantity(4);
    auto editor = Make<PhaseDetectEditor>();
    ASSERT_TRUE(editor->Open());
    int restrict = -1;
    ASSERT_TRUE(editor->SetEnum(PhaseDetectEditor::kRestrictMotion, 1));
    // Choosing an entry stores a maximum motion in electrical radians, and reading the field
    // compares that motion with pi instead of returning a stored choice. On this motor 0.95 pi is
    // 0.475 of an electrical turn, or 0.11875 rev.
    EXPECT_NEAR(Edited().GetMaximumMotion(), 0.95 * std::numbers::pi, 1e-12);
    ASSERT_TRUE(editor->GetEnum(PhaseDetectEditor::kRestrictMotion, restrict));
    EXPECT_EQ(restrict, 0);  // 0.95 pi is not above pi
    ASSERT_TRUE(editor->SetEnum(PhaseDetectEditor::kRestrictMotion, 0));
    ASSERT_TRUE(editor->GetEnum(PhaseDetectEditor::kRestrictMotion, restrict));
    EXPECT_EQ(restrict, 1);
    // One electrical turn of 4 pole pairs is a quarter of a rev.
    EXPECT_NEAR(editor->ToDisplay(PhaseDetectEditor::kMaximumMotion, 2 * std::numbers::pi), 0.25, 1e-12);
    EXPECT_NEAR(editor->FromDisplay(PhaseDetectEditor::kMaximumMotion, 0.25), 2 * std::numbers::pi, 1e-9);
    std::string units;
    ASSERT_TRUE(editor->GetFieldUnits(PhaseDetectEditor::kMaximumMotion, units));
    EXPECT_EQ(units, "rev");
    ASSERT_TRUE(editor->GetFieldUnits(PhaseDetectEditor::kMaximumCurrent, units));
    EXPECT_EQ(units, "A");
}

TEST_F(PhaseDetectTest, RevertWritesOnlyWhenTheEditsDifferFromTheSnapshot)
{
    // The value is set in the drive's model and the revert carries it into the edited one, so both
    // start at 4 and the snapshot holds 4. Neither 4 nor the later 6 exceeds the limit of 12, so
    // opening the editor reduces nothing.
    Model(0).GetMotion().GetPhaseDetect().SetMaximumCurrent(4);
    Manager().RevertTransfer(29);
    auto editor = Make<PhaseDetectEditor>();
    ASSERT_TRUE(editor->Open());
    ASSERT_TRUE(editor->Snapshot());
    fake->ClearCalls();
    EXPECT_TRUE(editor->Revert());
    EXPECT_TRUE(WrittenCodes().empty());

    // After the Apply the two models agree on 6 and only the snapshot still has 4. Revert must
    // therefore compare with the snapshot; a comparison of the models would find nothing to write.
    ASSERT_TRUE(editor->SetDouble(PhaseDetectEditor::kMaximumCurrent, 6));
    ASSERT_TRUE(editor->Apply());
    ASSERT_NEAR(Model(0).GetMotion().GetPhaseDetect().GetMaximumCurrent(), 6, 1e-3);
    // The mark is set by hand so that the last check shows Revert taking it away.
    editor->SetModified(true);
    fake->ClearCalls();
    EXPECT_TRUE(editor->Revert());
    EXPECT_EQ(WrittenCodes(), std::vector<int>{0x420001});
    EXPECT_NEAR(Edited().GetMaximumCurrent(), 4, 1e-3);
    EXPECT_FALSE(editor->IsModified());
}

// ---- position limits ----

class PositionLimitsTest : public MotionEditorsTest {
protected:
    // Unlike the fixtures above, this one opens the editor itself, so its tests fill in the models
    // after the opening.
    void SetUp() override
    {
        MotionEditorsTest::SetUp();
        Ensure({30, 50});
        editor = Make<PositionLimitsEditor>();
        ASSERT_TRUE(editor->Open());
    }
    // The editor is released before the base class takes the rig down. Left to the fixture's
    // destructor, it would go only after TearDown and outlive what it was made on.
    void TearDown() override
    {
        editor.reset();
        MotionEditorsTest::TearDown();
    }
    qvx_drive::PositionIndicationSettings& Edited() { return Model(1).GetMonitoring().GetPositionIndication(); }
    std::unique_ptr<PositionLimitsEditor> editor;
};

TEST_F(PositionLimitsTest, LimitsKeepTheirOrder)
{
    struct Case {
        int field;
        double value;
        bool accepted;
        const char* error;
    };
    // The rows build on each other, so their order matters. Equal limits are accepted: the minimum
    // moves up to 100, the maximum, and 101 is refused. The minimum target of 50 then makes 49 too
    // low for the maximum target, which at the start would have been fine.
    const Case cases[] = {
        {PositionLimitsEditor::kMinMeasured, 100, true, ""},
        {PositionLimitsEditor::kMinMeasured, 101, false,
         "Min Measured Position Limit must be less than Max Measured Position Limit."},
        {PositionLimitsEditor::kMaxMeasured, -200, false,
         "Max Measured Position Limit must be greater than Min Measured Position Limit."},
        {PositionLimitsEditor::kMaxMeasured, 100, true, ""},
        {PositionLimitsEditor::kMinTarget, 51, false,
         "Min Target Position Limit must be less than Max Target Position Limit."},
        {PositionLimitsEditor::kMinTarget, 50, true, ""},
        {PositionLimitsEditor::kMaxTarget, 49, false,
         "Max Target Position Limit must be greater than Min Target Position Limit."},
        {PositionLimitsEditor::kInPositionWindow, 5, true, ""},
    };
    // The starting limits go straight into the model, past the editor's check of their order.
    Edited().SetUpperMeasuredLimit(100);
    Edited().SetLowerMeasuredLimit(-100);
    Edited().SetUpperTargetLimit(50);
    Edited().SetLowerTargetLimit(-50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(editor->SetDouble(c.field, c.value), c.accepted);
        std::string error;
        // Taking the error in each pass also shows that an accepted value leaves none, even right
        // after a refused one.
        editor->TakeError(error);
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(Edited().GetLowerMeasuredLimit(), 100);
    EXPECT_EQ(Edited().GetLowerTargetLimit(), 50);
    EXPECT_EQ(Edited().GetInPositionWindow(), 5);
}

TEST_F(PositionLimitsTest, RevertWritesEveryValueOfTheSnapshot)
{
    // This refers to the live model of the drive, so it follows the Apply and the Revert below.
    // The comparison at the end says that the two models agree, and the enabled flag being 1 again
    // ties the result to the snapshot.
    qvx_drive::PositionIndicationSettings& drive = Model(0).GetMonitoring().GetPositionIndication();
    drive.SetUpperMeasuredLimit(1000);
    drive.SetLowerMeasuredLimit(-1000);
    drive.SetInHomeWindow(3);
    drive.SetInPositionWindow(4);
    drive.SetFollowingErrorWindow(5);
    drive.SetUpperTargetLimit(900);
    drive.SetLowerTargetLimit(-900);
    drive.SetPositionLimitsEnabled(true);
    // The snapshot is taken while only the drive's model has these values, so that model is its
    // source. It has to come before the Apply below, which replaces them.
    ASSERT_TRUE(editor->Snapshot());
    Manager().RevertTransfer(30);
    // Tuning moved everything; the drive took it.
    Edited().SetUpperMeasuredLimit(10);
    // Each of the eight values differs from its snapshot value, so a Revert that writes only
    // differences still has to write all eight.
    Edited().SetLowerMeasuredLimit(-10);
    Edited().SetInHomeWindow(30);
    Edited().SetInPositionWindow(40);
    Edited().SetFollowingErrorWindow(50);
    Edited().SetUpperTargetLimit(9);
    Edited().SetLowerTargetLimit(-9);
    Edited().SetPositionLimitsEnabled(false);
    ASSERT_TRUE(editor->Apply());
    fake->ClearCalls();
    EXPECT_TRUE(editor->Revert());
    std::vector<int> written = WrittenCodes();
    // The order of the writes is not part of the check. Sorted, the eight codes run from 0x3C0002
    // to 0x3C0009, each once.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written,
              (std::vector<int>{0x3C0002, 0x3C0003, 0x3C0004, 0x3C0005, 0x3C0006, 0x3C0007, 0x3C0008, 0x3C0009}));
    EXPECT_TRUE(Edited().Equals(drive));
    int enabled = -1;
    ASSERT_TRUE(editor->GetEnum(PositionLimitsEditor::kLimitsEnabled, enabled));
    EXPECT_EQ(enabled, 1);
}

// ---- quick stop ----

TEST_F(MotionEditorsTest, QuickStopClassesAndApplyOfBoth)
{
    Ensure({31, 47});
    // The loop rate the position mode deceleration scales with.
    for (int index : {0, 1})
        Model(index).GetPowerStage().GetPowerBoard().SetSwitchingFrequency(16000);
    auto editor = Make<QuickStopEditor>();
    ASSERT_TRUE(editor->Open());
    EXPECT_EQ(editor->GetTransferId(QuickStopEditor::kPositionModeDeceleration), 31);
    EXPECT_EQ(editor->GetTransferId(QuickStopEditor::kVelocityModeDeceleration), 47);
    // This code is neither of the two decelerations, and it belongs to a third class. It has no
    // range to offer: the call returns false and leaves the 7 put in beforehand untouched.
    EXPECT_EQ(editor->GetTransferId(0x440004), 51);
    double minimum = 7;
    double maximum = 7;
    EXPECT_FALSE(editor->GetFieldRange(0x440004, minimum, maximum));
    EXPECT_EQ(minimum, 7);

    struct Case {
        const char* name;
        int refused;  // a code whose write the drive refuses, or 0
        bool applied;
    };
    const Case cases[] = {
        {"both written", 0, true},
        {"position loop refused", QuickStopEditor::kPositionModeDeceleration, false},
        {"velocity loop refused", QuickStopEditor::kVelocityModeDeceleration, false},
    };
    // The value grows in each pass (2, 3, 4), so both gains differ from what an earlier pass wrote
    // or was refused, and both classes have something to write.
    double value = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This also lifts the refusal of the previous case, which would otherwise make the next
        // Apply fail for the wrong reason.
        fake->RestoreDefaults();
        HoldSetValues();
        if (c.refused != 0)
            RefuseWrite(c.refused);
        value += 1;
        qvx_drive::LoopGainSet& gains = *Model(1).GetControl().GetGainSet(0);
        gains.GetPositionLoop().SetStopDeceleration(value);
        gains.GetVelocityLoop().SetQuickStopDecelerationLimit(value);
        // The fake records a refused write like a successful one, so Wrote tells what was
        // attempted, not what was accepted. If a refusal ended Apply early, the code of the other
        // class could be missing here.
        fake->ClearCalls();
        EXPECT_EQ(editor->Apply(), c.applied);
        // Both classes are attempted whatever the first gives.
        EXPECT_TRUE(Wrote(QuickStopEditor::kPositionModeDeceleration));
        EXPECT_TRUE(Wrote(QuickStopEditor::kVelocityModeDeceleration));
    }
}

}  // namespace
}  // namespace editors_test
