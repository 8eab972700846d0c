// The sequence editor through the whole program and the real server to the
// drive simulator over a pty: a sequence of the palette's kinds, edited in
// the step panes and applied, comes back from the drive with its texts, and
// a breakpoint stays where its step still exists; Run, Single-Step and Stop
// send the engine commands the drive records; timer 275 follows the
// program position the drive reports (the sequence in "Seq ID:", the
// executing step's image, the run buttons); a start the drive refuses
// leaves the run state; a breakpoint set while the program runs reaches the
// drive.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ShellFixture.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/model/DriveModel.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/ProgramImage.h"
#include "app/model/motion/Sequence.h"
#include "app/model/transfer/ProgramImageRegistry.h"
#include "app/motion/SeqConfigView.h"
#include "app/motion/StepEditPanes.h"
#include "app/motion/StepEditors.h"
#include "app/resources/SeqConfigResources.h"
#include "app/resources/StepResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinApp.h"
#include "tools/drivesim/DriveProcedures.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/DriveStorage.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using namespace kv_resources;
using Commands = std::vector<std::pair<int, int>>;

constexpr UINT kSequencingView = 138;
constexpr uint32_t kHome = 32;
constexpr uint32_t kIndex = 64;
constexpr uint32_t kEnd = 225;
constexpr uint32_t kLabel = 289;
constexpr uint32_t kJump = 321;
constexpr uint32_t kWaitTime = 452;
constexpr uint32_t kSetOutput = 6914;
// The list's images.
constexpr int kImageStep = 0;
constexpr int kImageBreakpoint = 2;
constexpr int kImageExecuting = 3;
// Run states of the view.
constexpr int kStopRequested = 1;
constexpr int kIdle = 2;
constexpr int kExecuting = 4;
constexpr int kPaused = 5;
// A run that lasts until the test stops it.
constexpr int kLongRun = 1000;

drivesim::DriveSetup SetupWithStorage()
{
    drivesim::DriveSetup setup;
    setup.profile.fileStorageAreaSize = 8192;
    setup.profile.motionEngineStorageAreaSize = 8192;
    return setup;
}

class SeqRunEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        if (app) {
            pellix.Release();
            app->ExitInstance();
            app.reset();
        }
        sim.Stop();
        ShellTest::TearDown();
    }

    // The program connected to the drive, sequence 0 (Home, End) and
    // sequence 3 (Home, an index move, Home, End) applied from the view, the
    // drive in motion-engine mode with its engine ready.
    void Start()
    {
        app = StartConnectedOnPort(sim.StartPty());
        ASSERT_TRUE(app->IsServerReady());
        app->SetAccessLevel(0);
        app->GetPellix(pellix);
        ASSERT_TRUE(pellix);
        LONG read = 0;
        ASSERT_EQ(pellix->ReadProjectFromDrive(&read), S_OK);
        ASSERT_EQ(read, 1);
        // The boards and firmware read again from what the project read brought.
        app->GetTransferManager()->ReadTransfer(8, 0);
        app->GetTransferManager()->ReadTransfer(9, 0);
        app->SetProjectActive(1);
        engine = app->GetMotionEngineCommander();
        ASSERT_NE(engine, nullptr);
        ASSERT_TRUE(engine->IsSupported());

        view = dynamic_cast<CSeqConfigView*>(app->OpenView(kSequencingView));
        ASSERT_NE(view, nullptr);
        PumpEvents();
        Tick();
        ASSERT_EQ(view->GetRunState(), kIdle);
        ASSERT_NO_FATAL_FAILURE(StoreIndexZero());
        static_cast<ISequenceSelectingView*>(view)->SelectSequence(3);
        for (uint32_t code : {kHome, kIndex, kHome, kEnd})
            ASSERT_TRUE(view->DropPaletteEntry(code, -1)) << code;
        static_cast<ISequenceSelectingView*>(view)->SelectSequence(0);
        for (uint32_t code : {kHome, kEnd})
            ASSERT_TRUE(view->DropPaletteEntry(code, -1)) << code;
        view->ValidateAndApply();
        PumpEvents();
        ASSERT_FALSE(view->IsModified());
        ASSERT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes().front().text;

        procedures.SetLoadReads(1);
        procedures.SetRunReads(kLongRun);
        ASSERT_TRUE(engine->EnterMode(true));
        for (int round = 0; round < 50 && !engine->IsMotionEngineActive(); ++round) {
            engine->Execute();
            Settle();
        }
        ASSERT_TRUE(engine->IsMotionEngineActive());
        Tick();
        ASSERT_TRUE(Enabled(IDC_SEQ_RUN));
        ASSERT_FALSE(Enabled(IDC_SEQ_STOP));
    }
    // A complete index 0, as the indexes view would have stored it.
    void StoreIndexZero()
    {
        qvx_drive::MotionCache* cache = app->GetMotionCache();
        ASSERT_NE(cache, nullptr);
        auto index = qvx_drive::CreateIndexMove(1, 0, 0);
        index->SetVelocity(1000.0);
        index->SetAcceleration(10000.0);
        index->SetDeceleration(10000.0);
        auto step = std::make_unique<qvx_drive::MoveStep>();
        step->SetMove(std::move(index));
        cache->GetSequence(0, 0)->AppendStep(std::move(step));
    }
    // The engine status read each tick queues reaches the server before
    // the next tick: a verified read behind it on the link waits for it.
    void Settle() { ASSERT_TRUE(app->GetTransferManager()->ReadFromDrive(23, true)); }
    // One period of timer 275.
    void Tick()
    {
        clock->Advance(CSeqConfigView::kPeriod);
        PumpEvents();
        Settle();
    }
    // Ticks until the view's run state is `state` (at most ten ticks).
    bool TickUntil(int state)
    {
        return TickUntil([&] { return view->GetRunState() == state; });
    }
    bool TickUntil(const std::function<bool()>& done)
    {
        for (int ticks = 0; ticks < 10 && !done(); ++ticks)
            Tick();
        return done();
    }
    int Status() { return engine->GetMotionEngineSettings().GetStatus(); }
    // Selects the item as a click does; the step pane of its step, if any.
    CActionEditPane* SelectStep(int item)
    {
        CListCtrl& list = *view->GetDlgItemAs<CListCtrl>(IDC_SEQ_STEPS);
        for (int other = 0; other < list.GetItemCount(); ++other)
            if (other != item)
                list.SetItemState(other, 0, LVIS_SELECTED);
        list.SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
        PumpEvents();
        return view->GetSelectedStep() == item ? view->GetStepPane() : nullptr;
    }
    // Texts of the list: step and comment of each item.
    std::vector<std::pair<std::string, std::string>> Texts()
    {
        CListCtrl& list = *view->GetDlgItemAs<CListCtrl>(IDC_SEQ_STEPS);
        std::vector<std::pair<std::string, std::string>> texts;
        for (int item = 0; item < list.GetItemCount(); ++item)
            texts.emplace_back(list.GetItemText(item, 0), list.GetItemText(item, 2));
        return texts;
    }
    bool Enabled(int id) { return view->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    int ShownSequence() { return view->GetDlgItemAs<CComboBox>(IDC_SEQ_ID)->GetCurSel(); }
    int Image(int item) { return view->GetDlgItemAs<CListCtrl>(IDC_SEQ_STEPS)->GetItemImage(item, 0); }
    std::vector<int> Images()
    {
        std::vector<int> images;
        const int count = view->GetDlgItemAs<CListCtrl>(IDC_SEQ_STEPS)->GetItemCount();
        for (int item = 0; item < count; ++item)
            images.push_back(Image(item));
        return images;
    }
    std::size_t Mark() const { return procedures.EngineCommands().size(); }
    Commands CommandsSince(std::size_t mark) const
    {
        const Commands all = procedures.EngineCommands();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
    }
    // The word the engine takes with command 8: slot, sequence and the
    // step's word offset in the program.
    int Location(int slot, int sequence, int step)
    {
        qvx_drive::ProgramImage* image =
            kv_drive::GetProgramImage(static_cast<qvx_drive::IDataRequester*>(app->GetDriveAdapter()));
        qvx_drive::Sequence* shown = app->GetMotionCache()->GetSequence(1, sequence);
        const int offset = image->GetStepOffset(1, sequence, shown->GetStep(step));
        EXPECT_GT(offset, 0);
        return slot | sequence << 2 | offset << 6;
    }
    // Stops the program from the view and waits until the view is idle.
    void StopFromTheView()
    {
        ASSERT_TRUE(Enabled(IDC_SEQ_STOP));
        const std::size_t mark = Mark();
        view->OnStop();
        // Halt: the drive's event 60 has its maximum-recoveries count.
        EXPECT_EQ(CommandsSince(mark), (Commands{{2, 0}}));
        EXPECT_EQ(view->GetRunState(), kStopRequested);
        ASSERT_TRUE(TickUntil(kIdle));
        EXPECT_TRUE(engine->GetMotionEngineSettings().IsIdle());
        // Stopped means stopped: nothing more was sent on the way to idle.
        EXPECT_EQ(CommandsSince(mark), (Commands{{2, 0}}));
    }

    drivesim::SimulatedDrive drive{SetupWithStorage()};
    drivesim::DriveSimulator& sim = drive.Sim();
    drivesim::DriveProcedures& procedures = *drive.Procedures();
    std::unique_ptr<TestApp> app;
    CComPtr<IPellix> pellix;
    qvx_drive::MotionEngineCommander* engine = nullptr;
    CSeqConfigView* view = nullptr;
};

