// The current loop view and the flux current loop view offscreen in a main
// frame, on the real drive models and transfer manager over the fake server
// (which holds every value set, as the drive would), with the poll timer on
// a manual clock and the message boxes scripted.

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "LoopViewFixture.h"
#include "app/loops/CurrentLoopEditor.h"
#include "app/loops/CurrentLoopFluxView.h"
#include "app/loops/CurrentLoopView.h"
#include "app/model/CurrentLoopSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/MotorIndECircDynamics.h"
#include "app/model/MotorInductionDynamics.h"
#include "app/model/MotorMagnetDynamics.h"
#include "app/resources/LoopResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ManualTimerService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/SliderCtrl.h"

namespace loops_test {
namespace {

using namespace kv_resources;

constexpr UINT kPlainViewId = 152;
constexpr UINT kFluxViewId = 628;

// What the drive holds when a view opens: torque Kp 0.5, Ki 0.25, flux Kp 2,
// Ki 0.125 and field weakening from 1200 electrical cycles per minute (600
// rpm on a motor of two pole pairs).
struct DriveGains {
    double torqueKp = 0.5;
    double torqueKi = 0.25;
    double fluxKp = 2.0;
    double fluxKi = 0.125;
    int fieldWeakening = 1200;
};

class LoopViewTest : public LoopViewRig {
protected:
    void SetUp() override
    {
        LoopViewRig::SetUp();
        SetDrive(DriveGains{});
        for (int cls : {11, 26, 33})
            loops.GetTransferManager()->EnsureTransfer(cls);
        for (int index : {0, 1}) {
            Model(index).GetPowerStage().GetPowerBoard().SetSwitchingFrequency(16000);
            auto& motor = Model(index).GetPowerStage().GetMotor();
            motor.SetDynamicsKind(qvx_drive::Motor::kDynamicsInductionCircuit);
            motor.SetPoleQuantity(2);
            dynamic_cast<qvx_drive::Motor::MotorInductionDynamics&>(motor.GetDynamics()).SetRatedBaseSpeed(100);
        }
        AddView(kPlainViewId, "Current Loop", RUNTIME_CLASS(CCurrentLoopView));
        AddView(kFluxViewId, "Current Loop AC Induction", RUNTIME_CLASS(CCurrentLoopFluxView));
        fake->ClearCalls();
    }
    void SetDrive(const DriveGains& gains)
    {
        SetDouble(0x30000, gains.torqueKp);
        SetDouble(0x30001, gains.torqueKi);
        SetDouble(0x30027, gains.fluxKp);
        SetDouble(0x30028, gains.fluxKi);
        SetInt(0x3000F, gains.fieldWeakening);
    }
};

TEST_F(LoopViewTest, ThePlainViewShowsTheDrivesGainsAndRemembersTheLastMethod)
{
    auto* view = OpenView<CCurrentLoopView>(kPlainViewId);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Current Loop Gains");
    EXPECT_EQ(view->GetArticleId(), 770u);
    EXPECT_EQ(view->GetGroupId(), 780u);
    EXPECT_FALSE(view->IsTimerRunning()) << "editable: no poll";
    EXPECT_FALSE(timers->IsRunning(view->GetSafeHwnd(), CCurrentLoopView::kTimerId));
    auto* combo = view->GetDlgItemAs<CComboBox>(IDC_CL_TORQUE_METHOD);
    ASSERT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(combo->GetLBText(0), "Kp and Ki");
    EXPECT_EQ(combo->GetLBText(1), "Kp & Mtr Pole");

    // Whatever an earlier view chose, the Kp and Ki form once chosen here.
    SelectMethod(view, IDC_CL_TORQUE_METHOD, 0);
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_TORQUE_GAIN), "0.5");
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_TORQUE_LAG), "0.25");
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_LAG_LABEL), "Ki:");
    auto* slider = view->GetDlgItemAs<CSliderCtrl>(IDC_CL_TORQUE_GAIN_SLIDER);
    EXPECT_EQ(slider->GetRangeMax(), 500);
    EXPECT_GT(slider->GetPos(), 0);

    // The motor-pole form: total 0.75 and the pole that Kp / total = 2/3
    // stands for at 16 kHz, shown truncated.
    SelectMethod(view, IDC_CL_TORQUE_METHOD, 1);
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_TORQUE_GAIN), "0.75");
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_TORQUE_LAG), "1032");
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_LAG_LABEL), "Hz:");
    EXPECT_TRUE(Written().empty()) << "showing writes nothing";
    Close(view);

    view = OpenView<CCurrentLoopView>(kPlainViewId);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(SelectedMethod(view, IDC_CL_TORQUE_METHOD), 1) << "the method chosen last";
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_TORQUE_LAG), "1032");
    SelectMethod(view, IDC_CL_TORQUE_METHOD, 0);
    Close(view);
    view = OpenView<CCurrentLoopView>(kPlainViewId);
    EXPECT_EQ(SelectedMethod(view, IDC_CL_TORQUE_METHOD), 0);
    EXPECT_TRUE(boxes->ShownBoxes().empty());
}

