// The execution panes of the Motion Panel offscreen: the index pane's list
// and runs, the dynamic pane's editing rule, the jog panes with the held
// toolbar button, and the PVT pane with its file reader.

#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "MotionPanelFixture.h"
#include "app/model/DriveModel.h"
#include "app/model/JoggingSettings.h"
#include "app/model/MotionSection.h"
#include "app/model/PowerBoard.h"
#include "app/model/PowerStageSection.h"
#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/MoveSource.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/RotaryIndex.h"
#include "app/model/motion/Sequence.h"
#include "app/motion/DynMoveEditPane.h"
#include "app/motion/DynOpExecPane.h"
#include "app/motion/IndexExecPane.h"
#include "app/motion/JogEditPane.h"
#include "app/motion/JogExecPane.h"
#include "app/motion/JogToolBar.h"
#include "app/motion/MoveEditors.h"
#include "app/motion/PVTExecPane.h"
#include "app/motion/PaneMoveSource.h"
#include "app/motion/PvtFile.h"
#include "app/resources/MotionResources.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

namespace motion_test {
namespace {

// Gives a move its speed and ramps. Without them an index does not count as valid: index 3 in
// IndexPaneTest is left without a speed and stays out of the list.
template <class Index>
void Ramp(Index& index)
{
    index.SetVelocity(10.0);
    index.SetAcceleration(5.0);
    index.SetDeceleration(5.0);
}

// Reads the rows in list order. A null combo ends the loop at once and gives an empty vector.
std::vector<std::string> ComboTexts(CComboBox* combo)
{
    std::vector<std::string> texts;
    for (int i = 0; combo != nullptr && i < combo->GetCount(); ++i)
        texts.push_back(combo->GetLBText(i));
    return texts;
}

// --- Index pane ---------------------------------------------------------------

class IndexPaneTest : public PanelFixture {
protected:
    // Fills sequences 2 to 7 of the cache before the pane is created, so the pane finds a finished
    // program. Sequence 3 holds an index without speed and sequence 4 no index, which leaves 2, 5,
    // 6 and 7 to be listed.
    void SetUp() override
    {
        PanelFixture::SetUp();
        auto absolute = std::make_unique<qvx_drive::AbsoluteIndex>(2);
        Ramp(*absolute);
        absolute->SetName("Feed");
        Store(2, std::move(absolute));
        auto invalid = std::make_unique<qvx_drive::RelativeIndex>(3);  // no speed
        Store(3, std::move(invalid));
        // A sequence with nothing but a stop step has no index to offer, so number 4 must not show
        // up in the list.
        services.cache.GetSequence(0, 4)->AppendStep(std::make_unique<qvx_drive::Step>(qvx_drive::kStopKind));
        auto rotary = std::make_unique<qvx_drive::RotaryIndex>(5);
        Ramp(*rotary);
        Store(5, std::move(rotary));
        auto registration = std::make_unique<qvx_drive::RegistrationIndex>(6);
        Ramp(*registration);
        // Besides its ramps this index gets a search distance, a capture input and a window
        // status; the tests expect it in the list as Index06.
        registration->SetSearchDistance(500.0);
        registration->SetCaptureInput(1);
        registration->SetWindowStatus(1);
        Store(6, std::move(registration));
        auto relative = std::make_unique<qvx_drive::RelativeIndex>(7);
        Ramp(*relative);
        relative->SetDistance(100.0);
        Store(7, std::move(relative));
        // An unstored change blocks the motion commands, so the flag is cleared once the program
        // is complete. Without this the tests could start from a pane where nothing may run.
        services.cache.SetModified(false);

        pane = std::make_unique<CIndexExecPane>(&host);
        ASSERT_TRUE(pane->CreatePane(&host));
        ASSERT_TRUE(pane->IsReady());
        // Status 1 stands for an idle engine in these tests and 2 for an executing one. Starts
        // need the idle one.
        EngineAt(1);
    }
    // The pane was created on the fixture's host, so its window and object go before the base
    // class takes its own parts down.
    void TearDown() override
    {
        pane->DestroyWindow();
        pane.reset();
        PanelFixture::TearDown();
    }
    // Puts the index into a step and the step into the sequence of the same number. Ownership
    // passes to the cache, so a test that wants the index again asks FindStoredIndex for it.
    void Store(int number, std::unique_ptr<qvx_drive::Index> index)
    {
        auto step = std::make_unique<qvx_drive::MoveStep>();
        step->SetMove(std::move(index));
        services.cache.GetSequence(0, number)->AppendStep(std::move(step));
    }
    CComboBox* Combo() { return pane->GetDlgItemAs<CComboBox>(IDC_IX_MOTION); }
    // Looks the index up by its item data, because rows and numbers differ: index 7 sits in row 3.
    // SetCurSel sends no notification of its own, so CBN_SELCHANGE is sent by hand to make the
    // pane react as it would to a user.
    void Select(int number)
    {
        CComboBox* combo = Combo();
        for (int i = 0; i < combo->GetCount(); ++i) {
            if (combo->GetItemData(i) == CIndexExecPane::ItemData(number))
                combo->SetCurSel(i);
        }
        pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IX_MOTION, CBN_SELCHANGE), 0);
    }
    // Answers the enable states in the fixed order loop reverse, reverse, forward, forward loop,
    // cycle. The expected vectors rely on this order: forward alone is {false, false, true, false,
    // false}.
    std::vector<bool> Motions()
    {
        std::vector<bool> enabled;
        for (UINT id :
             {ID_MOTION_LOOP_REVERSE, ID_MOTION_REVERSE, ID_MOTION_FORWARD, ID_MOTION_FORWARD_LOOP, ID_MOTION_CYCLE})
            enabled.push_back(Enabled(*pane, id));
        return enabled;
    }

    std::unique_ptr<CIndexExecPane> pane;
};