TEST_F(SeqRunEndToEndTest, ASequenceOfThePalettesKindsComesBackFromTheDriveWithItsTextsAndBreakpoints)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::vector<std::uint8_t> program = drive.Storage()->MotionEngineArea();
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(5);
    for (uint32_t code : {kHome, kIndex, kWaitTime, kLabel, kJump, kSetOutput, kEnd})
        ASSERT_TRUE(view->DropPaletteEntry(code, -1)) << code;
    // Each step completed in its pane, as the user does.
    CActionEditPane* pane = SelectStep(0);
    ASSERT_NE(pane, nullptr);
    pane->SetDlgItemText(IDC_STEP_COMMENT, "to the switch");
    pane->OnKillFocusComment();
    ASSERT_NE(pane = SelectStep(2), nullptr);
    ASSERT_TRUE(pane->GetActionEditor()->ChangeInt(kv_ii::WaitTimeEditor::kFieldTime, 500));
    ASSERT_NE(pane = SelectStep(3), nullptr);
    ASSERT_TRUE(pane->GetActionEditor()->ChangeString(kv_ii::StepLabelEditor::kFieldLabel, "Loop"));
    ASSERT_NE(pane = SelectStep(4), nullptr);
    ASSERT_TRUE(pane->GetActionEditor()->ChangeEnum(kv_ii::StepJumpEditor::kFieldTarget, 0));
    ASSERT_NE(pane = SelectStep(5), nullptr);
    ASSERT_TRUE(pane->GetActionEditor()->ChangeEnum(kv_ii::CtrlOutputEditor::kFieldBit, 1));
    view->SetDlgItemText(IDC_SEQ_NAME, "Every kind");
    view->OnNameKillFocus();
    PumpEvents();
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], (std::pair<std::string, std::string>{"Home", "to the switch"}));
    EXPECT_EQ(texts[3].first, "Loop Label");
    EXPECT_EQ(texts[4].first, "Jump To Loop");
    for (const auto& [text, comment] : texts)
        EXPECT_NE(text, "Invalid");
    view->ValidateAndApply();
    PumpEvents();
    ASSERT_FALSE(view->IsModified());
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes().front().text;
    EXPECT_NE(drive.Storage()->MotionEngineArea(), program);
    const std::vector<std::uint8_t> user = drive.Storage()->UserMemory();
    for (const std::string text : {"Every kind", "to the switch", "Loop"})
        EXPECT_NE(std::search(user.begin(), user.end(), text.begin(), text.end()), user.end()) << text;

    // Not applied: a step more, and breakpoints on the index step and on
    // the new one; the user declines the close's apply.
    ASSERT_TRUE(view->DropPaletteEntry(kHome, -1));
    ASSERT_TRUE(view->ToggleBreakpoint(1));
    ASSERT_TRUE(view->ToggleBreakpoint(7));
    view->SetPendingFlag(false);
    view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
    PumpEvents();

    view = dynamic_cast<CSeqConfigView*>(app->OpenView(kSequencingView));
    ASSERT_NE(view, nullptr);
    PumpEvents();
    Tick();
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(5);
    EXPECT_EQ(Texts(), texts);
    EXPECT_EQ(view->GetDlgItemText(IDC_SEQ_NAME), "Every kind");
    EXPECT_EQ(Images(), (std::vector<int>{kImageStep, kImageBreakpoint, kImageStep, kImageStep, kImageStep, kImageStep,
                                          kImageStep}));
    EXPECT_TRUE(faults.empty());
}