TEST_F(LoopViewTest, TypedGainsSlidersAndTheEndKey)
{
    auto* view = OpenView<CCurrentLoopView>(kPlainViewId);
    ASSERT_NE(view, nullptr);
    SelectMethod(view, IDC_CL_TORQUE_METHOD, 0);

    // Text that is not a finite number, or has junk after it, is ignored.
    for (const char* typed : {"nan", "1e400", "12abc", "inf", ""}) {
        SCOPED_TRACE(typed);
        Type(view, IDC_CL_TORQUE_GAIN, typed, IDC_CL_TORQUE_LAG);
        EXPECT_EQ(view->GetDlgItemText(IDC_CL_TORQUE_GAIN), "0.5");
        EXPECT_FALSE(view->GetDlgItem(IDC_CL_TORQUE_GAIN)->GetBalloonTip().visible);
    }
    EXPECT_TRUE(Written().empty());
    EXPECT_FALSE(view->IsDriveChanged());
    EXPECT_FALSE(view->IsModified());

    // Out of range: the balloon, the held value shown again.
    Type(view, IDC_CL_TORQUE_GAIN, "64", IDC_CL_TORQUE_LAG);
    ASSERT_TRUE(Until([&] { return view->GetDlgItem(IDC_CL_TORQUE_GAIN)->GetBalloonTip().visible; }));
    EXPECT_EQ(view->GetDlgItem(IDC_CL_TORQUE_GAIN)->GetBalloonTip().title, "Input Error");
    EXPECT_EQ(view->GetDlgItem(IDC_CL_TORQUE_GAIN)->GetBalloonTip().text, "Gain parameter is out of range");
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_TORQUE_GAIN), "0.5");
    Type(view, IDC_CL_TORQUE_LAG, "-1", IDC_CL_TORQUE_GAIN);
    ASSERT_TRUE(Until([&] { return view->GetDlgItem(IDC_CL_TORQUE_LAG)->GetBalloonTip().visible; }));
    EXPECT_EQ(view->GetDlgItem(IDC_CL_TORQUE_LAG)->GetBalloonTip().text, "Lag parameter is out of range");
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_TORQUE_LAG), "0.25");
    EXPECT_TRUE(Written().empty());
    EXPECT_DOUBLE_EQ(Drive(0x30000), 0.5);

    // An accepted value goes to the drive at once.
    Type(view, IDC_CL_TORQUE_GAIN, " 1.5 ", IDC_CL_TORQUE_LAG);
    EXPECT_EQ(Written(), (std::vector<int>{0x30000}));
    EXPECT_DOUBLE_EQ(Drive(0x30000), 1.5);
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_TORQUE_GAIN), "1.5");
    EXPECT_TRUE(view->IsDriveChanged());
    EXPECT_TRUE(view->IsModified());

    // The End key on a slider changes nothing and leaves the slider where
    // the value puts it.
    fake->ClearCalls();
    auto* slider = view->GetDlgItemAs<CSliderCtrl>(IDC_CL_TORQUE_LAG_SLIDER);
    const int position = slider->GetPos();
    Key(view, IDC_CL_TORQUE_LAG_SLIDER, Qt::Key_End);
    Pump();
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(slider->GetPos(), position);
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_TORQUE_LAG), "0.25");

    // A step of the slider writes the value of its new position.
    Key(view, IDC_CL_TORQUE_LAG_SLIDER, Qt::Key_Right);
    Pump();
    EXPECT_EQ(Written(), (std::vector<int>{0x30001}));
    EXPECT_NE(Drive(0x30001), 0.25);
    EXPECT_NE(slider->GetPos(), position);
    EXPECT_TRUE(boxes->ShownBoxes().empty());
}