TEST_F(IndexPaneTest, ListsTheValidStoredIndexesByNameOrNumber)
{
    EXPECT_EQ(ComboTexts(Combo()), (std::vector<std::string>{"Feed", "Index05", "Index06", "Index07"}));
    EXPECT_EQ(Combo()->GetCurSel(), -1);
    EXPECT_EQ(pane->GetEditor(), nullptr);
    // Index 7 has no name. The list makes up Index07 for it, while the name field stays empty.
    Select(7);
    ASSERT_NE(pane->GetEditor(), nullptr);
    EXPECT_EQ(pane->GetDlgItemText(IDC_IX_TYPE), "Relative");
    EXPECT_EQ(pane->GetDlgItemText(IDC_IX_NAME), "");
    Select(2);
    EXPECT_EQ(pane->GetDlgItemText(IDC_IX_NAME), "Feed");
    EXPECT_EQ(pane->GetDlgItemText(IDC_IX_TYPE), "Absolute");
    // The display only shows.
    EXPECT_FALSE(pane->GetDisplayPane()->GetDlgItem(IDC_DM_VELOCITY)->IsWindowEnabled());

    // The program changes: the list follows and keeps the selection.
    qvx_drive::Index* feed = CIndexExecPane::FindStoredIndex(2);
    // The stored index itself is renamed. The pane must pick up both the row text and the name
    // field on Refresh, without a new selection.
    feed->SetName("Infeed");
    pane->Refresh();
    EXPECT_EQ(ComboTexts(Combo())[0], "Infeed");
    EXPECT_EQ(pane->GetDlgItemText(IDC_IX_NAME), "Infeed");
}

TEST_F(IndexPaneTest, TheIndexOnShowOutlivesTheProgramItCameFrom)
{
    Select(7);
    ASSERT_NE(pane->GetEditor(), nullptr);
    // A move source announces a change of index 7: the pane shows it.
    qvx_drive::Index* stored = CIndexExecPane::FindStoredIndex(7);
    stored->SetName("Feed 7");
    // The source is registered before it announces, so the pane can hear it. It is a local object,
    // so it is unregistered again before the test ends.
    kv_ii::MoveSource announcer;
    kv_ii::RegisterMoveSource(&announcer);
    announcer.SetMove(stored);
    EXPECT_EQ(pane->GetDlgItemText(IDC_IX_NAME), "Feed 7");
    kv_ii::UnregisterMoveSource(&announcer);

    // The application reloads the drive's program: the old moves are gone
    // while the pane still shows index 7 and its rules run.
    services.cache.ClearSequences();
    // The rule now runs although the cache has dropped its moves, so the pane must not lean on the
    // cache's object for the index it shows. The pointer called stored must not be used from here
    // on. Refresh then empties the list and drops the editor, and Forward goes off.
    EXPECT_TRUE(Enabled(*pane, ID_MOTION_FORWARD));
    pane->Refresh();
    EXPECT_TRUE(ComboTexts(Combo()).empty());
    EXPECT_EQ(pane->GetEditor(), nullptr);
    EXPECT_FALSE(Enabled(*pane, ID_MOTION_FORWARD));
}

// Walks through the index types first and then through the conditions that block a start,
// comparing the five motion commands as a whole each time.
TEST_F(IndexPaneTest, CommandsFollowTheIndexTypeAndTheProgramState)
{
    const std::vector<bool> none(5, false);
    const std::vector<bool> forwardOnly = {false, false, true, false, false};
    const std::vector<bool> all(5, true);
    EXPECT_EQ(Motions(), none) << "no index shown";

    // An absolute index: Forward only, and only where the drive may move
    // forward (absolute position valid).
    Select(2);
    EXPECT_EQ(Motions(), none);
    // The event is the one thing changed between the two expectations, so it alone turns Forward
    // on for the absolute index.
    SetEvent(96, true);
    EXPECT_EQ(Motions(), forwardOnly);
    Select(5);
    EXPECT_EQ(Motions(), forwardOnly) << "rotary";
    Select(6);
    EXPECT_EQ(Motions(), forwardOnly) << "registration";
    Select(7);
    EXPECT_EQ(Motions(), all) << "relative";
    // Home is offered beside the five motions. Halt stays off because nothing is running yet.
    EXPECT_TRUE(Enabled(*pane, ID_MOTION_HOME));
    EXPECT_FALSE(Enabled(*pane, ID_MOTION_HALT));

    // Unstored changes, a busy engine, no drive enable, no exclusive
    // access: nothing runs.
    services.cache.SetModified(true);
    // Each blocking condition is set alone and taken back before the next, so a failure points to
    // one cause. The final check with everything restored shows that no block sticks.
    EXPECT_EQ(Motions(), none);
    services.cache.SetModified(false);
    EngineAt(2);
    EXPECT_EQ(Motions(), none);
    EngineAt(1);
    services.driveEnabled = false;
    EXPECT_EQ(Motions(), none);
    // Losing the drive enable takes Home away as well, not just the five index motions.
    EXPECT_FALSE(Enabled(*pane, ID_MOTION_HOME));
    services.driveEnabled = true;
    services.exclusive = false;
    EXPECT_EQ(Motions(), none);
    services.exclusive = true;
    EXPECT_EQ(Motions(), all);
}

