// The move calculation pane offscreen with the plot widget: profiles, markers,
// the details table, the condition forms and the unit texts.

#include "app/motion/MoveCalcsDlg.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "FakeMoveContext.h"
#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/ICalculatorUnits.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/MoveCalculator.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/RotaryIndex.h"
#include "app/motion/AbsIdxCondForm.h"
#include "app/motion/JogCondForm.h"
#include "app/motion/RegCondForm.h"
#include "app/resources/MotionResources.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/ResourceTable.h"
#include <qcustomplot.h>

using namespace kv_resources;
using motion_test::FakeContext;

namespace {

// The host stands in for a parent window: the pane under test is created inside it, and its one
// edit, kOther, gives the tests a place outside the pane to send the focus to.
constexpr UINT kHostTemplate = 9400;
constexpr int kOther = 9401;
constexpr DlgControl kHostControls[] = {
    dlg::EDITTEXT(kOther, 4, 170, 60, 14),
};
constexpr DlgTemplate kHost{kHostTemplate, "Host", 0, 0, 480, 190, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8,
                            kHostControls};

// Drive units shown as they are.
class PlainUnits : public kv_ii::ICalculatorUnits {
public:
    // All three conversions return their argument, so the numbers expected in the table, the forms
    // and the plot are the move's own values: a distance of 50 reads "50.0" without any scaling.
    double ConvertPosition(double value, bool) override { return value; }
    double ToDrivePosition(double value) override { return value; }
    double PositionRateToVelocity(double value) override { return value; }
};

// A calculator whose Prepare and Calculate answer as told, with one
// trapezoid profile.
class ScriptedCalculator : public kv_ii::MoveCalculator {
public:
    using MoveCalculator::MoveCalculator;
    // Both flags are read on every call, so a test can turn them after the dialog has taken the
    // calculator over and make the next run fail at the step it wants.
    bool prepares = true;
    bool calculates = true;
    bool Accepts(const qvx_drive::Move*) const override { return true; }
    int GetConditionFormId() const override { return 0; }
    bool Prepare() override { return prepares; }
    bool Calculate() override
    {
        // Cleared before the flag is looked at: a failing run leaves no knots behind, and a
        // repeated run does not append four more to the last ones.
        m_profile.Clear();
        if (!calculates) {
            return false;
        }
        // Each knot holds time, distance, velocity and the acceleration from there on. Speeding up
        // at 100 for 1 s covers 100 / 2 = 50, cruising from 1 s to 3 s adds 200, and slowing down
        // for 1 s adds another 50, which makes 300 after 4 s.
        m_profile.Push({0.0, 0.0, 0.0, 100.0});
        m_profile.Push({1.0, 50.0, 100.0, 0.0});
        m_profile.Push({3.0, 250.0, 100.0, -100.0});
        m_profile.Push({4.0, 300.0, 0.0, 0.0});
        return true;
    }
    int GetProfileCount() const override { return 1; }
    // The pointer leads into the calculator itself, so it holds no longer than the calculator
    // does, and the knots change with each Calculate.
    const qvx_path::KnotList* GetProfile(int) const override { return &m_profile; }
    std::string GetProfileName(int) const override { return "Scripted"; }

private:
    qvx_path::KnotList m_profile;
};

// The ASSERT macros need a function that returns void. A failing one leaves only this helper; the
// test that called it goes on with the failure recorded.
void SetDynamics(qvx_drive::DynMove& move, double v, double a, double d)
{
    ASSERT_TRUE(move.SetVelocity(v));
    ASSERT_TRUE(move.SetAcceleration(a));
    ASSERT_TRUE(move.SetDeceleration(d));
}

class MoveCalcsDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The template has to be registered before the host can be created by its id. The pane
        // then needs the host's window as its parent, and the window must be exposed and active
        // before the focus checks in Enter can succeed.
        CResourceTable::Instance().AddDialog(kHost);
        ASSERT_TRUE(host.Create(kHostTemplate));
        dialog = std::make_unique<CMoveCalcsDlg>(&host, &units, &context);
        ASSERT_TRUE(dialog->CreatePane(&host));
        dialog->ShowWindow(SW_SHOW);
        host.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.GetWidget()));
        host.GetWidget()->activateWindow();
    }
    void TearDown() override
    {
        // The pane goes before the host it sits in, and the dialog object is released while the
        // units and the context it points to are still there.
        dialog->DestroyWindow();
        dialog.reset();
        host.DestroyWindow();
    }
    std::string Cell(int row, int column) { return dialog->Details()->GetItemText(row, column); }
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> cells;
        // The four rows are the stages Accel, Velocity, Decel and Total, in that order.
        for (int row = 0; row < 4; ++row) {
            cells.push_back(Cell(row, column));
        }
        return cells;
    }
    CPlotCtrl& Plot() { return dialog->Plot().Control(); }
    std::vector<std::string> ChannelNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < Plot().GetTraceCount(); ++i) {
            names.push_back(Plot().GetTraceName(i));
        }
        return names;
    }
    // Types into a form the way a user does: the edit has the focus while the text goes in, and
    // then loses it to the host's edit. The tests look at the move only after that, since leaving
    // the edit is what ends the entry. An id that the form lacks is not caught here.
    void Enter(CWnd* form, int id, const char* text)
    {
        CWnd* edit = form->GetDlgItem(id);
        edit->SetFocus();
        // The focus may change only once events are processed, so the wait runs the event loop,
        // for at most 10 s.
        ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == edit; }, 10000));
        edit->SetWindowText(text);
        host.GetDlgItem(kOther)->SetFocus();
        // It is enough that the edit has lost the focus; where the focus went is not checked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() != edit; }, 10000));
    }

    // The dialog is given pointers to the units, the context and the host. It is declared after
    // them, so it is also destroyed before them.
    PlainUnits units;
    FakeContext context;
    CDialog host{kHostTemplate};
    std::unique_ptr<CMoveCalcsDlg> dialog;
    const std::vector<std::string> dashes{"-", "-", "-", "-"};
};

