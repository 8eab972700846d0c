// The Motion Panel and its status pane offscreen: the page changes and the
// close button halt what runs, the status group follows the page, and the
// status pane shows the drive's values as the server holds them.

#include "app/motion/MotionPanel.h"

#include <QMainWindow>

#include "MotionPanelFixture.h"
#include "app/model/DriveModel.h"
#include "app/model/PowerBoard.h"
#include "app/model/PowerStageSection.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/motion/DynOpExecPane.h"
#include "app/motion/ExecutionStatusPane.h"
#include "app/motion/IndexExecPane.h"
#include "app/motion/JogExecPane.h"
#include "app/motion/MoveEditors.h"
#include "app/motion/PVTExecPane.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

namespace motion_test {
namespace {

// Each test gets a fresh panel, created as a child of a main window that is not shown here. The
// drive adapter, the test timers and the help recorder come from the base fixture, so a test acts
// on the panel or a pane and then reads the recorders to see what reached the drive.
class MotionPanelTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        window = std::make_unique<QMainWindow>();
        panel = std::make_unique<CMotionPanel>();
        // A fatal assertion in SetUp makes the framework skip the test body, so the tests may use
        // the panel without checking it again. TearDown still runs.
        ASSERT_TRUE(panel->Create("Motion Panel", window.get(), CRect(0, 0, 240, 600), TRUE, 32961, WS_CHILD));
    }
    void TearDown() override
    {
        // The panel goes before the window that is its parent, and both go before the base
        // fixture, whose adapter still takes the halts sent while the panel is destroyed.
        // Resetting a panel that a test has already reset does nothing.
        panel.reset();
        window.reset();
        PanelFixture::TearDown();
    }
    // A dynamic relative index that can run: distance, speed and ramps set.
    void MakeRunnableDynamicIndex()
    {
        CDynOpExecPane& dynamic = *panel->GetDynamicPane();
        auto* combo = dynamic.GetDlgItemAs<CComboBox>(IDC_DX_TYPE);
        combo->SetCurSel(1);
        Command(dynamic, 0);  // no command
        // In Win32, SetCurSel sends no notification to the parent, so the selection change is sent
        // by hand. Without it the pane would not learn of the new type.
        dynamic.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DX_TYPE, CBN_SELCHANGE), 0);
        // The cast proves that choice 1 made a relative index; another kind of move would give
        // null. The assertion leaves this helper only, so the calling test goes on with its next
        // line.
        auto* index = dynamic_cast<qvx_drive::RelativeIndex*>(dynamic.GetIndex());
        ASSERT_NE(index, nullptr);
        index->SetDistance(100.0);
        index->SetVelocity(10.0);
        index->SetAcceleration(5.0);
        index->SetDeceleration(5.0);
    }

    // Declared before the panel, so that even plain member destruction, which runs in reverse
    // order, would take the panel first.
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<CMotionPanel> panel;
};