// Follows one cycle over several turns. Forward runs start from the stored program, while reverse
// runs send a reversed copy first, so the send counter goes 0, 1, 1, 2 over the four starts.
TEST_F(IndexPaneTest, CycleMotionAlternatesReverseAndForwardUntilHalt)
{
    Select(7);
    // The mark is the journal's length at this moment. Commands(mark) then looks at what was added
    // later, so it is taken anew before each step that is checked.
    std::size_t mark = adapter.journal.size();
    Command(*pane, ID_MOTION_CYCLE);
    ASSERT_EQ(pane->GetOperation(), ID_MOTION_CYCLE);
    EXPECT_TRUE(timers->IsRunning(pane->GetSafeHwnd(), CIndexExecPane::kTimerId));
    EXPECT_FALSE(pane->GetDlgItem(IDC_IX_MOTION)->IsWindowEnabled()) << "the list waits for the run";
    // Searches for the start command of index 7 instead of comparing the whole list, which leaves
    // room for other commands sent along with a forward start.
    const auto started = [](const std::vector<std::string>& commands) {
        return std::find(commands.begin(), commands.end(), "1(7)") != commands.end();
    };
    EXPECT_TRUE(started(Commands(mark))) << "forward: the program from the index's step";
    EXPECT_EQ(PanelTestImage::sent, 0);

    // Sets the status the drive will answer and then lets exactly one timer period pass. The order
    // matters: the pane must find the new status when its timer fires.
    const auto tick = [&](int status) {
        adapter.params.Define(kEngineStatus, status);
        timers->Advance(CIndexExecPane::kPeriod);
    };
    // Executing: nothing new. Idle: the reversed copy goes as the dynamic step.
    mark = adapter.journal.size();
    tick(2);
    // Status 2 means the run is still going, so the tick may not send a command.
    EXPECT_TRUE(Commands(mark).empty());
    tick(1);
    // Going from executing to idle turns the cycle round. The exact comparison holds here because
    // the reverse start is a single command.
    EXPECT_EQ(Commands(mark), std::vector<std::string>{"4(0)"});
    EXPECT_EQ(PanelTestImage::sent, 1);
    // Idle again: forward through the program.
    mark = adapter.journal.size();
    tick(1);
    EXPECT_TRUE(started(Commands(mark)));
    EXPECT_EQ(PanelTestImage::sent, 1);
    mark = adapter.journal.size();
    tick(1);
    EXPECT_EQ(Commands(mark), std::vector<std::string>{"4(0)"});
    EXPECT_EQ(PanelTestImage::sent, 2);

    // Halt while executing halts the engine and ends the cycle.
    adapter.params.Define(kEngineStatus, 2);
    // The last tick left the status at 1. It has been set to 2 above, and the engine is run once
    // before Halt is looked at, so the halt is tried on an executing engine.
    Engine().Execute();
    EXPECT_TRUE(Enabled(*pane, ID_MOTION_HALT));
    mark = adapter.journal.size();
    Command(*pane, ID_MOTION_HALT);
    EXPECT_EQ(Commands(mark), std::vector<std::string>{"2(0)"});
    EXPECT_EQ(pane->GetOperation(), 0u);
    EXPECT_FALSE(timers->IsRunning(pane->GetSafeHwnd(), CIndexExecPane::kTimerId));
    EXPECT_TRUE(pane->GetDlgItem(IDC_IX_MOTION)->IsWindowEnabled());
    // A run that starts, turns and is halted in the normal way shows no message.
    EXPECT_TRUE(boxes->ShownBoxes().empty());
}

TEST_F(IndexPaneTest, AFailedStartSaysSoAndAServerFailureHaltsAndIsReportedOnce)
{
    Select(7);
    // The drive refuses the start (no start in the engine word).
    adapter.params.Define(0x6F0000, 0xFF02);
    Command(*pane, ID_MOTION_FORWARD);
    EXPECT_EQ(pane->GetOperation(), 0u);
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "Index start failed.");
    // The refused start is taken back, otherwise the loop below could not start and the server
    // failure would never meet a running operation.
    adapter.params.Define(0x6F0000, 0);

    // Forward Loop runs; the server fails in a tick: Halt, one report.
    Command(*pane, ID_MOTION_FORWARD_LOOP);
    ASSERT_EQ(pane->GetOperation(), ID_MOTION_FORWARD_LOOP);
    adapter.params.Throw(0x406F0000, qvx_test::FakeParamTransfer::kRead, E_FAIL);
    // Three periods pass with the failure in place, yet just one report may come. The first
    // failing tick has to stop the timer, so the later periods have nothing to fire.
    timers->Advance(CIndexExecPane::kPeriod * 3);
    EXPECT_EQ(pane->GetOperation(), 0u);
    EXPECT_FALSE(timers->IsRunning(pane->GetSafeHwnd(), CIndexExecPane::kTimerId));
    // One box comes from the refused start and one from the server failure.
    EXPECT_EQ(boxes->ShownBoxes().size(), 2u);
}

TEST_F(IndexPaneTest, HaltGoesWhateverTheStatusLastReadAndOneThatCannotBeSentIsTold)
{
    Select(7);
    // The loop restarted the engine after the status was last read as Ready.
    Command(*pane, ID_MOTION_FORWARD_LOOP);
    ASSERT_EQ(pane->GetOperation(), ID_MOTION_FORWARD_LOOP);
    // The mark is taken after the start, so the expected list holds the halt command alone.
    const std::size_t mark = adapter.journal.size();
    Command(*pane, ID_MOTION_HALT);
    EXPECT_EQ(Commands(mark), std::vector<std::string>{"2(0)"});
    EXPECT_EQ(pane->GetOperation(), 0u);

    // No engine to halt through, then no homing commander.
    Command(*pane, ID_MOTION_FORWARD_LOOP);
    // The helper checks a halt that cannot go out. Home must be startable right after it, so the
    // failed halt may not leave the pane stuck in the loop.
    ExpectHaltNotSent(*pane);
    Command(*pane, ID_MOTION_HOME);
    ASSERT_EQ(pane->GetOperation(), ID_MOTION_HOME);
    ExpectHaltNotSent(*pane);
}

// --- Dynamic pane -------------------------------------------------------------

class DynamicPaneTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        pane = std::make_unique<CDynOpExecPane>(&host);
        ASSERT_TRUE(pane->CreatePane(&host));
        ASSERT_TRUE(pane->IsReady());
        EngineAt(1);
    }
    void TearDown() override
    {
        pane->DestroyWindow();
        pane.reset();
        PanelFixture::TearDown();
    }
    // The argument is a row of the type list: the tests use 0 for Absolute and 1 for Relative. The
    // notification is sent by hand because SetCurSel does not raise it.
    void ChooseType(int item)
    {
        pane->GetDlgItemAs<CComboBox>(IDC_DX_TYPE)->SetCurSel(item);
        pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DX_TYPE, CBN_SELCHANGE), 0);
    }
    // Switches the pane to a relative index and makes it ready to run, with a distance of 50. The
    // answer is null when the pane holds no relative index, so callers assert it. Ask the pane
    // again after another type change instead of keeping the pointer.
    qvx_drive::RelativeIndex* Relative()
    {
        ChooseType(1);
        auto* index = dynamic_cast<qvx_drive::RelativeIndex*>(pane->GetIndex());
        if (index != nullptr) {
            Ramp(*index);
            index->SetDistance(50.0);
        }
        return index;
    }
    // Takes the type list and the velocity field together: both must be enabled for a true answer,
    // and one disabled control is enough for false.
    bool Editable()
    {
        return pane->GetDlgItem(IDC_DX_TYPE)->IsWindowEnabled() != FALSE &&
               pane->GetDisplayPane()->GetDlgItem(IDC_DM_VELOCITY)->IsWindowEnabled() != FALSE;
    }

    std::unique_ptr<CDynOpExecPane> pane;
};