TEST_F(MoveCalcsDlgTest, ARelativeIndexPlotsWithoutAFormAndFillsTheStages)
{
    // The stage names are there before any move is shown, with dashes for the missing values.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Accel", "Velocity", "Decel", "Total"}));
    EXPECT_EQ(Column(1), dashes);
    qvx_drive::RelativeIndex index(1);
    SetDynamics(index, 100.0, 1000.0, 1000.0);
    index.SetDistance(50.0);
    dialog->Update(nullptr, &index);
    EXPECT_EQ(dialog->GetConditionForm(), nullptr);
    ASSERT_EQ(Plot().GetTraceCount(), 1);
    // Up, cruise and down make a trapezoid with four corners, hence more than three samples.
    EXPECT_GT(Plot().GetSampleCount(0), 3u);
    // 0.1 s up over 5, 0.4 s cruising over 40, 0.1 s down over 5.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"5.00", "40.0", "5.00", "50.0"}));
    // At 1000 per second squared a velocity of 100 is reached in 100 / 1000 = 0.1 s and over 100 *
    // 0.1 / 2 = 5. The remaining 50 - 10 = 40 take 40 / 100 = 0.4 s, so the total is 0.6 s.
    EXPECT_EQ(Column(2), (std::vector<std::string>{"0.10", "0.4", "0.10", "0.6"}));
    EXPECT_EQ(dialog->GetDlgItemText(IDC_MC_MAX_VELOCITY), "100");
    // The X span is the axis's step above the longest time.
    double lower = -1.0;
    // Both limits start at -1, which neither check accepts, so a call that left them alone would
    // fail the test. The move's 0.6 s is expected to be rounded up to 1.
    double upper = -1.0;
    Plot().GetTimeRange(lower, upper);
    EXPECT_EQ(lower, 0.0);
    EXPECT_EQ(upper, 1.0);

    // Never cruising: "-" for the velocity stage.
    index.SetDistance(5.0);
    // The two full ramps alone would need 5 + 5 = 10, so a distance of 5 turns from speeding up to
    // slowing down before 100 is reached. The total row still shows the whole distance.
    dialog->Update(nullptr, &index);
    EXPECT_EQ(Cell(1, 1), "-");
    EXPECT_EQ(Cell(1, 2), "-");
    EXPECT_EQ(Cell(3, 1), "5.00");
    // The grab is not blank.
    const QImage image = dialog->GetWidget()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QRgb corner = image.pixel(0, 0);
    // Every third pixel in both directions is compared with the corner, and the search stops at
    // the first one of another colour.
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; y += 3) {
        for (int x = 0; x < image.width() && !varied; x += 3) {
            varied = image.pixel(x, y) != corner;
        }
    }
    EXPECT_TRUE(varied);
}