TEST_F(LoopViewTest, SwitchingTheMethodKeepsTheFirstLoadWhichCloseWritesBack)
{
    auto* view = OpenView<CCurrentLoopView>(kPlainViewId);
    ASSERT_NE(view, nullptr);
    SelectMethod(view, IDC_CL_TORQUE_METHOD, 0);
    Type(view, IDC_CL_TORQUE_GAIN, "1", IDC_CL_TORQUE_LAG);
    EXPECT_DOUBLE_EQ(Drive(0x30000), 1.0);
    // The other form; its editor does not take a new copy.
    SelectMethod(view, IDC_CL_TORQUE_METHOD, 1);
    ASSERT_NE(view->GetSavedSettings(), nullptr);
    EXPECT_DOUBLE_EQ(view->GetSavedSettings()->GetTorqueProportionalGain(), 0.5);
    Type(view, IDC_CL_TORQUE_LAG, "0", IDC_CL_TORQUE_GAIN);
    EXPECT_DOUBLE_EQ(Drive(0x30000), 1.25) << "a pole of 0: all of the total is Kp";
    EXPECT_DOUBLE_EQ(Drive(0x30001), 0.0);

    // Closed without Apply: the first load's gains go back to the drive.
    fake->ClearCalls();
    Close(view);
    EXPECT_DOUBLE_EQ(Drive(0x30000), 0.5);
    EXPECT_DOUBLE_EQ(Drive(0x30001), 0.25);
    EXPECT_EQ(Written(), (std::vector<int>{0x30000, 0x30001}));
    EXPECT_EQ(loops.projectMarks, 0);
    EXPECT_EQ(loops.updates.size(), 1u) << "access level 0: the other views are updated";
}

TEST_F(LoopViewTest, ApplyKeepsTheValuesAndClosesTheView)
{
    auto* view = OpenView<CCurrentLoopView>(kPlainViewId);
    ASSERT_NE(view, nullptr);
    // Nothing changed: Apply does nothing.
    view->ValidateAndApply();
    Pump();
    ASSERT_NE(app->FindDocTemplate(kPlainViewId)->GetFirstDocument(), nullptr);
    EXPECT_EQ(loops.projectMarks, 0);

    SelectMethod(view, IDC_CL_TORQUE_METHOD, 0);
    Type(view, IDC_CL_TORQUE_LAG, "0.5", IDC_CL_TORQUE_GAIN);
    view->ValidateAndApply();
    Pump();
    EXPECT_EQ(app->FindDocTemplate(kPlainViewId)->GetFirstDocument(), nullptr) << "Apply closes the view";
    EXPECT_EQ(loops.projectMarks, 1);
    EXPECT_DOUBLE_EQ(Drive(0x30001), 0.5) << "kept";
}

TEST_F(LoopViewTest, ACalculationThatFailsIsReportedAndCounts)
{
    // No motor data and a bus voltage of 0: gains of 0, accepted.
    auto* view = OpenView<CCurrentLoopView>(kPlainViewId);
    ASSERT_NE(view, nullptr);
    SelectMethod(view, IDC_CL_TORQUE_METHOD, 0);
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CL_TORQUE_CALCULATE, BN_CLICKED), 0);
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_TORQUE_GAIN), "0");
    EXPECT_TRUE(view->IsDriveChanged());

    // A bus voltage with a motor of no resistance: refused, reported.
    auto& circuit =
        dynamic_cast<qvx_drive::Motor::MotorIndECircDynamics&>(Model(0).GetPowerStage().GetMotor().GetDynamics());
    circuit.SetXm(10);
    circuit.SetX1(5);
    circuit.SetRatedLineFrequency(60);
    FakePellix::Answer volt;
    volt.real = 320;
    fake->SetAnswer("GetParameterValueFloat", 0x240000, volt);
    fake->ClearCalls();
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CL_TORQUE_CALCULATE, BN_CLICKED), 0);
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "The gain calculation failed.\nPlease check the motor setup.");
    EXPECT_EQ(boxes->ShownBoxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_TRUE(Written().empty()) << "nothing that is not a number reaches the drive";

    // A failing server: reported once, the view goes on.
    fake->Fail("GetParameterValueFloat", E_FAIL);
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CL_TORQUE_CALCULATE, BN_CLICKED), 0);
    EXPECT_EQ(boxes->ShownBoxes().size(), 2u);
}

