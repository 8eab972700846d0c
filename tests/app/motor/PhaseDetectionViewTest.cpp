// The Phase Detect page offscreen in a main frame, over its real editor, the
// drive models, the transfers and the application's phase detection
// commander on the recording fake server: the timer only with exclusive
// access, the motion restriction emptying and disabling its two numbers, a
// routine that faults ended at the next tick, and closing the page ending a
// running routine and putting the changed settings back.

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

#include "LoopViewFixture.h"
#include "app/editors/PhaseDetectEditor.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveModel.h"
#include "app/model/commander/PhaseDetectCommander.h"
#include "app/motor/MotorServices.h"
#include "app/motor/PhaseDetectionView.h"
#include "app/resources/PhaseDetectResources.h"
#include "platform/ui/Button.h"

namespace {

using namespace kv_resources;
using Field = PhaseDetectEditor::Field;

// Drives the page as a user would: button notifications go in as WM_COMMAND messages and time
// passes only when the test advances its timers. The page reaches the phase detection commander
// through the installed motor services. Effects are read back at three places: the controls, the
// parameters on the fake server, and the drive models. The fixture therefore has to fill the
// models and create the commander before a test opens the page.
constexpr UINT kViewId = 627;
// The phase detection request word of Drive_Control.
constexpr int kRequest = 0x130002;
// Event history word 2: events 53 (phase detection error) and 54 latched.
constexpr int kEventHistory2 = 0x270002;

// Records the senders of document updates and hands out the commander; the remaining calls give
// fixed answers or do nothing.
class PhaseDetectServices : public IMotorServices {
public:
    int GetOptionCode() override { return 0; }
    void InitMotorCommutationFields(CommutationSettings&) override {}
    bool WriteSourceDependentData() override { return true; }
    bool IsDriveEnabled() override { return driveEnabled; }
    void StoreToDrive() override {}
    // Keeps one entry per call, so a test can check both how often the page notified and that it
    // named itself as the sender.
    void UpdateAllDocuments(CView* sender) override { updates.push_back(sender); }
    void SetMotorViewOpen(bool) override {}
    // Ownership stays with the fixture's member; the result is null until SetUp creates the
    // commander and again after TearDown resets it.
    qvx_drive::PhaseDetectCommander* GetPhaseDetectCommander() override { return commander.get(); }

