// The current-loop gain editors on the real drive models and transfer
// manager over the fake server: the two forms of the gains, their ranges,
// the field-weakening speed in the drive's velocity unit, the gain
// calculation and the restore of saved settings, with the writes the fake
// recorded.

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>

#include "MotionEditorsFixture.h"
#include "app/editors/LogScaleTable.h"
#include "app/loops/CurrentLoopEditor.h"
#include "app/loops/CurrentLoopEditorFactory.h"
#include "app/loops/MPFluxLoopEditor.h"
#include "app/loops/MPTorqueLoopEditor.h"
#include "app/loops/MotorPoleLoopEditor.h"
#include "app/loops/PIFluxLoopEditor.h"
#include "app/loops/PITorqueLoopEditor.h"
#include "app/model/CurrentLoopSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/MotorInductionDynamics.h"
#include "app/model/MotorMagnetDynamics.h"
#include "platform/com/ComError.h"

namespace loops_test {
namespace {

using editors_test::MotionEditorsTest;
using qvx_drive::CurrentLoopSettings;

// The fixture puts this frequency on both models. The expected poles and calculated gains are
// worked out from it, so changing it moves their numbers too.
constexpr double kSwitching = 16000.0;
// One fixed-point step of a torque gain, about 0.00195. A gain rounded to its nearest step is off
// by at most half of this, hence the tolerance of kTorqueStep / 2 wherever a computed gain is
// compared.
constexpr double kTorqueStep = 1.0 / 512;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Runs each test with the fixture's own editing services installed globally. Model 0 supplies the
// motor, the power board and the values read from the drive, while edits are checked on model 1. A
// test that changes the switching frequency therefore does so on model 0.
class CurrentLoopEditorTest : public MotionEditorsTest {
protected:
    void SetUp() override
    {
        // The base goes first because the services, the fake server and the models used below are
        // its members.
        MotionEditorsTest::SetUp();
        m_previous = SetEditingServices(&services);
        Ensure({11, 26, 33});
        for (int index : {0, 1})
            Model(index).GetPowerStage().GetPowerBoard().SetSwitchingFrequency(kSwitching);
        // Drops the calls made during setup, so that a later WrittenCodes() holds the test's own
        // writes.
        fake->ClearCalls();
    }
    void TearDown() override
    {
        // The previous services go back before the base is torn down, so the global pointer does
        // not outlive the object it points to.
        SetEditingServices(m_previous);
        MotionEditorsTest::TearDown();
    }

    // Builds an editor through the factory and lends it the fixture's translation. A loop or
    // method the factory does not know yields null, which is passed on for the caller to check.
    std::unique_ptr<CurrentLoopEditor> Create(int loop, int method)
    {
        std::unique_ptr<CurrentLoopEditor> editor = CreateCurrentLoopEditor(loop, method);
        if (editor != nullptr)
            editor->SetUserUnitsTranslation(&translation);
        return editor;
    }
    CurrentLoopSettings& Loop(int model) { return Model(model).GetControl().GetCurrentLoop(); }
    // Both models hold these torque gains, as after a read.
    void TorqueGains(double kp, double ki)
    {
        for (int index : {0, 1}) {
            Loop(index).SetTorqueProportionalGain(kp);
            Loop(index).SetTorqueIntegralGain(ki);
        }
    }
    // The drive-values model's motor: a permanent-magnet one.
    void MagnetMotor(double ohm, double henry)
    {
        // The cast is to a reference, so a motor with another kind of dynamics throws
        // std::bad_cast here rather than leaving the resistance and inductance unset.
        auto& dynamics =
            dynamic_cast<qvx_drive::Motor::MotorMagnetDynamics&>(Model(0).GetPowerStage().GetMotor().GetDynamics());
        dynamics.SetResistance(ohm);
        dynamics.SetInductance(henry);
    }
    // Scripts the server's answer for the nominal bus voltage, which the gain calculation reads
    // from the server and not from a model.
    void BusVoltage(double volt)
    {
        FakePellix::Answer answer;
        answer.real = volt;
        fake->SetAnswer("GetParameterValueFloat", CurrentLoopEditor::kNominalBusVoltageCode, answer);
    }