// The engine's words as the view reads them each tick: the program word
// (high byte of 0x6F0000), the sequence (its low byte) and the step (second
// byte of 0x6F0001).
TEST_F(SeqRunEndToEndTest, TheViewFollowsTheProgramPositionTheDriveReports)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    struct Row {
        const char* name;
        bool fromTheView;  // Run in the view; else an index move started elsewhere
        bool startFails;
        int sequence;  // the scripted position; -1 none
        int step;
        // Expected: the program word, the sequence (-1: not looked at), the
        // step word, the view's run state, "Seq ID:", the items' images, the
        // box shown.
        int programWord;
        int sequenceByte;
        int stepWord;
        int runState;
        int shown;
        std::vector<int> images;
        std::string box;
    };
    const Row rows[] = {
        {"executing sequence 3 at step 2: sequence 3 shown, its third item executing",
         true,
         false,
         3,
         2,
         1,
         3,
         0x0201,
         kExecuting,
         3,
         {kImageStep, kImageStep, kImageExecuting, kImageStep},
         ""},
        {"executing sequence 3 at step 0: its first item executing",
         true,
         false,
         3,
         0,
         1,
         3,
         0x0001,
         kExecuting,
         3,
         {kImageExecuting, kImageStep, kImageStep, kImageStep},
         ""},
        {"no program position (high byte 0): the selection stays",
         false,
         false,
         3,
         2,
         0,
         -1,
         0,
         kIdle,
         0,
         {kImageStep, kImageStep},
         ""},
        {"a start the drive fails (high byte 255): the run state stays",
         true,
         true,
         3,
         2,
         255,
         -1,
         0,
         kIdle,
         0,
         {kImageStep, kImageStep},
         "Could not run sequence."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        static_cast<ISequenceSelectingView*>(view)->SelectSequence(0);
        ASSERT_EQ(ShownSequence(), 0);
        const std::size_t boxesBefore = boxes->ShownBoxes().size();
        procedures.SetProgramPosition(row.sequence, row.step);
        procedures.SetStartFails(row.startFails);
        const std::size_t mark = Mark();
        if (row.fromTheView) {
            ASSERT_TRUE(Enabled(IDC_SEQ_RUN));
            view->OnRun();
            // Load sequence area 1, no breakpoints, start sequence 0.
            EXPECT_EQ(CommandsSince(mark), (Commands{{5, 1}, {6, 1}, {9, 0}, {9, 1}, {1, 0}, {5, 0}}));
        } else {
            ASSERT_TRUE(engine->StartIndexMotion());
        }
        Tick();
        Tick();
        const qvx_drive::MotionEngineSettings& settings = engine->GetMotionEngineSettings();
        EXPECT_EQ(settings.GetEngineWordHigh(), row.programWord);
        if (row.sequenceByte >= 0)
            EXPECT_EQ(settings.GetEngineWordLow(), row.sequenceByte);
        EXPECT_EQ(settings.GetEngineValue1(), row.stepWord);
        EXPECT_EQ(view->GetRunState(), row.runState);
        EXPECT_EQ(ShownSequence(), row.shown);
        EXPECT_EQ(Images(), row.images);
        const std::vector<std::string> shownBoxes = [&] {
            std::vector<std::string> texts;
            for (std::size_t i = boxesBefore; i < boxes->ShownBoxes().size(); ++i)
                texts.push_back(boxes->ShownBoxes()[i].text);
            return texts;
        }();
        EXPECT_EQ(shownBoxes, row.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.box});
        if (settings.IsExecuting()) {
            // The run buttons follow the engine: Stop only.
            EXPECT_FALSE(Enabled(IDC_SEQ_RUN));
            EXPECT_TRUE(Enabled(IDC_SEQ_SINGLE_STEP));
            ASSERT_NO_FATAL_FAILURE(StopFromTheView());
            EXPECT_EQ(Images(), std::vector<int>(row.images.size(), kImageStep));
        }
        EXPECT_TRUE(Enabled(IDC_SEQ_RUN));
        EXPECT_FALSE(Enabled(IDC_SEQ_STOP));
    }
    procedures.SetStartFails(false);
    EXPECT_TRUE(faults.empty());
}