// A calculation whose gains come out as the drive holds them (no bus
// voltage: 0 and 0 for a loop at 0 and 0) changes nothing: the view is not
// marked changed and leaving it asks nothing; on either view.
TEST_F(LoopViewTest, ACalculationThatLeavesTheGainsAsTheyWereChangesNothing)
{
    DriveGains zero;
    zero.torqueKp = zero.torqueKi = zero.fluxKp = zero.fluxKi = 0.0;
    SetDrive(zero);
    struct Case {
        UINT view;
        int button;
    };
    for (const Case& c : {Case{kPlainViewId, IDC_CL_TORQUE_CALCULATE}, Case{kFluxViewId, IDC_CL_TORQUE_CALCULATE},
                          Case{kFluxViewId, IDC_CL_FLUX_CALCULATE}}) {
        SCOPED_TRACE(c.button == IDC_CL_FLUX_CALCULATE ? "flux" : c.view == kPlainViewId ? "plain" : "flux torque");
        CQVXSetupView* view = c.view == kPlainViewId ? static_cast<CQVXSetupView*>(OpenView<CCurrentLoopView>(c.view))
                                                     : OpenView<CCurrentLoopFluxView>(c.view);
        ASSERT_NE(view, nullptr);
        fake->ClearCalls();
        view->SendMessage(WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
        Pump();
        EXPECT_TRUE(boxes->ShownBoxes().empty());
        EXPECT_FALSE(view->IsModified());
        if (auto* plain = dynamic_cast<CCurrentLoopView*>(view))
            EXPECT_FALSE(plain->IsDriveChanged());
        if (auto* flux = dynamic_cast<CCurrentLoopFluxView*>(view))
            EXPECT_FALSE(flux->IsDriveChanged());
        EXPECT_TRUE(Written().empty());
        Close(view);
    }
}

// A drive without a switching frequency: the calculation and a typed pole
// are refused with the calculation's message, and the drive keeps its gains.
TEST_F(LoopViewTest, WithoutASwitchingFrequencyNoGainsAreCalculatedOrTyped)
{
    for (int index : {0, 1}) {
        Model(index).GetPowerStage().GetPowerBoard().SetSwitchingFrequency(0);
        auto& motor = Model(index).GetPowerStage().GetMotor();
        motor.SetDynamicsKind(qvx_drive::Motor::kDynamicsMagnet);
        auto& dynamics = dynamic_cast<qvx_drive::Motor::MotorMagnetDynamics&>(motor.GetDynamics());
        dynamics.SetResistance(2);
        dynamics.SetInductance(0.004);
    }
    FakePellix::Answer volt;
    volt.real = 320;
    fake->SetAnswer("GetParameterValueFloat", 0x240000, volt);
    auto* view = OpenView<CCurrentLoopView>(kPlainViewId);
    ASSERT_NE(view, nullptr);
    const char* failed = "The gain calculation failed.\nPlease check the motor setup.";

    SelectMethod(view, IDC_CL_TORQUE_METHOD, 0);
    fake->ClearCalls();
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CL_TORQUE_CALCULATE, BN_CLICKED), 0);
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, failed);

    SelectMethod(view, IDC_CL_TORQUE_METHOD, 1);
    Type(view, IDC_CL_TORQUE_LAG, "500", IDC_CL_TORQUE_GAIN);
    ASSERT_EQ(boxes->ShownBoxes().size(), 2u);
    EXPECT_EQ(boxes->ShownBoxes()[1].text, failed);
    EXPECT_EQ(boxes->ShownBoxes()[1].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_TRUE(Written().empty());
    EXPECT_DOUBLE_EQ(Drive(0x30000), 0.5);
    EXPECT_DOUBLE_EQ(Drive(0x30001), 0.25);
    Close(view);
}