    IEditingServices* m_previous = nullptr;
};

TEST_F(CurrentLoopEditorTest, TheFactoryTheMethodsAndTheFieldCodes)
{
    // The stale entry 7 shows that the map is replaced, not added to.
    std::map<int, std::string> methods{{7, "old"}};
    FillTuningMethods(methods);
    EXPECT_EQ(methods, (std::map<int, std::string>{{0, "Kp and Ki"}, {1, "Kp & Mtr Pole"}}));

    EXPECT_NE(dynamic_cast<PITorqueLoopEditor*>(Create(0, 0).get()), nullptr);
    EXPECT_NE(dynamic_cast<MPTorqueLoopEditor*>(Create(0, 1).get()), nullptr);
    EXPECT_NE(dynamic_cast<PIFluxLoopEditor*>(Create(1, 0).get()), nullptr);
    EXPECT_NE(dynamic_cast<MPFluxLoopEditor*>(Create(1, 1).get()), nullptr);
    for (auto [loop, method] : {std::pair{2, 0}, {0, 2}, {-1, 1}, {1, -1}})
        EXPECT_EQ(Create(loop, method), nullptr) << loop << "/" << method;
    // Loop 2 has no calculation and is reported as false, without an exception.
    EXPECT_FALSE(RunGainCalculation(2));

    // The codes stand in field order, with 0 for a field the loop lacks. The torque loop has two
    // fields and the flux loop adds the field-weakening speed as a third. The method changes the
    // label of field 1 but not the codes, since both forms end up as the same Kp and Ki in the
    // drive.
    struct Row {
        int loop;
        int method;
        int codes[3];
        const char* label;
    };
    for (const Row& row :
         {Row{0, 0, {0x30000, 0x30001, 0}, "Ki:"}, Row{0, 1, {0x30000, 0x30001, 0}, "Hz:"},
          Row{1, 0, {0x30027, 0x30028, 0x3000F}, "Ki:"}, Row{1, 1, {0x30027, 0x30028, 0x3000F}, "Hz:"}}) {
        auto editor = Create(row.loop, row.method);
        for (int field = 0; field < 3; ++field)
            EXPECT_EQ(editor->MapFieldToCode(field), row.codes[field]) << row.loop << "/" << row.method << " " << field;
        EXPECT_EQ(editor->MapFieldToCode(3), 0);
        EXPECT_EQ(editor->GetFieldLabel(1), row.label);
        EXPECT_EQ(editor->GetFieldLabel(0), "");
        EXPECT_EQ(editor->GetTransferId(0), 11);
    }
}

TEST_F(CurrentLoopEditorTest, TheMotorPoleFormOfTheGains)
{
    auto mp = Create(0, 1);
    auto pi = Create(0, 0);
    struct Case {
        const char* name;
        double kp;
        double ki;
        double total;
        double pole;
        double shownPole;
    };
    // The share of the total that is Kp for a pole of 12.9 Hz: exp(-0.005066) = 0.99495. A total
    // of 10 then splits into Kp 9.9495 and Ki 0.0505, and the editor has to get back from these to
    // 10 and 12.9.
    const double c = std::exp(-2 * std::numbers::pi * 12.9 / kSwitching);
    // The first two rows have no usable logarithm of Kp / total: 0 / 0 without gains, and log(0)
    // without Kp. Both must read as a pole of 0.
    const Case cases[] = {
        {"no gains", 0, 0, 0, 0, 0},
        {"no Kp", 0, 3, 3, 0, 0},
        {"a pole of 12.9 Hz", 10 * c, 10 * (1 - c), 10, 12.9, 12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TorqueGains(k.kp, k.ki);
        EXPECT_NEAR(mp->GetValue(0), k.total, 1e-9);
        EXPECT_NEAR(mp->GetValue(1), k.pole, 1e-9);
        EXPECT_NEAR(mp->GetDisplayValue(0), k.total, 1e-9);
        // The displayed pole is cut to whole hertz, not rounded: 12.9 shows as 12.
        EXPECT_EQ(mp->GetDisplayValue(1), k.shownPole);
    }

    // The total is shown as it is; the Kp and Ki form shows the drive's
    // fixed-point steps, to the decimals one step makes visible.
    TorqueGains(0.30001, 0.1);
    EXPECT_DOUBLE_EQ(mp->GetDisplayValue(0), 0.40001);
    // 0.30001 is 153.6 steps. The nearest step, 154 / 512 = 0.30078, reads 0.3 to two decimals,
    // while GetValue below still returns the unrounded gain.
    EXPECT_DOUBLE_EQ(pi->GetDisplayValue(0), 0.3);
    EXPECT_DOUBLE_EQ(pi->GetValue(0), 0.30001);

    // A pole of 0: all of the total is Kp; the drive gets the changed gains
    // (and the model the drive's step of them).
    EXPECT_TRUE(mp->SetValue(1, 0));
    // With the pole at 0, Kp becomes 0.40001, or 204.8 steps, and the model holds step 205, about
    // 0.40039. The held value is kept to prove later that refused edits leave it alone.
    const double kp = Loop(1).GetTorqueProportionalGain();
    EXPECT_NEAR(kp, 0.40001, kTorqueStep / 2);
    EXPECT_DOUBLE_EQ(Loop(1).GetTorqueIntegralGain(), 0.0);
    // One edit in this form changes both gains, so both codes are written, Kp before Ki.
    EXPECT_EQ(WrittenCodes(), (std::vector<int>{0x30000, 0x30001}));

    // A total whose Kp leaves the transfer's range is refused whole.
    fake->ClearCalls();
    // The pole is still 0, so a total of 100 would all go to Kp, beyond the largest gain of 32767
    // / 512, about 63.998.
    EXPECT_FALSE(mp->SetValue(0, 100));
    EXPECT_FALSE(mp->SetValue(0, kNaN));
    EXPECT_FALSE(mp->SetValue(1, std::numeric_limits<double>::infinity()));
    EXPECT_DOUBLE_EQ(Loop(1).GetTorqueProportionalGain(), kp);
    EXPECT_DOUBLE_EQ(Loop(1).GetTorqueIntegralGain(), 0.0);
    EXPECT_TRUE(WrittenCodes().empty());

    // Without a switching frequency no pole has gains (a pole above 0
    // would be all Ki, a pure integrator), no total is taken, and the
    // pole's range is empty.
    EXPECT_FALSE(mp->LacksSwitchingFrequency());
    EXPECT_FALSE(pi->LacksSwitchingFrequency());
    // A negative frequency must be refused like 0. At -16000 a pole of 500 would give a Kp share
    // of exp(0.196) = 1.22, which makes Kp larger than the total and Ki negative.
    for (const double fsw : {0.0, -16000.0}) {
        SCOPED_TRACE(fsw);
        Model(0).GetPowerStage().GetPowerBoard().SetSwitchingFrequency(fsw);
        EXPECT_TRUE(mp->LacksSwitchingFrequency());
        for (const double pole : {0.0, 500.0, 12.9})
            EXPECT_FALSE(mp->SetValue(1, pole)) << pole;
        EXPECT_FALSE(mp->SetValue(0, 0.2));
        EXPECT_DOUBLE_EQ(Loop(1).GetTorqueProportionalGain(), kp);
        EXPECT_DOUBLE_EQ(Loop(1).GetTorqueIntegralGain(), 0.0);
        EXPECT_TRUE(WrittenCodes().empty());
        // Starting at -1 makes a range that was never filled in fail the checks for 0.
        double r = -1;
        double lo = -1;
        double hi = -1;
        mp->GetRange(1, r, lo, hi);
        EXPECT_EQ(lo, 0.0);
        EXPECT_EQ(hi, 0.0);
    }
}

TEST_F(CurrentLoopEditorTest, RangesAndSliderTables)
{
    auto pi = Create(0, 0);
    double r = -1;
    double lo = -1;
    double hi = -1;
    pi->GetRange(0, r, lo, hi);
    EXPECT_DOUBLE_EQ(r, kTorqueStep);
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_DOUBLE_EQ(hi, 32767 * kTorqueStep);

    auto mp = Create(0, 1);
    mp->GetRange(0, r, lo, hi);
    // The total is the sum of two gains, so its step and its maximum are both twice those of a
    // single gain: about 0.0039 and 127.996.
    EXPECT_DOUBLE_EQ(r, 2 * kTorqueStep);
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_DOUBLE_EQ(hi, 2 * 32767 * kTorqueStep);
    mp->GetRange(1, r, lo, hi);
    EXPECT_DOUBLE_EQ(r, 1.0);
    EXPECT_DOUBLE_EQ(lo, 0);
    // The highest pole is the one where Kp's share of the total falls to 1/32768. At 16 kHz that
    // is about 26476 Hz.
    EXPECT_DOUBLE_EQ(hi, kSwitching * std::log(1.0 / 32768) / (-2 * std::numbers::pi));

    LogScaleTable table;
    mp->BuildSliderTable(1, table, 500);
    // The count is the number of intervals: positions run from 0 to 500, and the last one holds
    // the maximum to within one step of the field.
    EXPECT_EQ(table.GetCount(), 500);
    EXPECT_DOUBLE_EQ(table.ValueAt(0), 0);
    EXPECT_NEAR(table.ValueAt(500), hi, 1.0);
    pi->BuildSliderTable(0, table, 500);
    EXPECT_NEAR(table.ValueAt(500), 32767 * kTorqueStep, kTorqueStep);

    // Refused: outside the range or not a number; the model keeps its gain
    // and nothing is written.
    TorqueGains(0.5, 0.25);
    // The first two values lie just outside the range: one step below 0, and 64.0, which is step
    // 32768 where 32767 is the last.
    for (double bad : {-kTorqueStep, 64.0, kNaN, std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(pi->SetValue(0, bad)) << bad;
        EXPECT_FALSE(pi->SetValue(1, bad)) << bad;
    }
    EXPECT_FALSE(pi->SetValue(2, 1.0)) << "the torque editor has no field 2";
    EXPECT_DOUBLE_EQ(Loop(1).GetTorqueProportionalGain(), 0.5);
    EXPECT_DOUBLE_EQ(Loop(1).GetTorqueIntegralGain(), 0.25);
    EXPECT_TRUE(WrittenCodes().empty());
    EXPECT_TRUE(pi->SetValue(1, 0.75));
    // In this form the gains are independent, so an edit of Ki writes its own code and leaves Kp
    // unsent, unlike the motor pole form.
    EXPECT_EQ(WrittenCodes(), (std::vector<int>{0x30001}));
}

TEST_F(CurrentLoopEditorTest, TheFieldWeakeningSpeedInTheDrivesVelocityUnit)
{
    // A drive that counts speed in rpm, a motor of two pole pairs: one
    // electrical cycle per second is 30 rpm.
    AnswerScaling(1.0, 0x0201);
    // The translation works from the scaling it last read, so the scripted answer has to be in
    // place before this call.
    translation.ReadDriveScaling();
    for (int index : {0, 1}) {
        auto& motor = Model(index).GetPowerStage().GetMotor();
        // The kind is set before GetDynamics() is asked for the induction data; the cast below
        // would throw on the magnet motor that the fixture starts with.
        motor.SetDynamicsKind(qvx_drive::Motor::kDynamicsInductionCircuit);
        motor.SetPoleQuantity(2);
        dynamic_cast<qvx_drive::Motor::MotorInductionDynamics&>(motor.GetDynamics()).SetRatedBaseSpeed(100);
    }
    for (int method : {0, 1}) {
        SCOPED_TRACE(method);
        auto flux = Create(1, method);
        EXPECT_DOUBLE_EQ(flux->GetSpeedFactor(), 30.0);
        double r = -1;
        double lo = -1;
        double hi = -1;
        flux->GetRange(2, r, lo, hi);
        // The range is in rpm. The step is 1/60 of an electrical cycle per second times the factor
        // 30, and the maximum is the rated base speed of 100 times 30.
        EXPECT_DOUBLE_EQ(r, 30.0 / 60);
        EXPECT_DOUBLE_EQ(lo, 1.0) << "the minimum shown is always 1";
        EXPECT_DOUBLE_EQ(hi, 3000.0);

        fake->ClearCalls();
        // The speed differs in each round, 1500 and then 1501, so the second editor cannot pass on
        // the value the first one left behind. The model holds cycles per second: 1500 / 30 = 50.
        // GetValue returns that, while GetDisplayValue converts back to rpm.
        EXPECT_TRUE(flux->SetValue(2, 1500 + method));
        EXPECT_DOUBLE_EQ(Loop(1).GetFieldWeakeningSpeed(), (1500 + method) / 30.0);
        EXPECT_DOUBLE_EQ(flux->GetValue(2), (1500 + method) / 30.0);
        EXPECT_NEAR(flux->GetDisplayValue(2), 1500 + method, 0.5);
        EXPECT_EQ(WrittenCodes(), (std::vector<int>{0x3000F}));
        for (double bad : {0.5, 3001.0, kNaN})
            EXPECT_FALSE(flux->SetValue(2, bad)) << bad;
    }

    // Without the drive's unit there is no factor, and nothing is accepted.
    AnswerScaling(1.0, 0);
    translation.ReadDriveScaling();
    auto flux = Create(1, 0);
    // A factor of 0 marks the unit as unknown. Taking the edit anyway would mean dividing 1500 by
    // it.
    EXPECT_EQ(flux->GetSpeedFactor(), 0.0);
    EXPECT_FALSE(flux->SetValue(2, 1500));
}

TEST_F(CurrentLoopEditorTest, TheGainCalculation)
{
    Model(0).GetPowerStage().GetPowerBoard().SetRatedPeakCurrent(10);
    const double m = std::exp(-1.0 / 3.0);
    struct Case {
        const char* name;
        double ohm;
        double henry;
        double volt;
        bool result;
        double kp;
        double ki;
    };
    // For the motor of 2 ohm and 0.004 H, q = exp(-2 / 64) = 0.9692 and f = 0.4607, so Kp is about
    // 0.4465 and Ki about 0.0142. Kp and Ki add up to f.
    const double q = std::exp(-2.0 / (0.004 * kSwitching));
    const double f = 5 * 1.6 * 2 * (1 - m) / (320 * (1 - q));
    // Ki is the same in the first two rows because 1 - q cancels out, so the inductance affects Kp
    // alone. Without resistance q is 1, and the formula becomes 0 / 0. That row expects the gains
    // set before the run, 0.5 and 0.25. A bus voltage of 0 is no failure: both gains are set to 0
    // and written.
    const Case cases[] = {
        {"a motor", 2, 0.004, 320, true, q * f, (1 - q) * f},
        {"no inductance: all integral", 2, 0, 320, true, 0, 5 * 1.6 * 2 * (1 - m) / 320},
        {"no bus voltage: both 0", 2, 0.004, 0, true, 0, 0},
        {"no resistance: not a number, refused", 0, 0.004, 320, false, 0.5, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from gains that differ from its calculated ones, so an accepted result
        // has something to write and a refused one has something to preserve.
        TorqueGains(0.5, 0.25);
        MagnetMotor(c.ohm, c.henry);
        BusVoltage(c.volt);
        fake->ClearCalls();
        EXPECT_EQ(RunGainCalculation(0), c.result);
        // The model holds the drive's fixed-point step of each gain.
        EXPECT_NEAR(Loop(1).GetTorqueProportionalGain(), c.kp, kTorqueStep / 2);
        EXPECT_NEAR(Loop(1).GetTorqueIntegralGain(), c.ki, kTorqueStep / 2);
        EXPECT_EQ(WrittenCodes().empty(), !c.result);
        // The voltage is read once even in the refused case, which fails on its result and not
        // before the read.
        EXPECT_EQ(fake->CountCalls("GetParameterValueFloat"), 1u);
    }

    // Without a switching frequency the calculation is refused before it
    // sets anything: its exponentials would make Kp 0 and Ki all the gain.
    for (const double fsw : {0.0, -16000.0}) {
        SCOPED_TRACE(fsw);
        Model(0).GetPowerStage().GetPowerBoard().SetSwitchingFrequency(fsw);
        TorqueGains(0.5, 0.25);
        MagnetMotor(2, 0.004);
        BusVoltage(320);
        fake->ClearCalls();
        EXPECT_FALSE(RunGainCalculation(0));
        EXPECT_DOUBLE_EQ(Loop(1).GetTorqueProportionalGain(), 0.5);
        EXPECT_DOUBLE_EQ(Loop(1).GetTorqueIntegralGain(), 0.25);
        EXPECT_TRUE(WrittenCodes().empty());
    }
    // The frequency is put back so that the refusal below comes from the motor type, and so that
    // the last call gets as far as reading the voltage.
    Model(0).GetPowerStage().GetPowerBoard().SetSwitchingFrequency(kSwitching);

    // The flux loop of a permanent-magnet motor has nothing to calculate
    // from: refused, nothing written.
    fake->ClearCalls();
    EXPECT_FALSE(RunGainCalculation(1));
    EXPECT_TRUE(WrittenCodes().empty());

    // Without a server the calculation cannot read the bus voltage.
    services.pellix.Release();
    // A lost server is raised as an exception and not returned as false, so callers can tell it
    // from a refused calculation.
    EXPECT_THROW(RunGainCalculation(0), _com_error);
}

TEST_F(CurrentLoopEditorTest, RestoreWritesTheFiveSavedSettingsButNotTheMotorType)
{
    auto editor = Create(0, 0);
    // Both models hold type 3 and the saved settings 9, so a restored motor type would show up in
    // the model as well as in the writes.
    Loop(0).SetMotorType(3);
    Loop(1).SetMotorType(3);
    CurrentLoopSettings saved;
    saved.SetMotorType(9);
    saved.SetTorqueProportionalGain(0.5);
    saved.SetTorqueIntegralGain(0.25);
    saved.SetFluxProportionalGain(2.0);
    saved.SetFluxIntegralGain(0.125);
    saved.SetFieldWeakeningSpeed(20);
    // With no saved settings the restore does nothing.
    editor->RestoreSettings(nullptr);
    EXPECT_TRUE(WrittenCodes().empty());
    // A torque editor is used, yet the flux gains and the field-weakening speed are restored as
    // well: the restore covers the whole current loop, not just the editor's own fields.
    editor->RestoreSettings(&saved);
    EXPECT_EQ(Loop(1).GetMotorType(), 3);
    EXPECT_DOUBLE_EQ(Loop(1).GetTorqueProportionalGain(), 0.5);
    EXPECT_DOUBLE_EQ(Loop(1).GetTorqueIntegralGain(), 0.25);
    EXPECT_DOUBLE_EQ(Loop(1).GetFluxProportionalGain(), 2.0);
    EXPECT_DOUBLE_EQ(Loop(1).GetFluxIntegralGain(), 0.125);
    EXPECT_DOUBLE_EQ(Loop(1).GetFieldWeakeningSpeed(), 20);
    // Each code is looked up separately, so the order of the writes is left open.
    const std::vector<int> written = WrittenCodes();
    for (int code : {0x30000, 0x30001, 0x30027, 0x30028, 0x3000F})
        EXPECT_NE(std::find(written.begin(), written.end(), code), written.end()) << code;
    EXPECT_EQ(std::find(written.begin(), written.end(), 0x30010), written.end()) << "the motor type is not restored";
}

TEST_F(CurrentLoopEditorTest, ReloadTakesTheServersValuesOnlyWhenTheyDiffer)
{
    auto editor = Create(0, 0);
    FakePellix::Answer answer;
    answer.real = 0.5;
    // Only Kp gets a scripted answer. The Ki edit made below must be overwritten by the 0 the fake
    // gives for its code.
    fake->SetAnswer("GetParameterValueDouble", 0x30000, answer);
    Loop(1).SetTorqueIntegralGain(0.125);
    EXPECT_TRUE(editor->ReloadFromDrive());
    EXPECT_DOUBLE_EQ(Loop(0).GetTorqueProportionalGain(), 0.5);
    EXPECT_DOUBLE_EQ(Loop(1).GetTorqueProportionalGain(), 0.5);
    EXPECT_DOUBLE_EQ(Loop(1).GetTorqueIntegralGain(), 0.0) << "the edits go";
    // Both models now match the server, so a second reload reports no change.
    EXPECT_FALSE(editor->ReloadFromDrive()) << "nothing new";
    // The reloads' calls are cleared so that the count below covers the read request alone.
    fake->ClearCalls();
    EXPECT_TRUE(editor->RequestDriveRead());
    EXPECT_EQ(fake->CountCalls("ReadParameterFromDrive"), 1u);
}

}  // namespace
}  // namespace loops_test