TEST_F(MotionPanelTest, PagesGroupsAndTheStatusGroupOnTheFirstPage)
{
    ASSERT_EQ(panel->GetPagesCount(), 4);
    const char* pages[] = {"Indexes", "Dynamic", "Jog", "PVT"};
    // Page labels and group names are separate texts: the page "Dynamic" holds the group "Dynamic
    // Index".
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(panel->GetPageLabel(i), pages[i]);
    EXPECT_EQ(panel->GetGroupName(panel->GetWindowGroup(panel->GetIndexPane())), "Indexes");
    EXPECT_EQ(panel->GetGroupName(panel->GetWindowGroup(panel->GetDynamicPane())), "Dynamic Index");
    EXPECT_EQ(panel->GetGroupName(panel->GetWindowGroup(panel->GetJogPane())), "Jog");
    EXPECT_EQ(panel->GetGroupName(panel->GetWindowGroup(panel->GetPvtPane())), "PVT");
    EXPECT_EQ(panel->GetGroupName(panel->GetStatusGroup()), "Motion Status");
    EXPECT_EQ(panel->GetGroupPage(panel->GetStatusGroup()), 0);
    EXPECT_EQ(panel->GetWindowGroup(panel->GetStatusPane()), panel->GetStatusGroup());
    EXPECT_TRUE(panel->IsSubscribed());
    // The status pane starts its timer as part of creation; no page was chosen and no drive was
    // set up before this check.
    EXPECT_TRUE(timers->IsRunning(panel->GetStatusPane()->GetSafeHwnd(), CExecutionStatusPane::kTimerId));

    // Help topic 795: on focus without showing, on F1 shown.
    panel->SendMessage(WM_SETFOCUS, 0, 0);
    panel->SendMessage(WM_COMMAND, 57670, 0);
    // The whole list is compared, so a missing, repeated or reordered help request fails too. The
    // two entries differ in their last number only: 0 for the focus, 1 for the command.
    EXPECT_EQ(services.help, (std::vector<PanelServices::Help>{{795, 795, 0}, {795, 795, 1}}));
}

TEST_F(MotionPanelTest, LeavingTheDynamicPageHaltsItsLoopAndTheStatusGroupMovesCaptionedStatus)
{
    // The page is chosen before the loop starts, because a later page change would itself halt the
    // loop.
    panel->SetActivePage(CMotionPanel::kDynamicPage);
    MakeRunnableDynamicIndex();
    // Status 1 is the one the status pane calls "Ready"; the loop button is expected to be enabled
    // from here.
    EngineAt(1);
    CDynOpExecPane& dynamic = *panel->GetDynamicPane();
    ASSERT_TRUE(Enabled(dynamic, ID_MOTION_FORWARD_LOOP));
    Command(dynamic, ID_MOTION_FORWARD_LOOP);
    ASSERT_EQ(dynamic.GetOperation(), ID_MOTION_FORWARD_LOOP);
    // Off the first page the group's caption is the shorter "Status" instead of "Motion Status".
    EXPECT_EQ(panel->GetGroupName(panel->GetStatusGroup()), "Status");
    EXPECT_EQ(panel->GetGroupPage(panel->GetStatusGroup()), CMotionPanel::kDynamicPage);

    // The engine runs; the user goes to the Jog page.
    adapter.params.Define(kEngineStatus, 2);
    Engine().Execute();
    // The journal keeps growing through the test. The mark limits the check to what the page
    // change itself sends.
    const std::size_t mark = adapter.journal.size();
    panel->SetActivePage(CMotionPanel::kJogPage);
    EXPECT_EQ(dynamic.GetOperation(), 0u);
    EXPECT_FALSE(dynamic.IsTimerRunning());
    // A list of one entry: the halt must go out, and it must go out once.
    EXPECT_EQ(Commands(mark), std::vector<std::string>{"2(0)"}) << "the engine's halt";
    // The group number is read again after the move, so the test does not rely on the number it
    // had on the Dynamic page.
    const int group = panel->GetStatusGroup();
    EXPECT_EQ(panel->GetGroupName(group), "Status");
    EXPECT_EQ(panel->GetGroupPage(group), CMotionPanel::kJogPage);
    EXPECT_EQ(panel->GetWindowGroup(panel->GetStatusPane()), group);

    // Choosing the page in front again moves and halts nothing.
    const std::size_t again = adapter.journal.size();
    panel->SetActivePage(CMotionPanel::kJogPage);
    EXPECT_EQ(panel->GetStatusGroup(), group);
    EXPECT_EQ(adapter.journal.size(), again);
}