TEST_F(LoopViewTest, WithoutWriteAccessThePollFollowsTheDrive)
{
    loops.exclusive = false;
    loops.level = 1;
    auto* view = OpenView<CCurrentLoopView>(kPlainViewId);
    ASSERT_NE(view, nullptr);
    SelectMethod(view, IDC_CL_TORQUE_METHOD, 0);
    EXPECT_TRUE(timers->IsRunning(view->GetSafeHwnd(), CCurrentLoopView::kTimerId));
    EXPECT_EQ(timers->Interval(view->GetSafeHwnd(), CCurrentLoopView::kTimerId), 500u);
    for (int id : {IDC_CL_TORQUE_GAIN, IDC_CL_TORQUE_LAG, IDC_CL_TORQUE_METHOD, IDC_CL_TORQUE_GAIN_SLIDER,
                   IDC_CL_TORQUE_CALCULATE})
        EXPECT_FALSE(view->GetDlgItem(id)->IsWindowEnabled()) << id;

    for (double kp : {2.0, 3.0}) {
        fake->ClearCalls();
        SetDouble(0x30000, kp);
        timers->Advance(500);
        EXPECT_EQ(view->GetDlgItemText(IDC_CL_TORQUE_GAIN), GainText(kp));
        EXPECT_EQ(fake->CountCalls("ReadParameterFromDrive"), 1u) << "the next tick's values are asked for";
    }
    EXPECT_TRUE(Written().empty());

    // A failing poll is reported once; the timer keeps running.
    fake->Fail("GetParameterValueDouble", E_FAIL);
    timers->Advance(500);
    timers->Advance(500);
    EXPECT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_TRUE(timers->IsRunning(view->GetSafeHwnd(), CCurrentLoopView::kTimerId));
    fake->RestoreDefaults();
    Close(view);

    // Access level 2 may edit these views.
    loops.level = 2;
    view = OpenView<CCurrentLoopView>(kPlainViewId);
    EXPECT_FALSE(view->IsTimerRunning());
    EXPECT_TRUE(view->GetDlgItem(IDC_CL_TORQUE_GAIN)->IsWindowEnabled());
}

TEST_F(LoopViewTest, TheFluxViewsGroupsAndFieldWeakening)
{
    auto* view = OpenView<CCurrentLoopFluxView>(kFluxViewId);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Current Loop Gains");
    SelectMethod(view, IDC_CL_TORQUE_METHOD, 0);
    SelectMethod(view, IDC_CL_FLUX_METHOD, 1);
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_TORQUE_LAG_LABEL), "Ki:");
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_FLUX_LAG_LABEL), "Hz:");
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_FLUX_GAIN), "2.125");
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_TORQUE_GAIN), "0.5");

    // The field-weakening speed: a whole number in the drive's unit, the
    // slider up to the rated base speed, its Calculate never shown.
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_FIELD_WEAKENING), "600");
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_FIELD_WEAKENING_UNIT), "rpm");
    auto* speedSlider = view->GetDlgItemAs<CSliderCtrl>(IDC_CL_FIELD_WEAKENING_SLIDER);
    EXPECT_EQ(speedSlider->GetRangeMin(), 0);
    EXPECT_EQ(speedSlider->GetRangeMax(), 2999);
    EXPECT_EQ(speedSlider->GetPos(), 600);
    EXPECT_FALSE(view->GetDlgItem(IDC_CL_FIELD_WEAKENING_CALCULATE)->IsWindowVisible());
    EXPECT_FALSE(view->GetDlgItem(IDC_CL_FIELD_WEAKENING_CALCULATE)->IsWindowEnabled());

    // Typed values: refused ones in message boxes, the held value shown.
    Type(view, IDC_CL_TORQUE_GAIN, "64", IDC_CL_FLUX_GAIN);
    Type(view, IDC_CL_FLUX_GAIN, "nan", IDC_CL_TORQUE_GAIN);
    Type(view, IDC_CL_FLUX_LAG, "-100000", IDC_CL_TORQUE_GAIN);
    Type(view, IDC_CL_FIELD_WEAKENING, "0.5", IDC_CL_TORQUE_GAIN);
    std::vector<std::string> texts;
    for (const auto& box : boxes->ShownBoxes()) {
        texts.push_back(box.text);
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Torque gain is out of range", "Flux lag is out of range",
                                               "Field Weakening speed is out of range"}));
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_TORQUE_GAIN), "0.5");
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_FIELD_WEAKENING), "600");
    EXPECT_TRUE(Written().empty());

    // The field-weakening speed the drive holds is shown as a whole number.
    Type(view, IDC_CL_FIELD_WEAKENING, "900.2", IDC_CL_TORQUE_GAIN);
    EXPECT_EQ(DriveInt(0x3000F), 1800) << "900.2 rpm is 1800.4 cycles per minute";
    EXPECT_EQ(Written(), (std::vector<int>{0x3000F}));
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_FIELD_WEAKENING), "900");
    // Leaving it unchanged applies the number again, which the drive holds.
    fake->ClearCalls();
    Type(view, IDC_CL_FIELD_WEAKENING, "900", IDC_CL_TORQUE_GAIN);
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(boxes->ShownBoxes().size(), 3u);

    // A flux gain typed in the motor-pole form.
    Type(view, IDC_CL_FLUX_GAIN, "4.25", IDC_CL_TORQUE_GAIN);
    EXPECT_NEAR(Drive(0x30027) + Drive(0x30028), 4.25, 1e-6);

    // Closed without Apply: all five settings back, the other views told.
    Close(view);
    EXPECT_DOUBLE_EQ(Drive(0x30027), 2.0);
    EXPECT_DOUBLE_EQ(Drive(0x30028), 0.125);
    EXPECT_EQ(DriveInt(0x3000F), 1200);
    EXPECT_EQ(loops.updates.size(), 1u);

    // Each group remembers its own method.
    view = OpenView<CCurrentLoopFluxView>(kFluxViewId);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(SelectedMethod(view, IDC_CL_TORQUE_METHOD), 0);
    EXPECT_EQ(SelectedMethod(view, IDC_CL_FLUX_METHOD), 1);
    SelectMethod(view, IDC_CL_TORQUE_METHOD, 1);
    SelectMethod(view, IDC_CL_FLUX_METHOD, 0);
    Close(view);
    view = OpenView<CCurrentLoopFluxView>(kFluxViewId);
    EXPECT_EQ(SelectedMethod(view, IDC_CL_TORQUE_METHOD), 1);
    EXPECT_EQ(SelectedMethod(view, IDC_CL_FLUX_METHOD), 0);
    SelectMethod(view, IDC_CL_TORQUE_METHOD, 0);
}