    bool driveEnabled = true;
    std::vector<CView*> updates;
    std::unique_ptr<qvx_drive::PhaseDetectCommander> commander;
};

class PhaseDetectionViewTest : public loops_test::LoopViewRig {
protected:
    // The base set-up comes first because the models, the fake server, the adapter and the clock
    // used below belong to it.
    void SetUp() override
    {
        LoopViewRig::SetUp();
        m_previousMotor = SetMotorServices(&motor);
        AddView(kViewId, "Phase Detect", RUNTIME_CLASS(CPhaseDetectionView));
        for (int cls : {10, 9, 18, 26, 29, 50})
            services.GetTransferManager()->EnsureTransfer(cls);
        // A drive whose motor needs phase detection: no hall sensors, a
        // commutated magnet motor, firmware type 0.
        for (int index : {0, 1}) {
            // Both models get identical values, so a test gets the same starting state whichever
            // index it looks at.
            qvx_drive::DriveModel& model = Model(index);
            qvx_drive::test::GiveEverySignal(model.GetControlBoard().GetBoard());
            model.GetPowerStage().GetDevices().RemoveDeviceForSource(
                qvx_drive::ControlSource(qvx_drive::kSourceHallSensors, 0));
            model.GetControlBoard().GetFirmware().SetModeWord(0);
            model.GetPowerStage().GetMotor().SetCommutated(1);
            model.GetPowerStage().GetMotor().SetDynamicsKind(0);
            // The limits leave room for the pulse current set below: 4.5 lies under both the peak
            // current limit of 12 and the rated 20.
            model.GetPowerStage().GetPowerBoard().SetRatedPeakCurrent(20);
            model.GetPowerStage().GetPowerBoard().SetSwitchingFrequency(10000);
            model.GetMonitoring().GetCurrentIndication().SetPeakCurrentLimit(12);
            qvx_drive::PhaseDetectSettings& settings = model.GetMotion().GetPhaseDetect();
            settings.SetMaximumCurrent(4.5);
            // 0.5 is below pi, so the page opens with the motion restriction ticked; a test that
            // wants it clear has to store a larger value before opening.
            settings.SetMaximumMotion(0.5);
            settings.SetMaximumTime(3.0);
        }
        SetInt(0x30029, 0);
        FakePellix::Answer available;
        available.result = 1;
        fake->SetAnswer("IsAvailable", 0x30029, available);
        // The commander gets bare pointers to the rig's adapter and clock, which is why TearDown
        // destroys it before the rig goes down.
        motor.commander = std::make_unique<qvx_drive::PhaseDetectCommander>(adapter.get(), &loops.clock);
    }
    // The frame is torn down while the commander and services still exist, because a page closing
    // with a running routine needs them to end it. Only then is the commander released, the former
    // services restored and the rig itself taken down.
    void TearDown() override
    {
        FrameTest::TearDown();
        motor.commander.reset();
        SetMotorServices(m_previousMotor);
        LoopViewRig::TearDown();
    }
    CPhaseDetectionView* OpenPage() { return OpenView<CPhaseDetectionView>(kViewId); }
    // Sends only the click notification and leaves the tick of a check box alone, so tests set the
    // state with CheckDlgButton first.
    static void Click(CWnd* view, int id) { view->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // A control that does not exist counts as disabled.
    static bool Enabled(CWnd* view, int id)
    {
        CWnd* control = view->GetDlgItem(id);
        return control != nullptr && control->IsWindowEnabled();
    }
    // Asks the timer service by window and timer id, independently of what the view reports about
    // itself.
    bool TimerRuns(CWnd* view) const { return timers->IsRunning(view->GetSafeHwnd(), CPhaseDetectionView::kTimerId); }

    PhaseDetectServices motor;

private:
    IMotorServices* m_previousMotor = nullptr;
};

TEST_F(PhaseDetectionViewTest, TheTimerRunsOnlyWithExclusiveAccess)
{
    struct Case {
        bool exclusive;
        bool timer;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.exclusive);
        // Set before the page opens, and the page is closed after each case, so each case sees a
        // fresh opening.
        loops.exclusive = c.exclusive;
        CPhaseDetectionView* view = OpenPage();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(TimerRuns(view), c.timer);
        EXPECT_EQ(view->IsTimerRunning(), c.timer);
        if (c.timer)
            EXPECT_EQ(timers->Interval(view->GetSafeHwnd(), CPhaseDetectionView::kTimerId), 1000u);
        Close(view);
    }
}

TEST_F(PhaseDetectionViewTest, RestrictMotionShowsOrEmptiesItsNumbersAndWritesAtOnce)
{
    // Maximum motion above pi: the routine is not restricted, the box clear.
    for (int index : {0, 1})
        Model(index).GetMotion().GetPhaseDetect().SetMaximumMotion(4.0);
    CPhaseDetectionView* view = OpenPage();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgItemText(IDC_PD_START), "Phase Detect");
    EXPECT_TRUE(Enabled(view, IDC_PD_START));
    EXPECT_EQ(view->IsDlgButtonChecked(IDC_PD_RESTRICT_MOTION), BST_UNCHECKED);
    // The model still holds 4.5 here; the page blanks the number instead of showing it, and the
    // same 4.5 appears once the box is ticked.
    EXPECT_EQ(view->GetDlgItemText(IDC_PD_PULSE_CURRENT), "");
    EXPECT_EQ(view->GetDlgItemText(IDC_PD_MAXIMUM_MOTION), "");
    EXPECT_FALSE(Enabled(view, IDC_PD_PULSE_CURRENT));
    EXPECT_FALSE(Enabled(view, IDC_PD_MAXIMUM_MOTION));
    EXPECT_EQ(view->GetDlgItemText(IDC_PD_SETTLING_TIME), "3");
    EXPECT_TRUE(Enabled(view, IDC_PD_SETTLING_TIME));
    EXPECT_TRUE(Enabled(view, IDC_PD_RESTRICT_MOTION));
    EXPECT_TRUE(Enabled(view, IDC_PD_DISABLE_POSITIVE));

    // Ticked: the restriction goes to the drive at once, the numbers show.
    fake->ClearCalls();
    view->CheckDlgButton(IDC_PD_RESTRICT_MOTION, BST_CHECKED);
    Click(view, IDC_PD_RESTRICT_MOTION);
    EXPECT_FALSE(Written().empty()) << "class 29 written at once";
    EXPECT_TRUE(view->IsChanged());
    // Starts at a value the field never takes in this test, so a 0 must come from the editor.
    int restrict = -1;
    ASSERT_TRUE(view->GetPhaseDetectEditor()->GetEnum(Field::kRestrictMotion, restrict));
    EXPECT_EQ(restrict, 0);
    EXPECT_EQ(view->GetDlgItemText(IDC_PD_PULSE_CURRENT), "4.5");
    EXPECT_FALSE(view->GetDlgItemText(IDC_PD_MAXIMUM_MOTION).empty());
    EXPECT_TRUE(Enabled(view, IDC_PD_PULSE_CURRENT));
    EXPECT_TRUE(Enabled(view, IDC_PD_MAXIMUM_MOTION));

    // Cleared again: emptied and disabled.
    view->CheckDlgButton(IDC_PD_RESTRICT_MOTION, BST_UNCHECKED);
    Click(view, IDC_PD_RESTRICT_MOTION);
    EXPECT_EQ(view->GetDlgItemText(IDC_PD_PULSE_CURRENT), "");
    EXPECT_FALSE(Enabled(view, IDC_PD_PULSE_CURRENT));
    EXPECT_FALSE(Enabled(view, IDC_PD_MAXIMUM_MOTION));