TEST_F(SeqRunEndToEndTest, SingleStepPausesAtEachStepAndABreakPointPausesARun)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(3);
    procedures.SetProgramPosition(3, 0);
    std::size_t mark = Mark();
    view->OnSingleStep();
    EXPECT_EQ(CommandsSince(mark), (Commands{{5, 1}, {6, 1}, {9, 0}, {9, 1}, {7, 3}, {5, 0}}));
    ASSERT_TRUE(TickUntil(kPaused));
    // The drive's own code for single step reads as 12.
    EXPECT_EQ(Status(), 12);
    EXPECT_EQ(Images(), (std::vector<int>{kImageExecuting, kImageStep, kImageStep, kImageStep}));
    EXPECT_TRUE(Enabled(IDC_SEQ_RUN));
    EXPECT_TRUE(Enabled(IDC_SEQ_STOP));
    EXPECT_TRUE(Enabled(IDC_SEQ_SINGLE_STEP));
    // Paused, nothing is edited.
    EXPECT_FALSE(view->CanAddStep());

    // One more step: the drive stops at step 1.
    procedures.SetProgramPosition(3, 1);
    mark = Mark();
    view->OnSingleStep();
    EXPECT_EQ(CommandsSince(mark), (Commands{{5, 1}, {7, 0}, {5, 0}}));
    ASSERT_TRUE(TickUntil(kPaused));
    EXPECT_EQ(Images(), (std::vector<int>{kImageStep, kImageExecuting, kImageStep, kImageStep}));

    // Run on: the first tick already sees the engine executing, not the
    // pause the run left.
    mark = Mark();
    view->OnRun();
    EXPECT_EQ(CommandsSince(mark), (Commands{{5, 1}, {1, 0}, {5, 0}}));
    Tick();
    EXPECT_EQ(view->GetRunState(), kExecuting);
    // A break point at step 2 pauses the run.
    procedures.SetProgramPosition(3, 2);
    procedures.SetBreakAtStep(2);
    ASSERT_TRUE(TickUntil([&] { return Status() == 13; }));
    EXPECT_EQ(view->GetRunState(), kPaused);
    EXPECT_EQ(Images(), (std::vector<int>{kImageStep, kImageStep, kImageExecuting, kImageStep}));

    ASSERT_NO_FATAL_FAILURE(StopFromTheView());
    EXPECT_TRUE(view->CanAddStep());
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes().front().text;
    EXPECT_TRUE(faults.empty());
}

TEST_F(SeqRunEndToEndTest, ABreakpointSetWhileTheProgramRunsIsSentToTheEngine)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(3);
    // Set while idle: only the next start sends it.
    std::size_t mark = Mark();
    ASSERT_TRUE(view->ToggleBreakpoint(1));
    EXPECT_EQ(CommandsSince(mark), Commands{});
    EXPECT_EQ(Image(1), kImageBreakpoint);
    procedures.SetProgramPosition(3, 0);
    view->OnRun();
    EXPECT_EQ(CommandsSince(mark), (Commands{{5, 1}, {6, 1}, {8, Location(0, 3, 1)}, {9, 4}, {9, 1}, {1, 3}, {5, 0}}));
    ASSERT_TRUE(TickUntil(kExecuting));

    // A second one while the program runs: the engine gets both slots.
    mark = Mark();
    ASSERT_TRUE(view->ToggleBreakpoint(3));
    EXPECT_EQ(CommandsSince(mark),
              (Commands{{5, 1}, {8, Location(0, 3, 1)}, {9, 4}, {8, Location(1, 3, 3)}, {9, 5}, {5, 0}}));
    EXPECT_EQ(Image(3), kImageBreakpoint);
    // Cleared again: the freed slot is sent clear.
    mark = Mark();
    ASSERT_TRUE(view->ToggleBreakpoint(1));
    EXPECT_EQ(CommandsSince(mark), (Commands{{5, 1}, {9, 0}, {8, Location(1, 3, 3)}, {9, 5}, {5, 0}}));

    ASSERT_NO_FATAL_FAILURE(StopFromTheView());
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes().front().text;
    EXPECT_TRUE(faults.empty());
}