TEST_F(DynamicPaneTest, EditingIsOffWhileAMoveRunsAndWithoutADrive)
{
    ASSERT_NE(dynamic_cast<qvx_drive::AbsoluteIndex*>(pane->GetIndex()), nullptr) << "Absolute first";
    EXPECT_TRUE(Editable());
    // A relative index with ramps and a distance can be started at once; the absolute index shown
    // first would need more set up.
    ASSERT_NE(Relative(), nullptr);
    ASSERT_TRUE(Enabled(*pane, ID_MOTION_FORWARD));
    Command(*pane, ID_MOTION_FORWARD);
    ASSERT_EQ(pane->GetOperation(), ID_MOTION_FORWARD);
    // The dynamic index is not part of the stored program, so even a forward run has to send it
    // first.
    EXPECT_EQ(PanelTestImage::sent, 1);
    EXPECT_FALSE(Editable());
    Command(*pane, ID_MOTION_HALT);
    EXPECT_EQ(pane->GetOperation(), 0u);
    EXPECT_TRUE(Editable());

    // Homing leaves the fields editable.
    Command(*pane, ID_MOTION_HOME);
    ASSERT_EQ(pane->GetOperation(), ID_MOTION_HOME);
    // The enables are worked out again while homing is under way, so the check does not see a
    // state left from before.
    pane->RefreshEnables();
    EXPECT_TRUE(Editable());
    Command(*pane, ID_MOTION_HALT);

    // A run ends when the engine is idle again.
    Command(*pane, ID_MOTION_REVERSE);
    ASSERT_EQ(pane->GetOperation(), ID_MOTION_REVERSE);
    adapter.params.Define(kEngineStatus, 1);
    // One period with an idle engine is enough to end a single run and give the fields back.
    timers->Advance(CDynOpExecPane::kPeriod);
    EXPECT_EQ(pane->GetOperation(), 0u);
    EXPECT_TRUE(Editable());

    // With connection status 0 the pane counts as having no drive. The fields follow on Refresh.
    fake->SetResult("GetConnectionStatus", 0);
    pane->Refresh();
    EXPECT_FALSE(Editable());
}

TEST_F(DynamicPaneTest, ChangingTheTypeDiscardsTheTargetKeepsTheRampsAndAFailedStoreSaysSo)
{
    qvx_drive::RelativeIndex* first = Relative();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDistance(), 50.0);
    // Going to Absolute and back makes a new relative index. Its distance falls from 50 to 0,
    // while velocity 10 and both ramps of 5 are carried over.
    ChooseType(0);
    ChooseType(1);
    auto* again = dynamic_cast<qvx_drive::RelativeIndex*>(pane->GetIndex());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetDistance(), 0.0);
    EXPECT_EQ(again->GetVelocity(), 10.0);
    EXPECT_EQ(again->GetAcceleration(), 5.0);
    EXPECT_EQ(again->GetDeceleration(), 5.0);

    Ramp(*again);
    again->SetDistance(10.0);
    // The download is made to fail, so the run must end before any motion starts: no operation
    // remains, one message is shown and the fields are free again.
    PanelTestImage::sendSucceeds = false;
    Command(*pane, ID_MOTION_FORWARD_LOOP);
    EXPECT_EQ(pane->GetOperation(), 0u);
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "Index download failed.");
    EXPECT_TRUE(Editable());
}

// --- Jog panes ------------------------------------------------------------------

TEST_F(DynamicPaneTest, HaltGoesWhateverTheStatusLastReadAndOneThatCannotBeSentIsTold)
{
    // This test still works on the dynamic pane. A relative index is set up first because the
    // forward loop needs a runnable move.
    ASSERT_NE(Relative(), nullptr);
    Command(*pane, ID_MOTION_FORWARD_LOOP);
    ASSERT_EQ(pane->GetOperation(), ID_MOTION_FORWARD_LOOP);
    const std::size_t mark = adapter.journal.size();
    Command(*pane, ID_MOTION_HALT);
    EXPECT_EQ(Commands(mark), std::vector<std::string>{"2(0)"});
    EXPECT_TRUE(Editable()) << "the run ended";

    Command(*pane, ID_MOTION_FORWARD_LOOP);
    ExpectHaltNotSent(*pane);
    // The fields come back even when the halt could not be sent, so the pane treats the run as
    // ended in that case too.
    EXPECT_TRUE(Editable());
}

// Sets up the jog pane in a window that is really shown. The tests need the tool bar laid out,
// since they press its buttons by position.
class JogPaneTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        Manager()->EnsureTransfer(23);
        // Both models get the same speeds, because a difference between them counts as an
        // unapplied edit and switches Reverse and Forward off. Velocities 1 and 3 are non-zero, so
        // these two are listed.
        SetJog(Drive(), {0.0, 100.0, 0.0, 50.0}, 4);
        SetJog(Edited(), {0.0, 100.0, 0.0, 50.0}, 4);
        window = std::make_unique<QMainWindow>();
        window->resize(400, 400);
        pane = std::make_unique<CJogExecPane>(&host, &context);
        ASSERT_TRUE(pane->CreatePane(&host));
        ASSERT_TRUE(pane->IsReady());
        host.ShowWindow(SW_SHOW);
        pane->ShowWindow(SW_SHOW);
        // Button positions are taken from the laid out tool bar, so the set up waits until the
        // window is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.GetWidget()));
    }
    void TearDown() override
    {
        pane->DestroyWindow();
        pane.reset();
        window.reset();
        PanelFixture::TearDown();
    }
    // Writes all four speeds whatever the count says, so the vector must have at least four
    // entries even for a drive with two velocities. Both ramps are fixed at 10.
    static void SetJog(qvx_drive::DriveModel& model, std::vector<double> speeds, int count)
    {
        qvx_drive::JoggingSettings& jog = model.GetMotion().GetJogging();
        jog.SetJogSpeedCount(count);
        jog.SetJogSpeed0(speeds[0]);
        jog.SetJogSpeed1(speeds[1]);
        jog.SetJogSpeed2(speeds[2]);
        jog.SetJogSpeed3(speeds[3]);
        jog.SetJogAcceleration(10.0);
        jog.SetJogDeceleration(10.0);
    }
    CComboBox* Combo() { return pane->GetDlgItemAs<CComboBox>(IDC_JX_JOG); }
    // Goes from the command to the bar's action and on to the widget that shows it. The answer is
    // null when the bar has no such action or shows it with something other than a tool button.
    QToolButton* Button(UINT id)
    {
        CJogToolBar& bar = pane->GetJogToolBar();
        QAction* action = bar.GetButtonAction(bar.CommandToIndex(id));
        return action ? qobject_cast<QToolButton*>(bar.GetToolBar()->widgetForAction(action)) : nullptr;
    }
    // The bar's own point over a button.
    LPARAM At(UINT id)
    {
        QToolButton* button = Button(id);
        // The mouse messages go to the bar and not to the button, so the button's centre has to be
        // turned into bar coordinates before it is packed.
        const QPoint p = button->mapTo(pane->GetJogToolBar().GetToolBar(), button->rect().center());
        return MAKELPARAM(p.x(), p.y());
    }
    // Keeps the jog commands and the entering and leaving of mode 0, in journal order. Other lines
    // are dropped so that they cannot disturb the exact comparisons. The search from position 0 is
    // a test for the beginning of the line.
    std::vector<std::string> Jogs(std::size_t from) const
    {
        std::vector<std::string> jogs;
        for (const std::string& line : JournalFrom(from)) {
            if (line.rfind("Jog ", 0) == 0 || line.rfind("EnterMode 0", 0) == 0)
                jogs.push_back(line);
        }
        return jogs;
    }
    // Selects the second listed velocity and makes Reverse and Forward usable.
    void Ready()
    {
        // Row 1 of the list is velocity 3, since the zero velocities are left out. That is why the
        // expected jog commands end in 3.
        Combo()->SetCurSel(1);
        pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JX_JOG, CBN_SELCHANGE), 0);
        ASSERT_TRUE(Enabled(*pane, ID_MOTION_FORWARD));
    }

    FakeContext context;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<CJogExecPane> pane;
};

