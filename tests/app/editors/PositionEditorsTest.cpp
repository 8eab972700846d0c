// The position loop editor, the position status publisher and the two
// limit switch editors on the real drive models and transfers over the fake
// server.

#include "MotionEditorsFixture.h"

#include <functional>

#include "app/editors/LogScaleTable.h"
#include "app/editors/PLSPatternEditor.h"
#include "app/editors/PositionLoopEditor.h"
#include "app/editors/PositionStatusPublisher.h"
#include "app/editors/ProgLimitSwitchEditor.h"
#include "app/framework/texts/ConfigurationTexts.h"
#include "app/framework/texts/TextTables.h"
#include "app/model/DriveModel.h"
#include "app/model/LoopGainSet.h"
#include "app/model/PLSPattern.h"
#include "app/model/ProgLimitSwitchSettings.h"

namespace editors_test {
namespace {

// ---- position loop ----

class PositionLoopTest : public MotionEditorsTest {
protected:
    // Class 31 carries the gains and class 30 the preset position, so this editor works with two
    // transfers.
    void SetUp() override
    {
        MotionEditorsTest::SetUp();
        Ensure({31, 30});
        // The loop rate the integral and derivative gains scale with.
        for (int index : {0, 1})
            Model(index).GetPowerStage().GetPowerBoard().SetSwitchingFrequency(16000);
    }
    // The gain set is chosen before opening, and it decides which parameter codes the fields stand
    // for. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    std::unique_ptr<PositionLoopEditor> Open(int gainSet)
    {
        auto editor = Make<PositionLoopEditor>();
        editor->SetGainSet(gainSet);
        EXPECT_TRUE(editor->Open());
        return editor;
    }

public:
    // Public because the lambdas of the case table reach these through a PositionLoopTest
    // reference. Model 0 is the drive's and model 1 the edited one.
    qvx_drive::PositionLoopSettings& Gains(int model, int set)
    {
        return Model(model).GetControl().GetGainSet(set)->GetPositionLoop();
    }
    // A model has one preset position, shared by its gain sets, which is why no set is passed.
    double Preset(int model) { return Model(model).GetMonitoring().GetPositionIndication().GetPresetPosition(); }
};

TEST_F(PositionLoopTest, EverySetIsWrittenAtOnce)
{
    struct Case {
        const char* name;
        int gainSet;
        int field;
        double value;
        int code;
        std::function<double(PositionLoopTest&)> driveValue;
    };
    // The gain set shifts the code of a gain: Kp is 0x10000 in set 0 and 0x10007 in set 1. The
    // preset keeps 0x3C0000 in both. The last member reads the drive's model, so a value that only
    // reached the edited model does not pass.
    const Case cases[] = {
        {"Kp, set 0", 0, PositionLoopEditor::kKp, 0.25, 0x10000,
         [](PositionLoopTest& t) { return t.Gains(0, 0).GetProportionalGain(); }},
        {"Kp, set 1", 1, PositionLoopEditor::kKp, 0.125, 0x10007,
         [](PositionLoopTest& t) { return t.Gains(0, 1).GetProportionalGain(); }},
        {"Ki, set 1", 1, PositionLoopEditor::kKi, 0.5, 0x10008,
         [](PositionLoopTest& t) { return t.Gains(0, 1).GetIntegralGain(); }},
        {"preset, set 0", 0, PositionLoopEditor::kPreset, 100, 0x3C0000,
         [](PositionLoopTest& t) { return t.Preset(0); }},
        {"preset, set 1", 1, PositionLoopEditor::kPreset, 200, 0x3C0000,
         [](PositionLoopTest& t) { return t.Preset(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = Open(c.gainSet);
        EXPECT_EQ(editor->MapFieldToCode(c.field), c.code);
        EXPECT_EQ(editor->GetTransferId(c.field), c.field == PositionLoopEditor::kPreset ? 30 : 31);
        // Each case ends with the write refused and then failing. Both have to be gone before the
        // next value is set.
        fake->RestoreDefaults();
        HoldSetValues();
        // The edits a failed write of the previous case left behind go.
        Manager().RevertTransfer(31);
        Manager().RevertTransfer(30);
        fake->ClearCalls();
        // No Apply follows: SetDouble itself writes, and exactly one parameter goes out for one
        // value.
        EXPECT_TRUE(editor->SetDouble(c.field, c.value));
        std::string error;
        editor->TakeError(error);
        EXPECT_EQ(error, "");
        EXPECT_EQ(WrittenCodes(), std::vector<int>{c.code});
        EXPECT_NEAR(c.driveValue(*this), c.value, 1e-6);
        double shown = 0;
        ASSERT_TRUE(editor->GetDouble(c.field, shown));
        EXPECT_NEAR(shown, c.value, 1e-6);
        // A write the drive refuses makes the set fail.
        RefuseWrite(c.code);
        EXPECT_FALSE(editor->SetDouble(c.field, c.value / 2));
        // So does a failed server call, with the server's message.
        fake->Fail("WriteParameterToDrive", E_FAIL);
        // Each attempt uses a new value, for example 0.25, then 0.125, then 0.0625, so there is a
        // change to write every time. An error text is required only for the failed call.
        EXPECT_FALSE(editor->SetDouble(c.field, c.value / 4));
        editor->TakeError(error);
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(PositionLoopTest, RevertRestoresTheSnapshotWithOneWriteOfEachClass)
{
    // The values go into the drive's model, and the two reverts copy them into the edited one.
    // Both models then agree with the snapshot, which is why the first Revert below writes
    // nothing.
    Gains(0, 1).SetProportionalGain(0.25);
    Gains(0, 1).SetIntegralGain(0.5);
    Model(0).GetMonitoring().GetPositionIndication().SetPresetPosition(42);
    Manager().RevertTransfer(31);
    Manager().RevertTransfer(30);
    auto editor = Open(1);
    ASSERT_TRUE(editor->Snapshot());
    fake->ClearCalls();
    EXPECT_TRUE(editor->Revert());
    EXPECT_TRUE(WrittenCodes().empty());

    // Tuning: every gain and the preset move and reach the drive.
    const int gains[] = {PositionLoopEditor::kKp, PositionLoopEditor::kKi, PositionLoopEditor::kKd,
                         PositionLoopEditor::kVff, PositionLoopEditor::kAff};
    for (int field : gains) {
        double resolution = 0;
        double minimum = 0;
        double maximum = 0;
        // The range is asked for by the mapped code, since the editor works on set 1. A third of
        // the maximum lies inside the range however differently the gains are scaled, and it moves
        // each of them away from the snapshot.
        Manager().GetRange(31, editor->MapFieldToCode(field), &resolution, &minimum, &maximum);
        ASSERT_TRUE(editor->SetDouble(field, maximum / 3)) << field;
    }
    ASSERT_TRUE(editor->SetDouble(PositionLoopEditor::kPreset, 7));
    // The mark is set by hand so that the check after the Revert shows it being cleared.
    editor->SetModified(true);
    fake->ClearCalls();
    EXPECT_TRUE(editor->Revert());
    std::vector<int> written = WrittenCodes();
    // Sorted, because the order of the writes does not matter here. The list holds the five gains
    // of set 1 and the preset, each once, and no code of set 0.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<int>{0x10007, 0x10008, 0x10009, 0x1000A, 0x1000B, 0x3C0000}));
    // The proportional gain comes back exactly, while the integral gain scales with the loop rate
    // and is compared with a tolerance.
    EXPECT_EQ(Gains(1, 1).GetProportionalGain(), 0.25);
    EXPECT_NEAR(Gains(1, 1).GetIntegralGain(), 0.5, 1e-6);
    EXPECT_TRUE(Gains(1, 1).Equals(Gains(0, 1)));
    EXPECT_EQ(Gains(1, 1).GetDerivativeGain(), 0);
    EXPECT_EQ(Preset(1), 42);
    EXPECT_FALSE(editor->IsModified());

    // A refused write leaves the editor modified.
    ASSERT_TRUE(editor->SetDouble(PositionLoopEditor::kKp, 0.125));
    editor->SetModified(true);
    // The refusal starts only after 0.125 has reached the drive. Revert then has a real difference
    // to write, back to 0.25, and that write is the one that fails.
    RefuseWrite(0x10007);
    EXPECT_FALSE(editor->Revert());
    EXPECT_TRUE(editor->IsModified());
}

TEST_F(PositionLoopTest, SliderScaleFollowsTheGainsRange)
{
    auto editor = Open(0);
    for (int field : {PositionLoopEditor::kKp, PositionLoopEditor::kKi, PositionLoopEditor::kKd}) {
        SCOPED_TRACE(field);
        double resolution = 0;
        double minimum = 0;
        double maximum = 0;
        // The field numbers are passed as parameter codes here, without mapping, which fits
        // because the editor is open on set 0.
        Manager().GetRange(31, field, &resolution, &minimum, &maximum);
        ASSERT_GT(resolution, 0);
        // A maximum that is not above the step gives a table of zeros, so the checks below need
        // this to hold first.
        ASSERT_GT(maximum, resolution);
        LogScaleTable table;
        editor->ConfigureSlider(field, table, 500);
        ASSERT_EQ(table.GetCount(), 500);
        EXPECT_EQ(table.ValueAt(0), 0);
        EXPECT_EQ(table.ValueAt(1), resolution);
        for (int p = 1; p <= 500; ++p) {
            ASSERT_GE(table.ValueAt(p), table.ValueAt(p - 1)) << p;
            ASSERT_GE(table.ValueAt(p), p * resolution) << p;
        }
        // The top of the scale is the maximum rounded to the nearest whole step. With a step of
        // 0.3, a maximum of 100 is 333.3 steps and becomes 333 x 0.3 = 99.9. If the range has
        // fewer than 500 steps, 500 x the step is larger and wins, since position p is at least p
        // steps.
        const double last = std::floor(maximum / resolution + 0.5) * resolution;
        EXPECT_NEAR(table.ValueAt(500), std::max(last, 500 * resolution), 1e-9 * maximum);
    }
}

// ---- position status ----

TEST_F(MotionEditorsTest, PositionStatusIsShownInTheUsersPositionUnit)
{
    // 4000 counts per rev, shown in rev.
    Ensure({32});
    RevAndRpm();
    auto publisher = Make<PositionStatusPublisher>();
    ASSERT_TRUE(publisher->Open());
    // The order has to match the value indexes 0 to 5 of the position status, because the loop
    // below pairs them by position.
    const int fields[] = {PositionStatusPublisher::kMeasured,       PositionStatusPublisher::kTarget,
                          PositionStatusPublisher::kDemand,         PositionStatusPublisher::kError,
                          PositionStatusPublisher::kSummationInput, PositionStatusPublisher::kSummationOffset};
    // The scale turns counts into the model's unit. Each value gets its own size, so swapped
    // fields would show: index 0 holds 2000 counts and reads 0.5 rev, index 5 holds 12000 counts
    // and reads 3 rev.
    const double scale = Model(0).GetSourceScale(3, 2);
    for (int i = 0; i < 6; ++i)
        Model(0).GetControl().GetPositionStatus().SetValue(i, (i + 1) * 2000 * scale);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        double value = 0;
        ASSERT_TRUE(publisher->GetDouble(fields[i], value));
        EXPECT_NEAR(value, (i + 1) * 0.5, 1e-6);  // the demand too
        std::string units;
        ASSERT_TRUE(publisher->GetFieldUnits(fields[i], units));
        EXPECT_EQ(units, "rev");
        // The status fields can only be read, so setting one is refused.
        EXPECT_FALSE(publisher->SetDouble(fields[i], 1));
    }
    double value = 0;
    // A code outside the six fields has neither a value nor a label.
    EXPECT_FALSE(publisher->GetDouble(0x3B0006, value));
    std::string label;
    EXPECT_FALSE(publisher->GetFieldLabel(0x3B0006, label));
    ASSERT_TRUE(publisher->GetFieldLabel(PositionStatusPublisher::kDemand, label));
    EXPECT_EQ(label, "Demand");
}

// ---- limit switches ----

class LimitSwitchTest : public MotionEditorsTest {
protected:
    void SetUp() override
    {
        MotionEditorsTest::SetUp();
        // The text tables are built before the editors open, because the signal entries take their
        // names from the catalog.
        BuildTextTables();
        Ensure({35, 50});
        switches = Make<ProgLimitSwitchEditor>();
        ASSERT_TRUE(switches->Open());
        for (int index : {0, 1}) {
            patterns[index] = Make<PLSPatternEditor>();
            // The index comes before Open and ties each pattern editor to its own switch.
            patterns[index]->SetSwitchIndex(index);
            ASSERT_TRUE(patterns[index]->Open());
        }
        // With the signal or the pattern off, fields are disabled and refuse their values.
        // Switching both on here lets the tests set fields without further preparation.
        Settings().SetSignal(1);
        Settings().SetMode(1);  // positions without rollover
        Pattern(0).SetEnable(true);
        Pattern(1).SetEnable(true);
    }
    void TearDown() override
    {
        // The editors are released before the base class takes the rig down, as they would
        // otherwise live on until the fixture is destroyed.
        patterns[0].reset();
        patterns[1].reset();
        switches.reset();
        MotionEditorsTest::TearDown();
    }
    qvx_drive::ProgLimitSwitchSettings& Settings() { return Model(1).GetControlBoard().GetLimitSwitches(); }
    qvx_drive::PLSPattern& Pattern(int index) { return *Settings().GetSwitch(index); }
    // Lays out a pattern: width kind, trigger, edges and delta.
    void Shape(int index, int width, int trigger, double lower, double upper, double delta)
    {
        // The values go straight into the model, past the editor's edge rules, so a test can lay
        // out combinations that those rules would have adjusted.
        Pattern(index).SetWidth(width);
        Pattern(index).SetTrigger(trigger);
        Pattern(index).SetLowerEdge(lower);
        Pattern(index).SetUpperEdge(upper);
        Pattern(index).SetRepeatDelta(delta);
    }

    std::unique_ptr<ProgLimitSwitchEditor> switches;
    std::unique_ptr<PLSPatternEditor> patterns[2];
};

TEST_F(LimitSwitchTest, SignalEntriesAreNamedAfterTheCatalogsPositionSignals)
{
    EXPECT_EQ(EntryTexts(*switches, ProgLimitSwitchEditor::kSignal),
              (std::vector<std::string>{"Disabled", "Position Measured", "Position Demand"}));
    // Kept as given, although value 1 is rollover mode.
    EXPECT_EQ(EntryTexts(*switches, ProgLimitSwitchEditor::kMode), (std::vector<std::string>{"Rollover", "Position"}));
    int mode = -1;
    // The field's value is the reverse of the stored mode: mode 0 reads as 1, setting 0 stores a
    // mode other than 0, and setting 1 stores 0. The rollover distance can be edited only in mode
    // 0.
    Settings().SetMode(0);
    ASSERT_TRUE(switches->GetEnum(ProgLimitSwitchEditor::kMode, mode));
    EXPECT_EQ(mode, 1);
    ASSERT_TRUE(switches->SetEnum(ProgLimitSwitchEditor::kMode, 0));
    EXPECT_NE(Settings().GetMode(), 0);
    EXPECT_FALSE(switches->IsFieldEnabled(ProgLimitSwitchEditor::kRollover));
    ASSERT_TRUE(switches->SetEnum(ProgLimitSwitchEditor::kMode, 1));
    EXPECT_EQ(Settings().GetMode(), 0);
    EXPECT_TRUE(switches->IsFieldEnabled(ProgLimitSwitchEditor::kRollover));
    // With signal 0 the mode and the rollover distance are both disabled, although the mode is
    // still the one that allows a rollover distance.
    ASSERT_TRUE(switches->SetEnum(ProgLimitSwitchEditor::kSignal, 0));
    EXPECT_FALSE(switches->IsFieldEnabled(ProgLimitSwitchEditor::kMode));
    EXPECT_FALSE(switches->IsFieldEnabled(ProgLimitSwitchEditor::kRollover));
    EXPECT_FALSE(switches->SetDouble(ProgLimitSwitchEditor::kRollover, 2));
}

TEST_F(LimitSwitchTest, RepeatsUpTo255)
{
    PLSPatternEditor& editor = *patterns[0];
    struct Case {
        int value;
        bool accepted;
    };
    for (const Case& c : {Case{255, true}, Case{0, true}, Case{256, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.value);
        // Starting from 7, which is none of the tried values, shows that a refused count leaves
        // the old one in place.
        Pattern(0).SetRepeats(7);
        EXPECT_EQ(editor.SetInt(PLSPatternEditor::kRepeats, c.value), c.accepted);
        std::string error;
        editor.TakeError(error);
        EXPECT_EQ(error, c.accepted ? "" : "Repeat Count must be between 0 and 255.");
        EXPECT_EQ(Pattern(0).GetRepeats(), c.accepted ? c.value : 7);
    }
}

TEST_F(LimitSwitchTest, EdgeRules)
{
    struct Case {
        const char* name;
        int width;
        int trigger;
        int field;
        double value;
        double lower;
        double upper;
        double delta;
    };
    // All rows start from edges 1.0 and 1.2 with delta 1.4. A timed pulse in one direction gives
    // both edges the value set. By position, a window of 0.7 stays below 1.4 and the delta is
    // kept. An upper edge of 3.0 makes the window 2.0, and the delta becomes 3.2: the new window
    // plus the 1.2 that separated the pulses before. A lower edge of -1.0 gives 2.2 + 1.2 = 3.4.
    const Case cases[] = {
        {"time, forward: both edges", 1, 1, PLSPatternEditor::kLowerEdge, 2.5, 2.5, 2.5, 1.4},
        {"time, reverse: both edges", 1, 2, PLSPatternEditor::kUpperEdge, 0.5, 0.5, 0.5, 1.4},
        {"position: window below the delta", 0, 0, PLSPatternEditor::kLowerEdge, 0.5, 0.5, 1.2, 1.4},
        {"position: window reaches the delta", 0, 0, PLSPatternEditor::kUpperEdge, 3.0, 1.0, 3.0, 3.2},
        {"position: lower edge widens the delta", 0, 1, PLSPatternEditor::kLowerEdge, -1.0, -1.0, 1.2, 3.4},
        {"time, both directions: not tied", 1, 0, PLSPatternEditor::kUpperEdge, 1.3, 1.0, 1.3, 1.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape(0, c.width, c.trigger, 1.0, 1.2, 1.4);
        // The result is kept so that the error text can be taken first and shown if the assertion
        // fails.
        const bool set = patterns[0]->SetDouble(c.field, c.value);
        std::string error;
        patterns[0]->TakeError(error);
        ASSERT_TRUE(set) << error;
        EXPECT_DOUBLE_EQ(Pattern(0).GetLowerEdge(), c.lower);
        EXPECT_DOUBLE_EQ(Pattern(0).GetUpperEdge(), c.upper);
        EXPECT_DOUBLE_EQ(Pattern(0).GetRepeatDelta(), c.delta);
    }
    // Choosing a timed single-direction pulse ties the edges.
    Shape(1, 0, 0, 1.0, 1.2, 1.4);
    // The width alone does not tie the edges, because trigger 0 stands for both directions. Only
    // the trigger of a single direction does, and the upper edge then takes the lower edge's 1.0.
    ASSERT_TRUE(patterns[1]->SetEnum(PLSPatternEditor::kWidth, 1));
    EXPECT_EQ(Pattern(1).GetUpperEdge(), 1.2);
    ASSERT_TRUE(patterns[1]->SetEnum(PLSPatternEditor::kTrigger, 2));
    EXPECT_EQ(Pattern(1).GetUpperEdge(), 1.0);
}

TEST_F(LimitSwitchTest, RolloverModeBoundsTheEdgesAndDeltas)
{
    // Mode 0 is the rollover mode. With a distance of 10, both 0 and 10 themselves are still
    // allowed for edges and deltas.
    Settings().SetMode(0);
    Settings().SetRollover(10);
    struct Case {
        const char* name;
        double lower;
        double upper;
        double delta;
        bool valid;
    };
    const Case cases[] = {
        {"edges at both bounds", 0, 10, 10, true},
        {"negative edge", -0.5, 1, 1, false},
        {"upper edge beyond", 1, 10.5, 1, false},
        {"delta beyond", 1, 2, 10.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first switch keeps a valid layout, so each result depends on the second one. A
        // single bad pattern is enough to fail the whole validation.
        Shape(0, 0, 0, 1, 2, 1);
        Shape(1, 0, 0, c.lower, c.upper, c.delta);
        EXPECT_EQ(switches->Validate(), c.valid);
        std::string error;
        switches->TakeError(error);
        EXPECT_EQ(error, c.valid ? ""
                                 : "In rollover mode, the edges and repeat delta\nmust be between 0 and the rollover "
                                   "distance.");
    }
    // Without rollover the edges are free.
    Settings().SetMode(1);
    // The second switch still has the delta of 10.5 refused by the last case, so only the change
    // of mode can make it valid.
    EXPECT_TRUE(switches->Validate());
}

TEST_F(LimitSwitchTest, PatternFieldsFollowTheSwitchAndThePattern)
{
    struct Case {
        const char* name;
        int signal;
        bool enable;
        int width;
        int trigger;
        bool infinite;
        std::vector<int> enabled;
    };
    // Each condition takes single fields out of the full list 0 to 9. By position 6 is missing, a
    // timed forward pulse drops 5 and a reverse one 4, and infinite repeats drop 8. A pattern that
    // is off keeps only field 0, and a disabled signal leaves none.
    const Case cases[] = {
        {"signal disabled", 0, true, 0, 0, false, {}},
        {"pattern off", 1, false, 0, 0, false, {0}},
        {"by position", 1, true, 0, 0, false, {0, 1, 2, 3, 4, 5, 7, 8, 9}},
        {"by time, both directions", 2, true, 1, 0, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"by time, forward", 1, true, 1, 1, false, {0, 1, 2, 3, 4, 6, 7, 8, 9}},
        {"by time, reverse", 1, true, 1, 2, false, {0, 1, 2, 3, 5, 6, 7, 8, 9}},
        {"by position, reverse, infinite repeats", 1, true, 0, 2, true, {0, 1, 2, 3, 4, 5, 7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().SetSignal(c.signal);
        Pattern(0).SetEnable(c.enable);
        Pattern(0).SetWidth(c.width);
        Pattern(0).SetTrigger(c.trigger);
        Pattern(0).SetRepeatFlag(c.infinite);
        std::vector<int> enabled;
        // The loop starts one below the first field and ends one above the last, so numbers that
        // are no field have to read as disabled too.
        for (int field = -1; field <= 10; ++field)
            if (patterns[0]->IsFieldEnabled(field))
                enabled.push_back(field);
        EXPECT_EQ(enabled, c.enabled);
    }
    // A disabled field refuses its value.
    Settings().SetSignal(0);
    EXPECT_FALSE(patterns[0]->SetEnum(PLSPatternEditor::kEnable, 0));
    EXPECT_FALSE(patterns[0]->SetInt(PLSPatternEditor::kLevel, 3));
    EXPECT_FALSE(patterns[0]->SetDouble(PLSPatternEditor::kLowerEdge, 3));
    // The last case left the pattern on, and the refused value must not have switched it off.
    EXPECT_TRUE(Pattern(0).GetEnable());
}

TEST_F(LimitSwitchTest, SecondSwitchUsesItsOwnCodesAndApplyWritesTheClass)
{
    // The codes of the second switch lie 12 above those of the first, as 0x7A000D and 0x7A0019
    // show. The level has no code of its own and maps to 0.
    EXPECT_EQ(patterns[0]->MapFieldToCode(PLSPatternEditor::kLowerEdge), 0x7A000D);
    EXPECT_EQ(patterns[1]->MapFieldToCode(PLSPatternEditor::kLowerEdge), 0x7A0019);
    EXPECT_EQ(patterns[1]->MapFieldToCode(PLSPatternEditor::kRepeats), 0x7A0018);
    EXPECT_EQ(patterns[1]->MapFieldToCode(PLSPatternEditor::kLevel), 0);
    Shape(1, 0, 0, 1.0, 1.2, 1.4);
    EXPECT_FALSE(patterns[1]->SetDouble(PLSPatternEditor::kPulseWidth, 0.0));  // disabled by position
    fake->ClearCalls();
    // A pattern editor writes nothing by itself, even though the new layout is still waiting. Both
    // switches belong to one class, and it goes out through the Apply of the limit switch editor.
    EXPECT_TRUE(patterns[1]->Apply());
    EXPECT_TRUE(WrittenCodes().empty());
    ASSERT_TRUE(patterns[1]->SetDouble(PLSPatternEditor::kUpperEdge, 3));
    EXPECT_TRUE(switches->Apply());
    // The block is taken from bits 16 to 23 of a written code, so 0x7A000D and 0x7A0019 both count
    // as block 0x7A.
    EXPECT_TRUE(WroteBlock(0x7A));
    EXPECT_DOUBLE_EQ(Model(0).GetControlBoard().GetLimitSwitches().GetSwitch(1)->GetUpperEdge(), 3);
}

}  // namespace
}  // namespace editors_test