TEST_F(MoveCalcsDlgTest, TheXSpanIsRoundedUpToTheAxisIncrement)
{
    qvx_drive::RelativeIndex index(1);
    SetDynamics(index, 100.0, 100.0, 100.0);
    index.SetDistance(1130.0);  // 1 s up, 10.3 s cruising, 1 s down
    dialog->Update(nullptr, &index);
    double lower = -1.0;
    double upper = -1.0;
    Plot().GetTimeRange(lower, upper);
    // The increment is asked of the plot, not assumed. At least 1 also keeps the fmod below from
    // dividing by zero.
    const int increment = dialog->Plot().GetXAxisSpanIncrement();
    ASSERT_GE(increment, 1);
    // The move lasts 1 + 10.3 + 1 = 12.3 s. With an increment of 1 the axis would end at 13, with
    // 5 at 15: above the move's time, by no more than one step, and on a multiple of it.
    EXPECT_GT(upper, 12.3);
    EXPECT_LE(upper, 12.3 + increment);
    EXPECT_DOUBLE_EQ(std::fmod(upper, increment), 0.0);
}

TEST_F(MoveCalcsDlgTest, ARegistrationIndexPlotsItsProfilesAndMarkersOnlyChannels)
{
    qvx_drive::RegistrationIndex index(1);
    SetDynamics(index, 100.0, 1000.0, 1000.0);
    index.SetSearchDistance(1000.0);
    index.SetCaptureInput(1);
    index.SetOffset(200.0);
    // Status 0 enables the window. The end goes in before the start because the start has to lie
    // between zero and the end.
    index.SetWindowStatus(0);
    ASSERT_TRUE(index.SetWindowEnd(800.0));
    ASSERT_TRUE(index.SetWindowStart(100.0));
    // The display value serves as the capture distance here. 300 lies inside the window from 100
    // to 800, so the calculation can be prepared.
    index.SetDisplayValue(300.0);
    dialog->Update(nullptr, &index);
    ASSERT_NE(dynamic_cast<CRegCondForm*>(dialog->GetConditionForm()), nullptr);
    // The capture distance in use is shown.
    EXPECT_EQ(dialog->GetConditionForm()->GetDlgItemText(IDC_CF_CAPTURE_DISTANCE), "300");
    EXPECT_EQ(ChannelNames(), (std::vector<std::string>{"Seeking", "Post Capture", "Captures", "Window"}));
    EXPECT_FALSE(Plot().IsTraceMarkersOnly(0));
    EXPECT_FALSE(Plot().IsTraceMarkersOnly(1));
    EXPECT_TRUE(Plot().IsTraceMarkersOnly(2));
    EXPECT_TRUE(Plot().IsTraceMarkersOnly(3));
    // One marker for the capture, and two for the start and the end of the window.
    EXPECT_EQ(Plot().GetSampleCount(2), 1u);
    EXPECT_EQ(Plot().GetSampleCount(3), 2u);

    // A capture distance outside the window: Prepare fails, all is cleared.
    Enter(dialog->GetConditionForm(), IDC_CF_CAPTURE_DISTANCE, "900");
    // The move takes the 900 and the cache is marked as changed, although the calculation then
    // refuses the value: the entry and the calculation are judged separately.
    EXPECT_EQ(index.GetDisplayValue(), 900.0);
    EXPECT_TRUE(context.cache.IsModified());
    EXPECT_EQ(Plot().GetTraceCount(), 0);
    EXPECT_EQ(Column(1), dashes);
    EXPECT_EQ(dialog->GetDlgItemText(IDC_MC_MAX_VELOCITY), "-");
}