TEST_F(JogPaneTest, TheListOmitsZeroVelocitiesAndAllZeroOffersNoJog)
{
    // The speeds 0, 100, 0, 50 leave the numbers 1 and 3, which are the positions in the full set
    // and not row numbers.
    EXPECT_EQ(ComboTexts(Combo()), (std::vector<std::string>{"1", "3"}));
    Combo()->SetCurSel(1);
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JX_JOG, CBN_SELCHANGE), 0);
    EXPECT_TRUE(Enabled(*pane, ID_MOTION_FORWARD));
    EXPECT_TRUE(Enabled(*pane, ID_MOTION_REVERSE));
    EXPECT_FALSE(Enabled(*pane, ID_MOTION_HALT));

    // Both models are zeroed alike. Changing just one would look like an unapplied edit, and the
    // commands would then be off for another reason than the one tested.
    SetJog(Drive(), {0.0, 0.0, 0.0, 0.0}, 4);
    SetJog(Edited(), {0.0, 0.0, 0.0, 0.0}, 4);
    pane->Reload();
    EXPECT_TRUE(ComboTexts(Combo()).empty());
    EXPECT_FALSE(Enabled(*pane, ID_MOTION_FORWARD));
    EXPECT_FALSE(Enabled(*pane, ID_MOTION_REVERSE));
}

TEST_F(JogPaneTest, SlidingFromForwardOntoReverseAndReleasingThereStopsAndStartsNoReverseJog)
{
    Ready();
    CJogToolBar& bar = pane->GetJogToolBar();
    const std::size_t mark = adapter.journal.size();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(ID_MOTION_FORWARD));
    EXPECT_EQ(pane->GetOperation(), ID_MOTION_FORWARD);
    // The first number after Jog is 1 for forward, 2 for reverse and 0 for stop; the second is the
    // velocity chosen. The mode is entered before the jog starts.
    EXPECT_EQ(Jogs(mark), (std::vector<std::string>{"EnterMode 0 1", "Jog 1 3"}));
    bar.SetHot(ID_MOTION_FORWARD, false);
    EXPECT_EQ(pane->GetOperation(), ID_MOTION_FORWARD) << "still on Forward";
    // Moving onto another button ends the jog at once, before the mouse is released. The release
    // that follows must find nothing left to do.
    bar.SetHot(ID_MOTION_REVERSE, false);
    EXPECT_EQ(pane->GetOperation(), 0u);
    bar.SendMessage(WM_LBUTTONUP, 0, At(ID_MOTION_REVERSE));
    // Compared from the same mark as before: exactly one stop has been added, and no Jog 2 that
    // would show a reverse start.
    EXPECT_EQ(Jogs(mark), (std::vector<std::string>{"EnterMode 0 1", "Jog 1 3", "Jog 0 0", "EnterMode 0 0"}));
    EXPECT_EQ(pane->GetOperation(), 0u);
}

TEST_F(JogPaneTest, AnyEndOfThePressStopsTheJogAtOnce)
{
    Ready();
    CJogToolBar& bar = pane->GetJogToolBar();
    // The whole life of one reverse jog: enter the mode, jog, stop, leave the mode. Every section
    // below must end with exactly this, so a missing stop fails as much as a second one.
    const std::vector<std::string> jogAndStop = {"EnterMode 0 1", "Jog 2 3", "Jog 0 0", "EnterMode 0 0"};

    // Released outside the bar.
    std::size_t mark = adapter.journal.size();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(ID_MOTION_REVERSE));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2000, 2000));
    EXPECT_EQ(Jogs(mark), jogAndStop);

    // The bar loses the mouse.
    mark = adapter.journal.size();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(ID_MOTION_REVERSE));
    bar.SendMessage(WM_CAPTURECHANGED, 0, 0);
    EXPECT_EQ(Jogs(mark), jogAndStop);

    // The window is deactivated while the button is held (a real press).
    mark = adapter.journal.size();
    QToolButton* reverse = Button(ID_MOTION_REVERSE);
    ASSERT_NE(reverse, nullptr);
    // The press goes to the button widget itself through Qt's event path, unlike the other
    // sections, which send the message to the bar.
    QTest::mousePress(reverse, Qt::LeftButton, Qt::NoModifier, reverse->rect().center());
    EXPECT_EQ(pane->GetOperation(), ID_MOTION_REVERSE);
    QEvent deactivate(QEvent::WindowDeactivate);
    // The event goes to the top-level window around the host, since that is what gets deactivated.
    // sendEvent returns after the event is handled, so the stop can be checked straight away.
    QCoreApplication::sendEvent(host.GetWidget()->window(), &deactivate);
    EXPECT_EQ(Jogs(mark), jogAndStop);
    EXPECT_EQ(pane->GetOperation(), 0u);
    QTest::mouseRelease(reverse, Qt::LeftButton, Qt::NoModifier, reverse->rect().center());
    EXPECT_EQ(Jogs(mark), jogAndStop) << "the late release stops nothing again";

    // The application goes inactive.
    mark = adapter.journal.size();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(ID_MOTION_REVERSE));
    // The FALSE in the first parameter says that the application is losing activation.
    bar.SendMessage(WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(Jogs(mark), jogAndStop);

    // The rule fails while jogging (the drive is disabled).
    mark = adapter.journal.size();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(ID_MOTION_REVERSE));
    services.driveEnabled = false;
    // Taking the drive enable away does nothing by itself here; UpdateCommands runs the rule
    // again, which stops the jog. The bar must forget its held button as well, shown by 0.
    pane->UpdateCommands();
    EXPECT_EQ(Jogs(mark), jogAndStop);
    EXPECT_EQ(bar.GetHeldButton(), 0);
}