// The close button must stop a homing run without destroying the panes: the jog pane is still read
// after the press.
TEST_F(MotionPanelTest, ClosingThePanelWhileHomingFromTheJogPageHaltsTheJogPane)
{
    panel->SetActivePage(CMotionPanel::kJogPage);
    CJogExecPane& jog = *panel->GetJogPane();
    ASSERT_TRUE(Enabled(jog, ID_MOTION_HOME));
    Command(jog, ID_MOTION_HOME);
    ASSERT_EQ(jog.GetOperation(), ID_MOTION_HOME);
    // The running timer is checked here so that its absence after the close shows a real change.
    EXPECT_TRUE(timers->IsRunning(jog.GetSafeHwnd(), CJogExecPane::kTimerId));
    EXPECT_TRUE(Enabled(jog, ID_MOTION_HALT));

    const std::size_t mark = adapter.journal.size();
    panel->OnPressCloseButton();
    // The order counts: homing is switched off first and the mode is entered after it, with
    // nothing else in between.
    EXPECT_EQ(JournalFrom(mark), (std::vector<std::string>{"Homing 0", "EnterMode 1 0"}));
    EXPECT_EQ(jog.GetOperation(), 0u);
    EXPECT_FALSE(timers->IsRunning(jog.GetSafeHwnd(), CJogExecPane::kTimerId));
}

// Two ways to go are covered, deleting the panel object and destroying its window while the object
// lives on. Both must send the same two calls as the close button.
TEST_F(MotionPanelTest, DestroyingThePanelHaltsWhatRunsFirst)
{
    panel->SetActivePage(CMotionPanel::kJogPage);
    Command(*panel->GetJogPane(), ID_MOTION_HOME);
    ASSERT_EQ(panel->GetJogPane()->GetOperation(), ID_MOTION_HOME);
    std::size_t mark = adapter.journal.size();
    // The halt has to be sent during destruction, while the jog pane and its link to the drive
    // still exist.
    panel.reset();
    EXPECT_EQ(JournalFrom(mark), (std::vector<std::string>{"Homing 0", "EnterMode 1 0"}));

    // The frame's window going first (the program closing) takes the panes
    // with it: each halts what it runs as it goes.
    panel = std::make_unique<CMotionPanel>();
    // The second panel takes the same window and the same arguments, so the first one must have
    // left the window fit for use.
    ASSERT_TRUE(panel->Create("Motion Panel", window.get(), CRect(0, 0, 240, 600), TRUE, 32961, WS_CHILD));
    panel->SetActivePage(CMotionPanel::kJogPage);
    Command(*panel->GetJogPane(), ID_MOTION_HOME);
    ASSERT_EQ(panel->GetJogPane()->GetOperation(), ID_MOTION_HOME);
    mark = adapter.journal.size();
    // This destroys the window alone; the object stays in the pointer until TearDown resets it.
    panel->DestroyWindow();
    EXPECT_EQ(JournalFrom(mark), (std::vector<std::string>{"Homing 0", "EnterMode 1 0"}));
}

TEST_F(MotionPanelTest, AWorkingUnitsWriteRefreshesThePanesAndTheirUnitTexts)
{
    qvx_drive::TransferManager* manager = Manager();
    // The transfer has to be in the manager before its subscribers can be notified about it.
    manager->EnsureTransfer(50);
    EXPECT_TRUE(manager->NotifySubscribers(50, qvx_drive::TransferManager::kEventWritten));
    // The texts come from the application's translation (none here): the
    // units column is set, the torque row keeps "%".
    EXPECT_EQ(panel->GetStatusPane()->GetUnitText(CExecutionStatusPane::kTorque), "%");
    // Unsubscribing at the end leaves the manager nothing to delete.
    panel.reset();
    // The same notification is sent with the panel gone. A subscription left behind would lead to
    // a destroyed object here.
    EXPECT_TRUE(manager->NotifySubscribers(50, qvx_drive::TransferManager::kEventWritten));
}

// --- Status pane ------------------------------------------------------------

class StatusPaneTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        pane = std::make_unique<CExecutionStatusPane>(&host);
        ASSERT_TRUE(pane->Create(IDD_EXEC_STATUS, &host));
        // Host and pane are both shown, because a tick on a hidden pane reads nothing and the
        // value checks would have nothing to compare.
        host.ShowWindow(SW_SHOW);
        pane->ShowWindow(SW_SHOW);
        pane->SetUnitTexts("rev", "rps");
        Manager()->EnsureTransfer(33);
        // The torque row is the current as a percentage of this rating: a current of 1.0 against
        // 4.0 gives "25.0".
        Drive().GetPowerStage().GetPowerBoard().SetRatedContinuousCurrent(4.0);
    }
    void TearDown() override
    {
        pane->DestroyWindow();
        pane.reset();
        PanelFixture::TearDown();
    }
    // Prepares what the next tick will find: a connected server, an operational drive, the four
    // values and the engine status. Nothing shows until the test advances the timer.
    void Online(int position, double velocity, double current, int error, int engine)
    {
        fake->SetResult("GetConnectionStatus", 1);
        FakePellix::Answer status;
        // 4 is the status with which the pane shows values; the ticks test later uses 3 to blank
        // them.
        status.value = 4;
        fake->SetAnswer("GetParameterValueInt", 0x200000, status);
        FakePellix::Answer a;
        // Position and error are read as integers and travel in the value field; velocity and
        // current are read as doubles and travel in real.
        a.value = position;
        fake->SetAnswer("GetParameterValueInt", 0x3B0000, a);
        a.value = error;
        fake->SetAnswer("GetParameterValueInt", 0x3B0003, a);
        FakePellix::Answer d;
        d.real = velocity;
        fake->SetAnswer("GetParameterValueDouble", 0x320001, d);
        d.real = current;
        fake->SetAnswer("GetParameterValueDouble", 0x20002, d);
        adapter.params.Define(kEngineStatus, engine);
    }
    // The cells in row order: position, velocity, torque, error, engine.
    std::vector<std::string> Values() const
    {
        std::vector<std::string> values;
        for (int row = 0; row < CExecutionStatusPane::kRowCount; ++row)
            values.push_back(pane->GetValueText(row));
        return values;
    }

    std::unique_ptr<CExecutionStatusPane> pane;
};

TEST_F(StatusPaneTest, PositionTextsRoundHalvesAwayFromZeroAndKeepShortFractions)
{
    // -1234.5 is the row that settles the rounding: half up and half to even would both give
    // "-1234", away from zero gives "-1235". Small values keep decimals (0.25 gives "0.250", -12.5
    // gives "-12.50"), while 999.5 rounds up to "1000" without any.
    const struct {
        double value;
        const char* text;
    } rows[] = {{1234.6, "1235"},   {-1234.5, "-1235"}, {0.25, "0.250"}, {-12.5, "-12.50"},
                {99999.4, "99999"}, {-1000.0, "-1000"}, {999.5, "1000"}};
    for (const auto& row : rows)
        EXPECT_EQ(CExecutionStatusPane::FormatPosition(row.value), row.text) << row.value;
    EXPECT_EQ(CExecutionStatusPane::EngineText(1), "Ready");
    EXPECT_EQ(CExecutionStatusPane::EngineText(10), "Bad Function");
    // Numbers above or below the known range must give a text as well, since the status comes from
    // the drive.
    EXPECT_EQ(CExecutionStatusPane::EngineText(16), "Unknown");
    EXPECT_EQ(CExecutionStatusPane::EngineText(-1), "Unknown");
}