TEST_F(MoveCalcsDlgTest, ARotaryIndexLeavesNoFormAnEmptyPlotAndDashes)
{
    // The absolute index comes first to put a form and a trace in place. Without it the checks on
    // the rotary index would hold even if nothing had been cleared.
    qvx_drive::AbsoluteIndex absolute(1);
    SetDynamics(absolute, 100.0, 1000.0, 1000.0);
    absolute.SetPosition(500.0);
    dialog->Update(nullptr, &absolute);
    ASSERT_NE(dialog->GetConditionForm(), nullptr);
    EXPECT_EQ(Plot().GetTraceCount(), 1);

    qvx_drive::RotaryIndex rotary(2);
    SetDynamics(rotary, 100.0, 1000.0, 1000.0);
    dialog->Update(nullptr, &rotary);
    EXPECT_EQ(dialog->GetConditionForm(), nullptr);
    EXPECT_EQ(dialog->GetCalculator(), nullptr);
    EXPECT_EQ(Plot().GetTraceCount(), 0);
    EXPECT_EQ(Column(1), dashes);
    EXPECT_EQ(Column(2), dashes);
}

TEST_F(MoveCalcsDlgTest, AJogDurationOfZeroOrLessIsRefused)
{
    qvx_drive::Jog jog(0);
    SetDynamics(jog, 100.0, 1000.0, 1000.0);
    // One trace is expected for each of the two speeds.
    ASSERT_TRUE(jog.SetSpeedCount(2));
    ASSERT_TRUE(jog.SetSpeed(0, 50.0));
    ASSERT_TRUE(jog.SetSpeed(1, 100.0));
    // A jog's extra value is the duration of its plot in seconds, shown in the plot time edit.
    jog.SetExtraValue(2.0);
    dialog->Update(nullptr, &jog);
    auto* form = dynamic_cast<CJogCondForm*>(dialog->GetConditionForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetDlgItemText(IDC_CF_PLOT_TIME), "2");
    EXPECT_EQ(Plot().GetTraceCount(), 2);
    // 0 is the bound itself and -1 lies below it. Both must bring up the balloon, leave the move
    // at 2 and put the "2" back into the edit.
    for (const char* typed : {"0", "-1"}) {
        SCOPED_TRACE(typed);
        Enter(form, IDC_CF_PLOT_TIME, typed);
        const CWnd::BalloonTip& balloon = form->GetDlgItem(IDC_CF_PLOT_TIME)->GetBalloonTip();
        EXPECT_TRUE(balloon.visible);
        EXPECT_EQ(balloon.title, "Invalid Input");
        EXPECT_EQ(balloon.text, "Duration must be > 0 s");
        EXPECT_EQ(jog.GetExtraValue(), 2.0);
        EXPECT_EQ(form->GetDlgItemText(IDC_CF_PLOT_TIME), "2");
        // Hidden again so that the next pass cannot mistake this balloon for its own.
        form->GetDlgItem(IDC_CF_PLOT_TIME)->HideBalloonTip();
    }
    Enter(form, IDC_CF_PLOT_TIME, "3.5");
    EXPECT_EQ(jog.GetExtraValue(), 3.5);
    double lower = 0.0;
    double upper = 0.0;
    Plot().GetTimeRange(lower, upper);
    EXPECT_GT(upper, 3.5);
    // The plot time is not part of the program.
    EXPECT_FALSE(context.cache.IsModified());
}