TEST_F(JogPaneTest, AJogStopThatCannotBeSentIsTold)
{
    Ready();
    CJogToolBar& bar = pane->GetJogToolBar();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(ID_MOTION_FORWARD));
    ASSERT_EQ(pane->GetOperation(), ID_MOTION_FORWARD);
    ExpectHaltNotSent(*pane);
    // Ends the press begun above, so the down message has its matching up before the pane is
    // destroyed.
    bar.SendMessage(WM_LBUTTONUP, 0, At(ID_MOTION_FORWARD));
}

TEST_F(JogPaneTest, AnUnappliedJogEditDisablesReverseAndForwardUntilAppliedOrDiscarded)
{
    Ready();
    // Speed 1 goes from 100 to 120 in the edited model, although velocity 3 is the one selected.
    // An edit anywhere in the jog settings is enough to block the commands.
    Edited().GetMotion().GetJogging().SetJogSpeed1(120.0);
    EXPECT_FALSE(Enabled(*pane, ID_MOTION_FORWARD));
    EXPECT_FALSE(Enabled(*pane, ID_MOTION_REVERSE));
    // A press on a disabled button starts nothing.
    const std::size_t mark = adapter.journal.size();
    // The message is sent straight to the bar, so the bar has to turn the press down itself.
    pane->GetJogToolBar().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(ID_MOTION_FORWARD));
    EXPECT_TRUE(Jogs(mark).empty());
    // Copying the drive's settings back makes the models equal again, which is what a discard
    // comes to.
    Edited().GetMotion().GetJogging().CopyFrom(Drive().GetMotion().GetJogging());
    EXPECT_TRUE(Enabled(*pane, ID_MOTION_FORWARD));
}

// Adds the edit pane to the jog fixture. It is created on demand and not in SetUp, because the
// tests first put the speeds and the count it should show into the edited model.
class JogEditPaneTest : public JogPaneTest {
protected:
    // Answers null when the pane cannot be created. The fixture keeps ownership, so the pointer is
    // good until edit is reset.
    CJogEditPane* MakeEditPane()
    {
        edit = std::make_unique<CJogEditPane>(&host, &context);
        if (!edit->CreatePane(&host))
            return nullptr;
        edit->ShowWindow(SW_SHOW);
        return edit.get();
    }
    void TearDown() override
    {
        // The edit pane may be missing, either because a test made none or because it has
        // destroyed it already. It goes before the jog fixture takes away the host it was created
        // on.
        if (edit) {
            edit->DestroyWindow();
            edit.reset();
        }
        JogPaneTest::TearDown();
    }
    std::unique_ptr<CJogEditPane> edit;
};

TEST_F(JogEditPaneTest, ADriveWithTwoVelocitiesShowsTwoRowsWithTheRampsMovedUp)
{
    SetJog(Edited(), {10.0, 20.0, 0.0, 0.0}, 2);
    CRect v2;
    // The local name hides the fixture's member pane, which is the jog execution pane.
    CJogEditPane* pane = MakeEditPane();
    ASSERT_NE(pane, nullptr);
    CWnd* velocity2 = pane->GetDlgItem(IDC_JE_V2);
    // A hidden control still has a rectangle, so the place of the third velocity row can be
    // measured and compared. Both rectangles are turned into the pane's coordinates first.
    velocity2->GetWindowRect(&v2);
    pane->ScreenToClient(&v2);
    CRect accel;
    pane->GetDlgItem(IDC_JE_ACCEL)->GetWindowRect(&accel);
    pane->ScreenToClient(&accel);
    EXPECT_FALSE(velocity2->IsWindowVisible());
    EXPECT_FALSE(pane->GetDlgItem(IDC_JE_V3_LABEL)->IsWindowVisible());
    EXPECT_TRUE(pane->GetDlgItem(IDC_JE_V1_LABEL)->IsWindowVisible());
    // With two velocities the rows for numbers 2 and 3 are hidden, and the acceleration takes the
    // place where row 2 would begin.
    EXPECT_EQ(accel.top, v2.top);
    EXPECT_FALSE(pane->GetDlgItemText(IDC_JE_V1).empty());
}

TEST_F(JogEditPaneTest, RetypingAValueCountsAsAChangeAndAnInvalidJogAsksBeforeAPartialSave)
{
    SetJog(Edited(), {1000.0, 20.0, 5.0, 6.0}, 4);
    CJogEditPane* pane = MakeEditPane();
    ASSERT_NE(pane, nullptr);
    host.GetWidget()->activateWindow();
    CWnd* velocity0 = pane->GetDlgItem(IDC_JE_V0);
    const std::string shown = velocity0->GetWindowText();
    ASSERT_FALSE(shown.empty());
    // The text must have no decimal point yet. Adding .0 below then writes the same number in
    // another form, and not a broken one.
    ASSERT_EQ(shown.find('.'), std::string::npos);
    EXPECT_FALSE(pane->GetEditor()->IsModified());
    velocity0->SetFocus();
    // Focus arrives through the event loop, so the test waits for it, up to ten seconds, before
    // typing. The host was activated above for the same reason.
    ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == velocity0; }, 10000));
    velocity0->SetWindowText(shown + ".0");
    CWnd* velocity1 = pane->GetDlgItem(IDC_JE_V1);
    // The edit is taken over when the field loses the focus, so the test moves to the next field
    // before looking at the result. The text is then back in its usual form, yet the editor counts
    // as modified.
    velocity1->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == velocity1; }, 10000));
    EXPECT_TRUE(pane->GetEditor()->IsModified()) << "another written form of the same number";
    EXPECT_EQ(velocity0->GetWindowText(), shown);

    // The jog's velocities all zero: Validate asks.
    qvx_drive::JoggingSettings& edited = Edited().GetMotion().GetJogging();
    SetJog(Edited(), {0.0, 0.0, 0.0, 0.0}, 4);
    // The model was changed behind the pane's back. Announcing a read of transfer 23, the one set
    // up in SetUp, makes the pane load the zero speeds.
    Manager()->NotifySubscribers(23, qvx_drive::TransferManager::kEventRead);
    // The answer is laid ready before Validate, which asks while it runs. No makes it answer false
    // and Yes true, with one box for each call.
    boxes->Answer(IDNO);
    EXPECT_FALSE(pane->Validate());
    boxes->Answer(IDYES);
    EXPECT_TRUE(pane->Validate());
    ASSERT_EQ(boxes->ShownBoxes().size(), 2u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "Jogging parameters are invalid. Continue with partial save?");

    // Going without an apply drops the edits.
    edit->DestroyWindow();
    edit.reset();
    // The reference points into the edited model and not into the pane, so it can still be used.
    // The zero speeds must have given way to the drive's own values.
    EXPECT_TRUE(edited.Equals(Drive().GetMotion().GetJogging()));
}