TEST_F(LoopViewTest, TheFluxViewsSlidersCalculationAndApply)
{
    auto* view = OpenView<CCurrentLoopFluxView>(kFluxViewId);
    ASSERT_NE(view, nullptr);
    SelectMethod(view, IDC_CL_TORQUE_METHOD, 0);
    SelectMethod(view, IDC_CL_FLUX_METHOD, 0);

    // The End key changes nothing, on the gains and on the speed.
    for (int slider : {IDC_CL_TORQUE_GAIN_SLIDER, IDC_CL_FLUX_LAG_SLIDER, IDC_CL_FIELD_WEAKENING_SLIDER}) {
        const int position = view->GetDlgItemAs<CSliderCtrl>(slider)->GetPos();
        Key(view, slider, Qt::Key_End);
        Pump();
        EXPECT_EQ(view->GetDlgItemAs<CSliderCtrl>(slider)->GetPos(), position) << slider;
    }
    EXPECT_TRUE(Written().empty());
    EXPECT_FALSE(view->IsDriveChanged());

    // A step of the speed slider: one display unit.
    Key(view, IDC_CL_FIELD_WEAKENING_SLIDER, Qt::Key_Right);
    Pump();
    EXPECT_EQ(Written(), (std::vector<int>{0x3000F}));
    const int position = view->GetDlgItemAs<CSliderCtrl>(IDC_CL_FIELD_WEAKENING_SLIDER)->GetPos();
    EXPECT_EQ(std::abs(position - 600), 1);
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_FIELD_WEAKENING), std::to_string(position));
    EXPECT_EQ(DriveInt(0x3000F), 2 * position);

    // The flux calculation of a motor whose rotor has no resistance fails
    // and says so.
    auto& circuit =
        dynamic_cast<qvx_drive::Motor::MotorIndECircDynamics&>(Model(0).GetPowerStage().GetMotor().GetDynamics());
    circuit.SetXm(10);
    circuit.SetRatedLineFrequency(60);
    FakePellix::Answer volt;
    volt.real = 320;
    fake->SetAnswer("GetParameterValueFloat", 0x240000, volt);
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CL_FLUX_CALCULATE, BN_CLICKED), 0);
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "The flux gain calculation failed.\nPlease check the motor setup.");

    // Apply keeps everything and closes.
    fake->ClearCalls();
    view->ValidateAndApply();
    Pump();
    EXPECT_EQ(app->FindDocTemplate(kFluxViewId)->GetFirstDocument(), nullptr);
    EXPECT_EQ(loops.projectMarks, 1);
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(DriveInt(0x3000F), 2 * position);
}

}  // namespace
}  // namespace loops_test
