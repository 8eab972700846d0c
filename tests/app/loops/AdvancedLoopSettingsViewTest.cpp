// The Advanced Settings view (integrator decay of the velocity and position
// loops), offscreen in a main frame on the real drive models and transfer
// manager over the fake server.

#include <string>
#include <vector>

#include "LoopViewFixture.h"
#include "app/loops/AdvancedLoopSettingsView.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/LoopGainSet.h"
#include "app/model/MonitoringSection.h"
#include "app/model/PositionIndicationSettings.h"
#include "app/model/PositionLoopSettings.h"
#include "app/model/VelocityIndicationSettings.h"
#include "app/model/VelocityLoopSettings.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/LoopResources.h"
#include "platform/ui/Button.h"

namespace loops_test {
namespace {

using namespace kv_resources;

// Sets known decay rates and windows on the fake drive, reads them into the models, opens the
// Advanced Settings view and checks both directions: what the controls show and which parameter
// codes get written. Model 0 holds the drive's values and the availability flags, and model 1
// takes the entries. With write access an accepted entry goes to the drive at once, and closing
// writes the opening values back. Without it the view polls the drive on a timer instead. The
// recorded calls are cleared before a step whose writes are to be checked.
constexpr UINT kAdvancedId = 344;
constexpr int kVelocityRate = 0x1F0006;
constexpr int kPositionRate = 0x10006;
constexpr int kVelocityWindow = 0x330006;
constexpr int kPositionWindow = 0x3C000A;

class AdvancedSettingsTest : public LoopViewRig {
protected:
    void SetUp() override
    {
        LoopViewRig::SetUp();
        // The drive's decay settings at opening.
        SetDouble(kVelocityRate, 0.25);
        SetDouble(kPositionRate, 0.5);
        for (int code : {kVelocityWindow, kPositionWindow}) {
            // The window is stored as a real and as an integer number, so the fake gives the same
            // value whichever form is asked for.
            SetDouble(code, code == kVelocityWindow ? 10 : 40);
            SetInt(code, code == kVelocityWindow ? 10 : 40);
        }
        // For each class the transfer is created, the server's values are read into model 0, and
        // the revert copies them to model 1. The order matters, since a revert before the read
        // would copy stale values.
        for (int cls : {9, 30, 31, 46, 47}) {
            loops.GetTransferManager()->EnsureTransfer(cls);
            loops.GetTransferManager()->ReadTransfer(cls, 0);
            loops.GetTransferManager()->RevertTransfer(cls);
        }
        // Done after the transfers, whose revert would otherwise replace what is set on model 1.
        // The numbers match the drive's, 10 and 40.
        for (int index : {0, 1}) {
            VelocityIndication(index).SetIntegratorDecayWindow(10);
            PositionIndication(index).SetIntegratorDecayWindow(40);
        }
        // The firmware has the velocity loop.
        for (int index : {0, 1})
            Model(index).GetControlBoard().GetFirmware().SetMissingFeatures(0);
        AddView(kAdvancedId, "Advanced Loop Configuration", RUNTIME_CLASS(CAdvancedLoopSettingsView));
        // Drops the calls made while setting up, so that Written() starts empty in the tests.
        fake->ClearCalls();
    }
    CAdvancedLoopSettingsView* OpenAdvanced() { return OpenView<CAdvancedLoopSettingsView>(kAdvancedId); }
    // The view works on gain set 0. The tests use index 0 for availability and index 1 for entered
    // values.
    qvx_drive::VelocityLoopSettings& VelocityLoop(int model)
    {
        return Model(model).GetControl().GetGainSet(0)->GetVelocityLoop();
    }
    qvx_drive::PositionLoopSettings& PositionLoop(int model)
    {
        return Model(model).GetControl().GetGainSet(0)->GetPositionLoop();
    }
    qvx_drive::PositionIndicationSettings& PositionIndication(int model)
    {
        return Model(model).GetMonitoring().GetPositionIndication();
    }
    qvx_drive::VelocityIndicationSettings& VelocityIndication(int model)
    {
        return Model(model).GetMonitoring().GetVelocityIndication();
    }
    static bool Enabled(CWnd* view, int id) { return view->GetDlgItem(id)->IsWindowEnabled(); }
    static bool Checked(CWnd* view, int id) { return view->GetDlgItemAs<CButton>(id)->GetCheck() == BST_CHECKED; }
    // SetCheck changes the mark without a notification, so the click is sent by hand as
    // WM_COMMAND, with the id in the low word and BN_CLICKED in the high word. The mark is toggled
    // first, because a real click has already changed it by the time the handler runs.
    void Click(CWnd* view, int id)
    {
        auto* box = view->GetDlgItemAs<CButton>(id);
        box->SetCheck(box->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(box->m_hWnd));
        Pump();
    }
};

TEST_F(AdvancedSettingsTest, AvailabilityEnablesEachGroup)
{
    auto* view = OpenAdvanced();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Advanced Settings");
    ASSERT_TRUE(VelocityLoop(0).GetIntegratorDecayAvailable());
    ASSERT_TRUE(PositionIndication(0).GetDecayWindowAvailable());
    // A window of 0 stands for a decay that is switched off, so the box below can be checked only
    // if the window is not 0.
    ASSERT_NE(VelocityIndication(0).GetIntegratorDecayWindow(), 0.0);
    for (int id : {IDC_ALS_VELOCITY_GROUP, IDC_ALS_VELOCITY_ENABLED, IDC_ALS_VELOCITY_RATE, IDC_ALS_POSITION_GROUP,
                   IDC_ALS_POSITION_ENABLED, IDC_ALS_POSITION_RATE})
        EXPECT_TRUE(Enabled(view, id)) << id;
    EXPECT_TRUE(Checked(view, IDC_ALS_VELOCITY_ENABLED));
    EXPECT_TRUE(Checked(view, IDC_ALS_POSITION_ENABLED));
    // The models hold fractions and the view shows percent with one decimal: 0.25 reads 25.0.
    EXPECT_EQ(view->GetDlgItemText(IDC_ALS_VELOCITY_RATE), "25.0");
    EXPECT_EQ(view->GetDlgItemText(IDC_ALS_POSITION_RATE), "50.0");
    Close(view);

    // Firmware without the velocity decay rate, then without the position
    // window.
    VelocityLoop(0).SetIntegratorDecayAvailable(false);
    view = OpenAdvanced();
    ASSERT_NE(view, nullptr);
    for (int id : {IDC_ALS_VELOCITY_GROUP, IDC_ALS_VELOCITY_ENABLED, IDC_ALS_VELOCITY_RATE, IDC_ALS_VELOCITY_WINDOW})
        EXPECT_FALSE(Enabled(view, id)) << id;
    // The box is cleared by the missing availability alone, for the test leaves the window value
    // untouched.
    EXPECT_FALSE(Checked(view, IDC_ALS_VELOCITY_ENABLED));
    EXPECT_TRUE(Enabled(view, IDC_ALS_POSITION_ENABLED));
    Close(view);
    // Gives the velocity rate back before the position window is taken away, so one group at a
    // time is unavailable and the other must stay enabled.
    VelocityLoop(0).SetIntegratorDecayAvailable(true);
    PositionIndication(0).SetDecayWindowAvailable(false);
    view = OpenAdvanced();
    ASSERT_NE(view, nullptr);
    for (int id : {IDC_ALS_POSITION_GROUP, IDC_ALS_POSITION_ENABLED, IDC_ALS_POSITION_RATE, IDC_ALS_POSITION_WINDOW})
        EXPECT_FALSE(Enabled(view, id)) << id;
    EXPECT_TRUE(Enabled(view, IDC_ALS_VELOCITY_ENABLED));
    Close(view);
}

// One long sequence on a single open view: accepted rates, refused entries, the "Enabled" box,
// then closing. Later steps build on earlier ones, such as the 50.0 and 12.3 that refused entries
// fall back to.
TEST_F(AdvancedSettingsTest, EntriesWriteAtOnceAndClosingRestoresTheOpeningValues)
{
    auto* view = OpenAdvanced();
    ASSERT_NE(view, nullptr);

    // Rates in 0.1 % steps, written at once.
    Type(view, IDC_ALS_VELOCITY_RATE, "50", IDC_ALS_POSITION_RATE);
    // 50 percent is stored as 0.5, in model 1 and on the drive without an Apply.
    EXPECT_DOUBLE_EQ(VelocityLoop(1).GetIntegratorDecayRate(), 0.5);
    EXPECT_NEAR(Drive(kVelocityRate), 0.5, 1e-6);
    Type(view, IDC_ALS_POSITION_RATE, "12.34", IDC_ALS_VELOCITY_RATE);
    // 0.123 in the drive's fixed-point format (steps far below 0.0004).
    EXPECT_NEAR(PositionLoop(1).GetIntegratorDecayRate(), 0.123, 5e-5);
    EXPECT_NEAR(Drive(kPositionRate), 0.123, 5e-5);
    EXPECT_TRUE(view->IsChanged());

    // Refused with the box: 0 and above the maximum; not numbers are
    // replaced by the current value without a box.
    double maximum = 0;
    loops.GetTransferManager()->GetRange(47, kVelocityRate, nullptr, nullptr, &maximum);
    // The range is a fraction and the entry is a percentage, so the maximum is multiplied by 100
    // and passed by one percentage point.
    const std::string aboveMaximum = std::to_string(maximum * 100 + 1);
    fake->ClearCalls();
    // All four parse as numbers but lie outside the range, which earns a message box; text that is
    // no number takes the silent path further down.
    for (const std::string& typed : {std::string("0"), aboveMaximum, std::string("1e300"), std::string("-5")}) {
        SCOPED_TRACE(typed);
        boxes->ShownBoxes();
        // Counted anew for each entry, so exactly one box per refusal is required.
        const std::size_t before = boxes->ShownBoxes().size();
        Type(view, IDC_ALS_VELOCITY_RATE, typed, IDC_ALS_POSITION_RATE);
        ASSERT_EQ(boxes->ShownBoxes().size(), before + 1);
        EXPECT_EQ(boxes->ShownBoxes().back().text, "Please enter a value between 0 and 100.");
        EXPECT_EQ(boxes->ShownBoxes().back().caption, "Decay Rate");
        EXPECT_EQ(view->GetDlgItemText(IDC_ALS_VELOCITY_RATE), "50.0");
    }
    const std::size_t shown = boxes->ShownBoxes().size();
    // The whole text has to be a finite number: "5x" and "1,5" must not pass as 5 or 1. The edit
    // goes back to 12.3, the entered 12.34 after rounding to a step of 0.1.
    for (const char* typed : {"nan", "5x", "inf", "1,5"}) {
        Type(view, IDC_ALS_POSITION_RATE, typed, IDC_ALS_VELOCITY_RATE);
        EXPECT_EQ(view->GetDlgItemText(IDC_ALS_POSITION_RATE), "12.3") << typed;
    }
    EXPECT_EQ(boxes->ShownBoxes().size(), shown);
    // Covers both loops above, since the calls were last cleared before the first of them.
    EXPECT_TRUE(Written().empty());
    EXPECT_DOUBLE_EQ(VelocityLoop(1).GetIntegratorDecayRate(), 0.5);

    // A window above the maximum: the maximum in user units.
    double windowMaximum = 0;
    loops.GetTransferManager()->GetRange(46, kVelocityWindow, nullptr, nullptr, &windowMaximum);
    Type(view, IDC_ALS_VELOCITY_WINDOW, "1e300", IDC_ALS_VELOCITY_RATE);
    ASSERT_EQ(boxes->ShownBoxes().size(), shown + 1);
    EXPECT_EQ(boxes->ShownBoxes().back().caption, "Decay Active Window");
    // rfind with position 0 tests for a prefix. The limit that follows is in user units and is not
    // compared.
    EXPECT_EQ(boxes->ShownBoxes().back().text.rfind("Allowed velocities range from 0 to ", 0), 0u);
    EXPECT_TRUE(Written().empty());

    // Unchecking "Enabled" writes a window of 0 at once; checking it again
    // writes nothing until a window is entered.
    Click(view, IDC_ALS_POSITION_ENABLED);
    EXPECT_EQ(PositionIndication(1).GetIntegratorDecayWindow(), 0.0);
    // Unchecking writes the window and nothing else; the rate keeps its value on the drive.
    EXPECT_EQ(Written(), std::vector<int>{kPositionWindow});
    EXPECT_FALSE(Enabled(view, IDC_ALS_POSITION_WINDOW));
    fake->ClearCalls();
    Click(view, IDC_ALS_POSITION_ENABLED);
    EXPECT_TRUE(Written().empty());
    // The edit is open for input again although the stored window is still 0 at this point.
    EXPECT_TRUE(Enabled(view, IDC_ALS_POSITION_WINDOW));

    // Closing without keeping: the opening values go back, class by class
    // in the order 30, 31, 47, 46.
    fake->ClearCalls();
    Close(view);
    // The velocity window is absent because its one entry was refused: class 46 comes last in the
    // order and has nothing to restore.
    EXPECT_EQ(Written(), (std::vector<int>{kPositionWindow, kPositionRate, kVelocityRate}));
    EXPECT_NEAR(Drive(kVelocityRate), 0.25, 1e-6);
    EXPECT_NEAR(Drive(kPositionRate), 0.5, 1e-6);
    // The window had gone to 0 when the box was unchecked, so 40 shows that closing restored it.
    EXPECT_NEAR(Drive(kPositionWindow), 40, 1e-6);
    EXPECT_EQ(loops.updates.size(), 1u);
}

// With neither exclusive access nor a sufficient level, the view must show changes made on the
// drive and write nothing itself.
TEST_F(AdvancedSettingsTest, WithoutWriteAccessTheValuesFollowTheDrive)
{
    loops.exclusive = false;
    loops.level = 0;
    auto* view = OpenAdvanced();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(timers->IsRunning(view->GetSafeHwnd(), CAdvancedLoopSettingsView::kTimerId));
    // Changes the drive behind the view's back; the models still hold the old values until the
    // timer reads again.
    SetDouble(kVelocityRate, 0.75);
    SetDouble(kPositionWindow, 80);
    SetInt(kPositionWindow, 80);
    fake->ClearCalls();
    // The timers run on a clock moved by hand, so the polling is tested without real waiting.
    timers->Advance(500);
    Pump();
    timers->Advance(500);
    Pump();
    EXPECT_EQ(view->GetDlgItemText(IDC_ALS_VELOCITY_RATE), "75.0");
    // The text depends on the user's units, so the check asks only that it is no longer the old
    // 40.
    EXPECT_NE(view->GetDlgItemText(IDC_ALS_POSITION_WINDOW), "40");
    EXPECT_TRUE(Written().empty());
    Close(view);

    // At access level 2 the view is editable and does not poll.
    loops.level = 2;
    // Exclusive access is still off here, so level 2 alone is enough to make the view editable.
    view = OpenAdvanced();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsTimerRunning());
    Close(view);
}

}  // namespace
}  // namespace loops_test