// --- PVT --------------------------------------------------------------------------

class PvtFileTest : public ::testing::Test {
protected:
    // Writes the text without translating line ends, so a row can hold its own carriage return.
    // The file is closed when the local object goes, before the caller reads the path. A failed
    // open is an EXPECT because ASSERT cannot be used in a function that returns a value.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = dir.path().toStdString() + "/" + name;
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }
    // The directory and its files are removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(PvtFileTest, TheFileFormatAsATable)
{
    using R = kv_motion::PvtReadResult;
    using Point = qvx_drive::PVTCommander::Point;
    // Each row gives a file text, the expected result and the points passed on. An empty field
    // does not hold its place: in 1000;;2000;500 the 2000 becomes the velocity and 500 the time.
    // Times are cut toward zero, so 7.9 gives 7 and -2.5 gives -2. An empty line ends the reading,
    // and what follows it is ignored without an error.
    const struct {
        const char* what;
        const char* text;
        R result;
        std::vector<std::tuple<double, double, int>> points;
    } rows[] = {
        {"three points",
         "0;0;0\n1000;2000;100\n2000;0;100\n",
         R::kRead,
         {{0, 0, 0}, {1000, 2000, 100}, {2000, 0, 100}}},
        {"last line empty", "1;2;3\n4;5;6\n\n", R::kRead, {{1, 2, 3}, {4, 5, 6}}},
        {"empty line in the middle", "1;2;3\n\n4;5;6\n", R::kRead, {{1, 2, 3}}},
        {"separators only end it", "1;2;3\n;;\n4;5;6\n", R::kRead, {{1, 2, 3}}},
        {"empty field skipped", "1000;;2000;500\n", R::kRead, {{1000, 2000, 500}}},
        {"missing time is 0", "1000;2000\n", R::kRead, {{1000, 2000, 0}}},
        {"fourth field ignored", "1;2;3;junk\n", R::kRead, {{1, 2, 3}}},
        {"leading blanks", " 1; 2;\t3\r\n", R::kRead, {{1, 2, 3}}},
        {"exponent, time cut", "1e3;2;7.9\n", R::kRead, {{1000, 2, 7}}},
        {"negative time cut toward zero", "1;0;-2.5\n", R::kRead, {{1, 0, -2}}},
        {"trailing blank", "1000 ;2000;5\n", R::kBadNumber, {}},
        {"letters", "1;x;3\n", R::kBadNumber, {}},
        {"not a number", "nan;1;1\n", R::kBadNumber, {}},
        {"time too large", "1;1;1e12\n", R::kRefused, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::tuple<double, double, int>> points;
        // The empty units leave the numbers as they stand in the file. The callback accepts every
        // point with 0, so the refusal of the time 1e12 has to come from the reader itself.
        const R result = kv_motion::ReadPvtFile(Write("profile.pvt", row.text), {}, [&](const Point& p) {
            points.emplace_back(p.position, p.velocity, p.time);
            return 0;
        });
        EXPECT_EQ(result, row.result);
        // Points are compared for successful reads alone. For a failed one the table makes no
        // promise about points handed over before the error.
        if (row.result == R::kRead) {
            EXPECT_EQ(points, row.points);
        }
    }
    EXPECT_EQ(kv_motion::ReadPvtFile(dir.path().toStdString() + "/missing.pvt", {}, [](const Point&) { return 0; }),
              R::kCannotOpen);
    // Units: position and velocity converted, time as it is.
    std::vector<Point> converted;
    // Different factors show which conversion goes to which field: position 1 becomes 10, velocity
    // 2 becomes 200, and time 3 is left alone.
    kv_motion::PvtUnits units{[](double v) { return v * 10.0; }, [](double v) { return v * 100.0; }};
    kv_motion::ReadPvtFile(Write("units.pvt", "1;2;3\n"), units, [&](const Point& p) {
        converted.push_back(p);
        return 0;
    });
    ASSERT_EQ(converted.size(), 1u);
    EXPECT_EQ(converted[0].position, 10.0);
    EXPECT_EQ(converted[0].velocity, 200.0);
    EXPECT_EQ(converted[0].time, 3);
}

class PvtPaneTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // A rate of 8000 points per second: times from 2 to 8191 ms.
        Manager()->EnsureTransfer(33);
        // The rate named above is half of this frequency. It is in the model before the pane is
        // created and any points are loaded.
        Drive().GetPowerStage().GetPowerBoard().SetSwitchingFrequency(16000.0);
        pane = std::make_unique<CPVTExecPane>(&host);
        ASSERT_TRUE(pane->CreatePane(&host));
        ASSERT_TRUE(pane->IsReady());
    }
    void TearDown() override
    {
        pane->DestroyWindow();
        pane.reset();
        PanelFixture::TearDown();
    }
    // Stores a file, lays its path ready as the answer of the file dialog and clicks Open. The
    // click is handled inside SendMessage, so the result can be checked on return.
    void Open(const std::string& name, const std::string& text)
    {
        const std::string path = dir.path().toStdString() + "/" + name;
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        // The pane reads the file during the click, so the text must be written out and closed by
        // then.
        file.close();
        files->Answer(path);
        pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PV_OPEN, BN_CLICKED), 0);
    }
    // Asks the commander and not the pane, since the loaded points are kept there.
    int Points() { return services.GetPVTCommander()->GetPointCount(); }

    QTemporaryDir dir;
    std::unique_ptr<CPVTExecPane> pane;
};