TEST_F(MoveCalcsDlgTest, TheSameStartPositionAgainDoesNotRecalculate)
{
    qvx_drive::AbsoluteIndex index(1);
    SetDynamics(index, 100.0, 1000.0, 1000.0);
    index.SetPosition(500.0);
    // The display value is the start position for an absolute index: from 100 to 500 the move
    // covers 400.
    index.SetDisplayValue(100.0);
    dialog->Update(nullptr, &index);
    auto* form = dynamic_cast<CAbsIdxCondForm*>(dialog->GetConditionForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetDlgItemText(IDC_CF_START_POSITION), "100");
    EXPECT_EQ(Cell(3, 1), "400");
    // A channel of our own survives only as long as nothing recalculates.
    dialog->Plot().AddChannel();
    ASSERT_EQ(Plot().GetTraceCount(), 2);
    // "100.0" is other text but the same number. The comparison must go by the value, or the extra
    // channel would be lost and the cache marked.
    Enter(form, IDC_CF_START_POSITION, "100.0");
    EXPECT_EQ(Plot().GetTraceCount(), 2);
    EXPECT_FALSE(context.cache.IsModified());
    Enter(form, IDC_CF_START_POSITION, "300");
    // The recalculation rebuilds the channels, which drops the added one, and the distance becomes
    // 500 - 300 = 200.
    EXPECT_EQ(Plot().GetTraceCount(), 1);
    EXPECT_EQ(Cell(3, 1), "200");
    EXPECT_TRUE(context.cache.IsModified());
    // Text that is no number.
    Enter(form, IDC_CF_START_POSITION, "abc");
    EXPECT_EQ(form->GetDlgItem(IDC_CF_START_POSITION)->GetBalloonTip().text, "Please enter a number");
    EXPECT_EQ(index.GetDisplayValue(), 300.0);
}

TEST_F(MoveCalcsDlgTest, AFailingPrepareClearsAndAFailingCalculateKeepsTheTable)
{
    ScriptedCalculator* scripted = nullptr;
    // The dialog owns what the factory returns. The plain pointer kept in scripted is good only
    // while the dialog holds on to this calculator, so the test hands over no second move.
    dialog->SetCalculatorFactory([&](qvx_drive::Move* move, kv_ii::ICalculatorUnits* u) {
        auto calculator = std::make_unique<ScriptedCalculator>(u);
        calculator->SetMove(move);
        scripted = calculator.get();
        return calculator;
    });
    qvx_drive::RelativeIndex index(1);
    dialog->Update(nullptr, &index);
    ASSERT_NE(scripted, nullptr);
    // Each stage is the difference between neighbouring knots: 50, 250 - 50 = 200 and 300 - 250 =
    // 50, with the last knot's 300 as the total. The times follow in the same way: 1, 3 - 1, 4 - 3
    // and 4.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"50.0", "200", "50.0", "300"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"1.0", "2.0", "1.0", "4.0"}));
    EXPECT_EQ(Plot().GetTraceCount(), 1);

    scripted->calculates = false;
    // The cast picks the subscriber's Update without arguments, which runs the calculator already
    // in place again. A new one from the factory would have both flags set and succeed.
    static_cast<kv_ii::ICalcSubscriber&>(*dialog).Update();
    EXPECT_EQ(Plot().GetTraceCount(), 0);
    // The plot is emptied, but the table still shows the last run that succeeded.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"50.0", "200", "50.0", "300"}));

    // Calculate is set to succeed again, so the cleared table can only come from the failing
    // Prepare.
    scripted->calculates = true;
    scripted->prepares = false;
    static_cast<kv_ii::ICalcSubscriber&>(*dialog).Update();
    EXPECT_EQ(Plot().GetTraceCount(), 0);
    EXPECT_EQ(Column(1), dashes);
    EXPECT_EQ(Column(2), dashes);
}

TEST_F(MoveCalcsDlgTest, NewUnitTextsReachTheHeaderTheAxisAndTheMaximum)
{
    qvx_drive::AbsoluteIndex index(1);
    SetDynamics(index, 100.0, 1000.0, 1000.0);
    index.SetPosition(500.0);
    dialog->Update(nullptr, &index);
    // The texts are set after the move is shown, so they have to reach controls, axes and a
    // condition form that already exist. The trace must outlast the change.
    dialog->SetUnitTexts("mm", "mm/s");
    QTreeWidget* tree = dialog->Details()->Tree();
    EXPECT_EQ(tree->headerItem()->text(1).toStdString(), "Dist. [mm]");
    EXPECT_EQ(Plot().Plot()->yAxis->label().toStdString(), "Velocity [mm/s]");
    EXPECT_EQ(Plot().Plot()->xAxis->label().toStdString(), "Time [s]");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_MC_MAX_VELOCITY_UNIT), "mm/s");
    EXPECT_EQ(dialog->GetConditionForm()->GetDlgItemText(IDC_CF_START_POSITION_UNIT), "mm");
    EXPECT_EQ(Plot().GetTraceCount(), 1);
}

}  // namespace