    // The boxes are shown inverted (ticked when the field reads 0), and a
    // click leaves the field so that the box reads the same when the page
    // opens again.
    for (int box : {IDC_PD_DISABLE_POSITIVE, IDC_PD_DISABLE_NEGATIVE, IDC_PD_RESTRICT_MOTION}) {
        // The ticked state comes last, so all three boxes are left ticked for the check after the
        // loop.
        for (UINT state : {BST_UNCHECKED, BST_CHECKED}) {
            SCOPED_TRACE(box);
            view->CheckDlgButton(box, state);
            Click(view, box);
            const int field = box == IDC_PD_DISABLE_POSITIVE   ? Field::kDisablePositiveLimit
                              : box == IDC_PD_DISABLE_NEGATIVE ? Field::kDisableNegativeLimit
                                                               : Field::kRestrictMotion;
            int value = -1;
            ASSERT_TRUE(view->GetPhaseDetectEditor()->GetEnum(field, value));
            EXPECT_EQ(value, state == BST_CHECKED ? 0 : 1);
        }
    }
    const UINT restrictState = view->IsDlgButtonChecked(IDC_PD_RESTRICT_MOTION);
    // Reloads the page in place; closing it would put the changed settings back and lose the
    // states to compare.
    view->InitView();
    view->UpdateData(FALSE);
    EXPECT_EQ(view->IsDlgButtonChecked(IDC_PD_RESTRICT_MOTION), restrictState);
    EXPECT_EQ(view->IsDlgButtonChecked(IDC_PD_DISABLE_POSITIVE), BST_CHECKED);
    Close(view);
}

TEST_F(PhaseDetectionViewTest, AFaultedRoutineEndsAtTheNextTick)
{
    CPhaseDetectionView* view = OpenPage();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(TimerRuns(view));
    Click(view, IDC_PD_START);
    EXPECT_EQ(DriveInt(kRequest), 1);
    EXPECT_EQ(view->GetDlgItemText(IDC_PD_START), "End Phase Detect");
    EXPECT_TRUE(Enabled(view, IDC_PD_START));
    // While the routine runs its settings are locked, and only the start button stays usable, now
    // as the way to end it.
    for (int id : {IDC_PD_DISABLE_POSITIVE, IDC_PD_DISABLE_NEGATIVE, IDC_PD_RESTRICT_MOTION, IDC_PD_SETTLING_TIME,
                   IDC_PD_PULSE_CURRENT, IDC_PD_MAXIMUM_MOTION})
        EXPECT_FALSE(Enabled(view, id)) << id;
    // Must hold before front() is called, which is undefined on an empty vector.
    ASSERT_EQ(motor.updates.size(), 1u);
    EXPECT_EQ(motor.updates.front(), view);

    // Still running, nothing latched: the tick keeps it.
    timers->Advance(1000);
    EXPECT_EQ(DriveInt(kRequest), 1);
    EXPECT_EQ(view->GetDlgItemText(IDC_PD_START), "End Phase Detect");

    // Events 53 and 54 latch: the next tick ends the routine.
    SetInt(kEventHistory2, 0x0060);
    timers->Advance(1000);
    EXPECT_EQ(DriveInt(kRequest), 0);
    EXPECT_EQ(view->GetDlgItemText(IDC_PD_START), "Phase Detect");
    EXPECT_TRUE(TimerRuns(view)) << "the timer keeps running";
    Close(view);
}

TEST_F(PhaseDetectionViewTest, ClosingEndsARunningRoutineAndPutsChangedSettingsBack)
{
    CPhaseDetectionView* view = OpenPage();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->IsDlgButtonChecked(IDC_PD_RESTRICT_MOTION), BST_CHECKED);
    view->CheckDlgButton(IDC_PD_RESTRICT_MOTION, BST_UNCHECKED);
    Click(view, IDC_PD_RESTRICT_MOTION);
    // An unrestricted run is stored as a maximum motion above pi, so clearing the box has
    // overwritten the 0.5 from SetUp.
    EXPECT_GT(Model(1).GetMotion().GetPhaseDetect().GetMaximumMotion(), std::numbers::pi);
    // Started after the setting was changed, so a single close has to both end the routine and
    // restore the setting.
    Click(view, IDC_PD_START);
    ASSERT_EQ(DriveInt(kRequest), 1);
    // From here on the checks read the drive and the model, no longer the view.
    Close(view);
    EXPECT_EQ(DriveInt(kRequest), 0) << "the routine never outlives the page";
    EXPECT_NEAR(Model(1).GetMotion().GetPhaseDetect().GetMaximumMotion(), 0.5, 1e-3) << "the snapshot is back";
}

}  // namespace