TEST_F(PvtPaneTest, OpeningLoadsThePointsAndABadFileKeepsNone)
{
    // The last point returns to position 0 with velocity 0, the same as the first, which is what
    // lets the profile repeat.
    Open("loop.pvt", "0;0;0\n1000;2000;100\n0;0;100\n");
    EXPECT_EQ(Points(), 3);
    EXPECT_EQ(pane->GetFileName(), "loop.pvt");
    EXPECT_EQ(pane->GetDlgItemText(IDC_PV_FILE), "loop.pvt");
    ASSERT_EQ(files->FileRequests().size(), 1u);
    EXPECT_EQ(files->FileRequests()[0].defaultExt, "pvt");
    EXPECT_EQ(files->FileRequests()[0].filter, "PVT Files (*.pvt)|*.pvt|All Files (*.*)|*.*||");
    EXPECT_TRUE(Enabled(*pane, ID_PVT_RUN));
    EXPECT_TRUE(Enabled(*pane, ID_PVT_REPEAT)) << "ends where it starts";

    // The commander refuses a moving point of time 0.
    Open("short.pvt", "0;0;0\n1000;2000\n");
    // The second line has no time, which the reader takes as 0. The refusal clears the points and
    // the name, so nothing of the earlier profile remains.
    EXPECT_EQ(Points(), 0);
    EXPECT_EQ(pane->GetFileName(), "");
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "Error reading PVT data from file.");

    // A file that cannot be opened is reported the same way.
    files->Answer(dir.path().toStdString() + "/gone.pvt");
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PV_OPEN, BN_CLICKED), 0);
    EXPECT_EQ(boxes->ShownBoxes().size(), 2u);

    // A profile that ends elsewhere runs but does not repeat.
    Open("line.pvt", "0;0;0\n1000;2000;100\n2000;0;100\n");
    EXPECT_EQ(Points(), 3);
    EXPECT_TRUE(Enabled(*pane, ID_PVT_RUN));
    EXPECT_FALSE(Enabled(*pane, ID_PVT_REPEAT));

    // Cancelling the dialog drops the points, the name stays.
    files->Answer(std::nullopt);
    // No value stands for a cancelled dialog. Unlike a failed read, a cancel shows no message and
    // leaves the name in place, but Run goes off because there are no points.
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PV_OPEN, BN_CLICKED), 0);
    EXPECT_EQ(Points(), 0);
    EXPECT_EQ(pane->GetFileName(), "line.pvt");
    EXPECT_FALSE(Enabled(*pane, ID_PVT_RUN));
}

TEST_F(PvtPaneTest, RunRefillsWhileActiveAndHaltQuickStopsAndLeavesPvtMode)
{
    Open("line.pvt", "0;0;0\n1000;2000;100\n2000;0;100\n");
    std::size_t mark = adapter.journal.size();
    Command(*pane, ID_PVT_RUN);
    ASSERT_EQ(pane->GetOperation(), ID_PVT_RUN);
    // Run and Repeat share the commander, so Run has to leave its repeat flag off.
    EXPECT_FALSE(services.GetPVTCommander()->GetRepeat());
    EXPECT_TRUE(timers->IsRunning(pane->GetSafeHwnd(), CPVTExecPane::kTimerId));

    // Active: the drive runs PVT.
    SetMode(3, 3, 0);
    // Together with mode 3 this is how the tests report an active PVT run; mode 0 and a quick
    // status of 0 report that none is active.
    adapter.motion.quickStatus = 0x8000;
    EXPECT_TRUE(Enabled(*pane, ID_MOTION_HALT));
    timers->Advance(CPVTExecPane::kPeriod);
    EXPECT_EQ(pane->GetOperation(), ID_PVT_RUN);

    mark = adapter.journal.size();
    Command(*pane, ID_MOTION_HALT);
    EXPECT_EQ(pane->GetOperation(), 0u);
    EXPECT_FALSE(timers->IsRunning(pane->GetSafeHwnd(), CPVTExecPane::kTimerId));
    // The stop sends more than one line, so the two that matter are looked for one by one: the
    // quick stop and the step that leaves PVT mode.
    const std::vector<std::string> stop = JournalFrom(mark);
    EXPECT_NE(std::find(stop.begin(), stop.end(), "QuickStop 1"), stop.end());
    EXPECT_NE(std::find(stop.begin(), stop.end(), "PreparePvt 0"), stop.end());

    // The profile's end seen on the timer halts the pane.
    SetMode(0, 3, 0);
    adapter.motion.quickStatus = 0;
    Command(*pane, ID_PVT_RUN);
    ASSERT_EQ(pane->GetOperation(), ID_PVT_RUN);
    SetMode(3, 3, 0);
    adapter.motion.quickStatus = 0x8000;
    // This tick lets the pane see the run active. Without it the inactive state below would count
    // as a run that never began, which gets a tick of grace instead of ending at once.
    timers->Advance(CPVTExecPane::kPeriod);
    SetMode(0, 3, 0);
    adapter.motion.quickStatus = 0;
    timers->Advance(CPVTExecPane::kPeriod);
    EXPECT_EQ(pane->GetOperation(), 0u);

    // A run the drive never reports running gets one tick's grace.
    Command(*pane, ID_PVT_RUN);
    ASSERT_EQ(pane->GetOperation(), ID_PVT_RUN);
    // The drive is still reported inactive. The first tick lets this pass, since a run may need a
    // moment to show, and the second ends it.
    timers->Advance(CPVTExecPane::kPeriod);
    EXPECT_EQ(pane->GetOperation(), ID_PVT_RUN);
    timers->Advance(CPVTExecPane::kPeriod);
    EXPECT_EQ(pane->GetOperation(), 0u);
}

TEST_F(PvtPaneTest, AStopThatCannotBeSentIsTold)
{
    Open("line.pvt", "0;0;0\n1000;2000;100\n2000;0;100\n");
    Command(*pane, ID_PVT_RUN);
    ASSERT_EQ(pane->GetOperation(), ID_PVT_RUN);
    // The run was never reported active here, yet a stop that cannot go out must still be told to
    // the user.
    ExpectHaltNotSent(*pane);
}

}  // namespace
}  // namespace motion_test