// Exit and Disconnect while the engine runs a sequence the view started and
// the project holds changes: the drive has the engine's halt by the time
// the first question is asked; a halt the drive refuses is told before it,
// and the sequence runs on until the user stops it. The user cancels the
// question each time, and keeps the drive.
TEST_F(SeqRunEndToEndTest, LeavingHaltsARunningSequenceBeforeTheFirstQuestion)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    TestMainFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    // The fixture connected the server behind the frame's back: the frame
    // takes the connection as its status tick does, so that Disconnect is
    // enabled.
    frame->SetConnectionState();
    struct Row {
        const char* name;
        UINT command;
        bool refused;
    };
    constexpr UINT kDisconnect = 32783;
    const Row rows[] = {
        {"exit", ID_APP_EXIT, false},
        {"disconnect", kDisconnect, false},
        {"exit, the halt refused", ID_APP_EXIT, true},
    };
    // The engine's command block, written verified: each try refused.
    constexpr std::uint16_t kEngineCommandIndex = 0xC9;
    constexpr int kVerifiedTries = 3;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        static_cast<ISequenceSelectingView*>(view)->SelectSequence(0);
        procedures.SetProgramPosition(0, 0);
        view->OnRun();
        ASSERT_TRUE(TickUntil(kExecuting));
        ASSERT_TRUE(engine->GetMotionEngineSettings().IsExecuting());
        app->SetProjectModified(1);
        if (row.refused) {
            drivesim::Fault refuse{drivesim::FaultKind::Status, drivesim::kStatusRefused};
            refuse.index = kEngineCommandIndex;
            refuse.operation = drivesim::kOperationWrite;
            for (int i = 0; i < kVerifiedTries; ++i)
                sim.QueueFault(refuse);
        }
        const std::size_t mark = Mark();
        const std::size_t boxesBefore = boxes->ShownBoxes().size();
        const std::size_t asked = dialogsShown.size();
        std::optional<Commands> atQuestion;
        std::optional<std::size_t> boxesAtQuestion;
        onDialog = [&](CDialog& dialog) {
            if (!atQuestion) {
                atQuestion = CommandsSince(mark);
                boxesAtQuestion = boxes->ShownBoxes().size();
            }
            dialog.HandleDialogKey(VK_ESCAPE);
        };
        frame->SendMessage(WM_COMMAND, row.command, 0);
        onDialog = nullptr;
        ASSERT_GT(dialogsShown.size(), asked) << "the save question was asked";
        ASSERT_TRUE(atQuestion.has_value());
        ASSERT_EQ(AfxGetApp()->m_pMainWnd, frame) << "cancelled: the program stays";
        LONG status = 0;
        EXPECT_EQ(pellix->GetConnectionStatus(&status), S_OK);
        EXPECT_NE(status, 0) << "cancelled: the drive stays connected";
        app->SetProjectModified(0);
        if (!row.refused) {
            // The halt the view's Stop sends (event 60 has its recoveries).
            EXPECT_EQ(*atQuestion, (Commands{{2, 0}})) << "the drive had the halt when the question came";
            EXPECT_EQ(*boxesAtQuestion, boxesBefore);
            ASSERT_TRUE(TickUntil(kIdle));
            EXPECT_TRUE(engine->GetMotionEngineSettings().IsIdle());
        } else {
            EXPECT_EQ(sim.PendingFaults(), 0u) << "every try of the halt was refused";
            ASSERT_EQ(*boxesAtQuestion, boxesBefore + 1) << "told before the question";
            EXPECT_EQ(boxes->ShownBoxes()[boxesBefore].text, CMainFrame::kSequenceNotHalted);
            Tick();
            EXPECT_EQ(view->GetRunState(), kExecuting) << "the sequence runs on";
            ASSERT_NO_FATAL_FAILURE(StopFromTheView());
        }
        EXPECT_EQ(boxes->ShownBoxes().size(), boxesBefore + (row.refused ? 1 : 0));
    }
    EXPECT_TRUE(faults.empty());
}

}  // namespace
}  // namespace shell_test