TEST_F(StatusPaneTest, TicksShowTheServersValuesAndQueueFreshReads)
{
    EXPECT_EQ(pane->GetUnitText(CExecutionStatusPane::kPosition), "rev");
    EXPECT_EQ(pane->GetUnitText(CExecutionStatusPane::kError), "rev");
    EXPECT_EQ(pane->GetUnitText(CExecutionStatusPane::kVelocity), "rps");
    EXPECT_EQ(pane->GetUnitText(CExecutionStatusPane::kTorque), "%");

    Online(1235, 12.5, 1.0, -3, 2);
    // Calls made during set-up are dropped, so the count below belongs to a single tick.
    fake->ClearCalls();
    timers->Advance(CExecutionStatusPane::kPeriod);
    // Traced by row: 1235 has no decimals, 12.5 gets two, 1.0 of the rated 4.0 is 25.0 percent, -3
    // gets three decimals and status 2 reads "Executing".
    EXPECT_EQ(Values(), (std::vector<std::string>{"1235", "12.50", "25.0", "-3.000", "Executing"}));
    int reads = 0;
    for (const auto& call : fake->Calls())
        reads += call.method == "ReadParameterFromDrive" ? 1 : 0;
    // The engine status is not among the four; the test supplies it through the adapter's
    // parameters.
    EXPECT_EQ(reads, 4) << "position, error, velocity and current read again";

    // Hidden, the pane reads nothing.
    host.ShowWindow(SW_HIDE);
    fake->ClearCalls();
    timers->Advance(CExecutionStatusPane::kPeriod);
    EXPECT_TRUE(fake->Calls().empty());
    host.ShowWindow(SW_SHOW);

    // An engine status past the known ones.
    adapter.params.Define(kEngineStatus, 16);
    timers->Advance(CExecutionStatusPane::kPeriod);
    EXPECT_EQ(pane->GetValueText(CExecutionStatusPane::kEngine), "Unknown");

    // Not operational: every value cell empty.
    FakePellix::Answer status;
    status.value = 3;
    fake->SetAnswer("GetParameterValueInt", 0x200000, status);
    timers->Advance(CExecutionStatusPane::kPeriod);
    // The engine cell is blank as well, although its status is still defined as 16.
    EXPECT_EQ(Values(), std::vector<std::string>(5, ""));

    // A suspend stops the timer and says so in the Engine row.
    pane->SuspendDriveData();
    EXPECT_FALSE(timers->IsRunning(pane->GetSafeHwnd(), CExecutionStatusPane::kTimerId));
    EXPECT_EQ(pane->GetValueText(CExecutionStatusPane::kEngine), "Disconnected");
    // Resuming with false leaves the timer stopped; resuming with true starts it again.
    pane->ResumeDriveData(false);
    EXPECT_FALSE(timers->IsRunning(pane->GetSafeHwnd(), CExecutionStatusPane::kTimerId));
    pane->ResumeDriveData(true);
    EXPECT_TRUE(timers->IsRunning(pane->GetSafeHwnd(), CExecutionStatusPane::kTimerId));
}

TEST_F(StatusPaneTest, AServerFailureIsReportedOnceAndTheTimerKeepsRunning)
{
    fake->SetResult("GetConnectionStatus", 0);
    timers->Advance(CExecutionStatusPane::kPeriod);
    EXPECT_EQ(Values(), std::vector<std::string>(5, "")) << "disconnected";

    fake->Fail("GetConnectionStatus", E_FAIL);
    // Three ticks fail in a row and one box is expected. That total also shows that the plain
    // disconnection before it raised none.
    timers->Advance(CExecutionStatusPane::kPeriod * 3);
    EXPECT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_TRUE(timers->IsRunning(pane->GetSafeHwnd(), CExecutionStatusPane::kTimerId));

    // The failure is lifted first, then Online sets the answers for a working drive.
    fake->RestoreDefaults();
    Online(10, 0.0, 0.0, 0, 1);
    timers->Advance(CExecutionStatusPane::kPeriod);
    EXPECT_EQ(pane->GetValueText(CExecutionStatusPane::kEngine), "Ready");
    // The return to normal adds no box of its own.
    EXPECT_EQ(boxes->ShownBoxes().size(), 1u);
}

}  // namespace
}  // namespace motion_test
