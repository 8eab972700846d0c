// The Motion Panel through the program, the real drive-access server and the
// drive simulator over a pty: homing from the Jog page runs until the drive
// reports home done; a held Forward jogs the drive and any end of the press
// stops it; a stored index runs through the motion engine and Forward Loop
// restarts it until Halt; a PVT file streams its points to the drive's
// generator in order, and Halt during it quick-stops; a thousand points of
// 20 ms, on the link at the drive's serial speed, run to their end without
// the drive's buffer running dry.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ShellFixture.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/JoggingSettings.h"
#include "app/model/MotionSection.h"
#include "app/model/commander/HomeCommander.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/commander/PVTCommander.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/Sequence.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motion/IndexExecPane.h"
#include "app/motion/JogExecPane.h"
#include "app/motion/JogToolBar.h"
#include "app/motion/MotionPanel.h"
#include "app/motion/PVTExecPane.h"
#include "app/resources/MotionPanelResources.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinApp.h"
#include "tools/drivesim/DriveProcedures.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/PvtGenerator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;
using namespace kv_resources;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kActiveModeStatus = 0xD3;
constexpr int kEngineRun = 1;
constexpr int kEngineHalt = 2;
constexpr std::uint16_t kSelectionRequestIndex = 0xD1;
// The link tries a verified write this often before it gives up.
constexpr int kVerifiedTries = 3;

// Waits (on the wall clock: the server's link thread does the work) until
// `done`, pumping the program's events.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        PumpEvents();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class MotionPanelEndToEndTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        drivesim::DriveSetup setup;
        // The simulated power board switches at 20 kHz: 10000 updates a second.
        setup.pvtStepsPerSecond = 10000.0;
        // Storage areas large enough for a motion program.
        setup.profile.fileStorageAreaSize = 4096;
        setup.profile.motionEngineStorageAreaSize = 4096;
        drive = std::make_unique<drivesim::SimulatedDrive>(std::move(setup));
        ASSERT_NE(drive->Procedures(), nullptr);
        ASSERT_NE(drive->Pvt(), nullptr);
        app = StartConnectedOnPort(drive->Sim().StartPty());
        ASSERT_TRUE(app->IsServerReady());
        app->SetAccessLevel(0);
        // A position loop (configuration 4) with no command source, read from
        // the drive into the server.
        SetDriveMode(4 << 1, 0, 0);
        app->GetHomeCommander()->Execute();
        frame = app->Frame();
        ASSERT_NE(frame, nullptr);
        frame->SetDriveEnabledFlag(true);
        frame->ToggleMotionPanel();
        PumpEvents();
        panel = frame->GetMotionPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->IsVisible());
        files = std::make_shared<ScriptedFileDialog>();
        SetFileDialogService(files);
    }
    void TearDown() override
    {
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        if (drive)
            drive->Sim().Stop();
        drive.reset();
        ShellTest::TearDown();
    }
    void SetDriveMode(std::uint32_t modeWord, std::uint32_t source, std::uint32_t status)
    {
        Bytes image = drive->Sim().GetBlockImage(kActiveModeStatus).value_or(Bytes(8, 0));
        image.resize(std::max<std::size_t>(image.size(), 8));
        for (auto [word, value] : {std::pair{0u, modeWord}, {1u, source}, {2u, status}}) {
            image[2 * word] = static_cast<std::uint8_t>(value & 0xFF);
            image[2 * word + 1] = static_cast<std::uint8_t>(value >> 8);
        }
        drive->Sim().SetBlockImage(kActiveModeStatus, image);
    }
    drivesim::DriveProcedures& Procedures() { return *drive->Procedures(); }
    // The motion-engine commands of one code the drive received.
    int EngineCommandCount(int code)
    {
        int count = 0;
        for (const auto& [command, argument] : Procedures().EngineCommands())
            count += command == code ? 1 : 0;
        return count;
    }
    // Stored index 3 (relative) shown on the Indexes page, the drive in
    // motion-engine mode with its engine ready.
    CIndexExecPane& ShowStoredIndex()
    {
        qvx_drive::MotionCache* cache = app->GetMotionCache();
        EXPECT_NE(cache, nullptr);
        auto index = std::make_unique<qvx_drive::RelativeIndex>(3);
        index->SetDistance(400.0);
        index->SetVelocity(100.0);
        index->SetAcceleration(1000.0);
        index->SetDeceleration(1000.0);
        auto step = std::make_unique<qvx_drive::MoveStep>();
        step->SetMove(std::move(index));
        cache->GetSequence(0, 3)->AppendStep(std::move(step));
        cache->SetModified(false);

        // The drive's boards and firmware as the program reads them on connecting.
        CComPtr<IPellix> server;
        app->GetPellix(server);
        LONG read = 0;
        EXPECT_EQ(server->ReadProjectFromDrive(&read), S_OK);
        // The boards and firmware read again from what the project read brought.
        for (int cls : {8, 9})
            app->GetTransferManager()->ReadTransfer(cls, 0);
        // The drive in motion-engine mode, the engine ready.
        qvx_drive::MotionEngineCommander* engine = app->GetMotionEngineCommander();
        EXPECT_TRUE(engine->IsSupported());
        EXPECT_TRUE(engine->EnterMode(true));
        Procedures().SetLoadReads(1);
        Procedures().SetRunReads(2);
        EXPECT_TRUE(WaitFor([&] {
            engine->Execute();
            return engine->IsMotionEngineActive();
        }));

        CIndexExecPane& pane = *panel->GetIndexPane();
        pane.Refresh();
        auto* combo = pane.GetDlgItemAs<CComboBox>(IDC_IX_MOTION);
        EXPECT_EQ(combo->GetCount(), 1);
        combo->SetCurSel(0);
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IX_MOTION, CBN_SELCHANGE), 0);
        EXPECT_NE(pane.GetEditor(), nullptr);
        return pane;
    }
    // One tick of the pane's completion timer (and whatever else is due).
    void Tick(UINT period)
    {
        clock->Advance(period);
        PumpEvents();
        // The link thread's reads and writes between two ticks.
        std::this_thread::sleep_for(20ms);
    }
    std::vector<drivesim::DriveProcedures::JogRequest> JogsFrom(std::size_t mark)
    {
        const auto all = Procedures().JogRequests();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
    }
    // The Jog page with two jog velocities, the second selected, Forward
    // enabled.
    CJogExecPane& ReadyJog()
    {
        qvx_drive::TransferManager* manager = app->GetTransferManager();
        EXPECT_NE(manager, nullptr);
        manager->EnsureTransfer(23);
        for (qvx_drive::DriveModel* model : {manager->GetDriveModel(), manager->GetEditedModel()}) {
            qvx_drive::JoggingSettings& settings = model->GetMotion().GetJogging();
            settings.SetJogSpeedCount(2);
            settings.SetJogSpeed0(100.0);
            settings.SetJogSpeed1(200.0);
        }
        panel->SetActivePage(CMotionPanel::kJogPage);
        CJogExecPane& pane = *panel->GetJogPane();
        pane.Reload();
        auto* combo = pane.GetDlgItemAs<CComboBox>(IDC_JX_JOG);
        EXPECT_EQ(combo->GetCount(), 2);
        combo->SetCurSel(1);
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JX_JOG, CBN_SELCHANGE), 0);
        pane.UpdateCommands();
        EXPECT_TRUE(IsCommandEnabled(&pane, ID_MOTION_FORWARD));
        return pane;
    }
    // Every try the link makes of the next write of `index` is answered with
    // a refusal.
    void RefuseNextWrite(std::uint16_t index)
    {
        drivesim::Fault refuse{drivesim::FaultKind::Status, drivesim::kStatusRefused};
        refuse.index = index;
        refuse.operation = drivesim::kOperationWrite;
        for (int i = 0; i < kVerifiedTries; ++i)
            drive->Sim().QueueFault(refuse);
    }
    // The texts of the boxes shown from `mark` on.
    std::vector<std::string> BoxesFrom(std::size_t mark) const
    {
        std::vector<std::string> texts;
        for (std::size_t i = mark; i < boxes->ShownBoxes().size(); ++i)
            texts.push_back(boxes->ShownBoxes()[i].text);
        return texts;
    }
    LPARAM At(CJogToolBar& bar, UINT id)
    {
        QAction* action = bar.GetButtonAction(bar.CommandToIndex(id));
        QWidget* button = bar.GetToolBar()->widgetForAction(action);
        const QPoint p = button->mapTo(bar.GetToolBar(), button->rect().center());
        return MAKELPARAM(p.x(), p.y());
    }

    std::unique_ptr<drivesim::SimulatedDrive> drive;
    std::unique_ptr<TestApp> app;
    TestMainFrame* frame = nullptr;
    CMotionPanel* panel = nullptr;
    std::shared_ptr<ScriptedFileDialog> files;
    QTemporaryDir folder;
};

TEST_F(MotionPanelEndToEndTest, HomeFromTheJogPageRunsUntilTheDriveReportsHomeDone)
{
    panel->SetActivePage(CMotionPanel::kJogPage);
    CJogExecPane& jog = *panel->GetJogPane();
    Procedures().SetHomingReads(2);
    jog.UpdateCommands();
    EXPECT_TRUE(IsCommandEnabled(&jog, ID_MOTION_HOME));
    jog.SendMessage(WM_COMMAND, ID_MOTION_HOME, 0);
    ASSERT_EQ(jog.GetOperation(), ID_MOTION_HOME);
    ASSERT_TRUE(WaitFor([&] { return Procedures().Homing(); }));
    for (int ticks = 0; ticks < 20 && jog.GetOperation() != 0; ++ticks)
        Tick(CJogExecPane::kPeriod);
    EXPECT_EQ(jog.GetOperation(), 0u);
    EXPECT_FALSE(Procedures().Homing());
    EXPECT_TRUE(boxes->ShownBoxes().empty());
}

TEST_F(MotionPanelEndToEndTest, HoldingForwardJogsTheDriveAndAnyEndOfThePressStopsIt)
{
    CJogExecPane& pane = ReadyJog();
    ASSERT_FALSE(HasFatalFailure());
    CJogToolBar& bar = pane.GetJogToolBar();
    using Request = drivesim::DriveProcedures::JogRequest;

    // Held, then released.
    std::size_t mark = Procedures().JogRequests().size();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(bar, ID_MOTION_FORWARD));
    ASSERT_TRUE(WaitFor([&] { return !JogsFrom(mark).empty(); }));
    EXPECT_EQ(JogsFrom(mark), (std::vector<Request>{{1, 1}}));
    bar.SendMessage(WM_LBUTTONUP, 0, At(bar, ID_MOTION_FORWARD));
    ASSERT_TRUE(WaitFor([&] { return JogsFrom(mark).size() >= 2; }));
    EXPECT_EQ(JogsFrom(mark), (std::vector<Request>{{1, 1}, {0, 0}}));
    EXPECT_EQ(pane.GetOperation(), 0u);

    // Held with the mouse, then the window is deactivated.
    mark = Procedures().JogRequests().size();
    QAction* action = bar.GetButtonAction(bar.CommandToIndex(ID_MOTION_FORWARD));
    auto* button = qobject_cast<QToolButton*>(bar.GetToolBar()->widgetForAction(action));
    ASSERT_NE(button, nullptr);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    ASSERT_EQ(pane.GetOperation(), ID_MOTION_FORWARD);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(button->window(), &deactivate);
    EXPECT_EQ(pane.GetOperation(), 0u);
    ASSERT_TRUE(WaitFor([&] { return JogsFrom(mark).size() >= 2; }));
    EXPECT_EQ(JogsFrom(mark), (std::vector<Request>{{1, 1}, {0, 0}}));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

TEST_F(MotionPanelEndToEndTest, AStoredIndexRunsAndForwardLoopRestartsItUntilHalt)
{
    CIndexExecPane& pane = ShowStoredIndex();
    const auto runs = [&] { return EngineCommandCount(kEngineRun); };
    pane.SendMessage(WM_COMMAND, ID_MOTION_FORWARD, 0);
    ASSERT_EQ(pane.GetOperation(), ID_MOTION_FORWARD)
        << (boxes->ShownBoxes().empty() ? "" : boxes->ShownBoxes()[0].text);
    EXPECT_EQ(runs(), 1);
    for (int ticks = 0; ticks < 20 && pane.GetOperation() != 0; ++ticks)
        Tick(CIndexExecPane::kPeriod);
    EXPECT_EQ(pane.GetOperation(), 0u) << "the engine reported ready";

    pane.SendMessage(WM_COMMAND, ID_MOTION_FORWARD_LOOP, 0);
    ASSERT_EQ(pane.GetOperation(), ID_MOTION_FORWARD_LOOP);
    for (int ticks = 0; ticks < 40 && runs() < 4; ++ticks)
        Tick(CIndexExecPane::kPeriod);
    EXPECT_GE(runs(), 4) << "restarted each time the engine was ready";
    EXPECT_EQ(pane.GetOperation(), ID_MOTION_FORWARD_LOOP);
    pane.SendMessage(WM_COMMAND, ID_MOTION_HALT, 0);
    EXPECT_EQ(pane.GetOperation(), 0u);
    const int after = runs();
    for (int ticks = 0; ticks < 5; ++ticks)
        Tick(CIndexExecPane::kPeriod);
    EXPECT_EQ(runs(), after) << "nothing restarts after Halt";
    EXPECT_TRUE(boxes->ShownBoxes().empty());
}

// Leaving the drive while Forward Loop runs: the main window's close halts
// the engine while the link is still open (the drive records the halt), and
// the user sees no failure.
TEST_F(MotionPanelEndToEndTest, ClosingTheMainWindowHaltsARunningLoopBeforeTheLinkCloses)
{
    CIndexExecPane& pane = ShowStoredIndex();
    pane.SendMessage(WM_COMMAND, ID_MOTION_FORWARD_LOOP, 0);
    ASSERT_EQ(pane.GetOperation(), ID_MOTION_FORWARD_LOOP);
    const int before = EngineCommandCount(kEngineHalt);
    frame->SendMessage(WM_CLOSE, 0, 0);
    ASSERT_EQ(AfxGetApp()->m_pMainWnd, nullptr) << "the window closed";
    frame = nullptr;
    panel = nullptr;
    EXPECT_TRUE(WaitFor([&] { return EngineCommandCount(kEngineHalt) > before; }, 5s)) << "the drive received the halt";
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes()[0].text;
}

// The Disconnect command while Forward Loop runs: the halt is on the drive
// by the time the link has closed, and the user sees no failure.
TEST_F(MotionPanelEndToEndTest, DisconnectingHaltsARunningLoopBeforeTheLinkCloses)
{
    CIndexExecPane& pane = ShowStoredIndex();
    // The fixture connected the server behind the frame's back: the frame
    // takes the connection as its status tick does, and Disconnect is
    // enabled (a disabled command is dropped unrun).
    frame->SetConnectionState();
    ASSERT_TRUE(IsCommandEnabled(frame, 32783));
    pane.SendMessage(WM_COMMAND, ID_MOTION_FORWARD_LOOP, 0);
    ASSERT_EQ(pane.GetOperation(), ID_MOTION_FORWARD_LOOP);
    const int before = EngineCommandCount(kEngineHalt);
    frame->SendMessage(WM_COMMAND, 32783, 0);
    CComPtr<IPellix> server;
    app->GetPellix(server);
    LONG status = 1;
    EXPECT_EQ(server->GetConnectionStatus(&status), S_OK);
    EXPECT_EQ(status, 0) << "the link closed";
    EXPECT_EQ(pane.GetOperation(), 0u);
    EXPECT_GT(EngineCommandCount(kEngineHalt), before) << "the drive received the halt";
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes()[0].text;
}

// The program ending (its exit, without the main window's close) while
// Forward Loop runs: the halt is on the drive once the exit returns.
TEST_F(MotionPanelEndToEndTest, ExitingTheProgramHaltsARunningLoop)
{
    CIndexExecPane& pane = ShowStoredIndex();
    pane.SendMessage(WM_COMMAND, ID_MOTION_FORWARD_LOOP, 0);
    ASSERT_EQ(pane.GetOperation(), ID_MOTION_FORWARD_LOOP);
    const int before = EngineCommandCount(kEngineHalt);
    app->ExitInstance();
    frame = nullptr;
    panel = nullptr;
    EXPECT_GT(EngineCommandCount(kEngineHalt), before) << "the drive received the halt";
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes()[0].text;
}

// A jog stop the drive refuses: the user is told, the pane still shows the
// jog with Halt offered, and Halt stops it once the drive takes the stop.
TEST_F(MotionPanelEndToEndTest, AJogStopTheDriveRefusesIsToldAndThePaneKeepsTheJog)
{
    CJogExecPane& pane = ReadyJog();
    ASSERT_FALSE(HasFatalFailure());
    CJogToolBar& bar = pane.GetJogToolBar();
    using Request = drivesim::DriveProcedures::JogRequest;
    const std::size_t mark = Procedures().JogRequests().size();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(bar, ID_MOTION_FORWARD));
    ASSERT_EQ(pane.GetOperation(), ID_MOTION_FORWARD);
    ASSERT_TRUE(WaitFor([&] { return !JogsFrom(mark).empty(); }));

    // The jog stop (the jog bits of the drive's control words) is refused.
    RefuseNextWrite(drivesim::DriveProfile::kAmplifierEnableIndex);
    const std::size_t shown = boxes->ShownBoxes().size();
    bar.SendMessage(WM_LBUTTONUP, 0, At(bar, ID_MOTION_FORWARD));
    EXPECT_EQ(drive->Sim().PendingFaults(), 0u) << "every try of the stop was refused";
    EXPECT_EQ(pane.GetOperation(), ID_MOTION_FORWARD) << "the drive may still jog";
    EXPECT_EQ(BoxesFrom(shown), std::vector<std::string>{CJogExecPane::kJogNotStopped});
    pane.UpdateCommands();
    EXPECT_TRUE(IsCommandEnabled(&pane, ID_MOTION_HALT));

    // Taken this time.
    pane.SendMessage(WM_COMMAND, ID_MOTION_HALT, 0);
    EXPECT_EQ(pane.GetOperation(), 0u);
    EXPECT_EQ(JogsFrom(mark).back(), (Request{0, 0}));
    EXPECT_EQ(BoxesFrom(shown).size(), 1u);
}

// A homing halt the drive refuses (it does not leave homing mode): the user
// is told once, the pane keeps homing with its timer, and the next tick's
// retry ends it once the drive takes it.
TEST_F(MotionPanelEndToEndTest, AHomingHaltTheDriveRefusesIsToldAndTheTimerTriesAgain)
{
    panel->SetActivePage(CMotionPanel::kJogPage);
    CJogExecPane& pane = *panel->GetJogPane();
    // Homing that does not end by itself within the test.
    Procedures().SetHomingReads(100000);
    pane.UpdateCommands();
    ASSERT_TRUE(IsCommandEnabled(&pane, ID_MOTION_HOME));
    pane.SendMessage(WM_COMMAND, ID_MOTION_HOME, 0);
    ASSERT_EQ(pane.GetOperation(), ID_MOTION_HOME);
    ASSERT_TRUE(WaitFor([&] { return Procedures().Homing(); }));

    RefuseNextWrite(kSelectionRequestIndex);
    const std::size_t shown = boxes->ShownBoxes().size();
    pane.SendMessage(WM_COMMAND, ID_MOTION_HALT, 0);
    EXPECT_EQ(drive->Sim().PendingFaults(), 0u) << "every try of the leave was refused";
    EXPECT_EQ(pane.GetOperation(), ID_MOTION_HOME) << "the drive may still home";
    EXPECT_TRUE(pane.IsTimerRunning());
    EXPECT_EQ(BoxesFrom(shown), std::vector<std::string>{CExecutionPane::kHomingNotLeft});

    // Refused again on the timer's retry: not told again.
    RefuseNextWrite(kSelectionRequestIndex);
    Tick(CJogExecPane::kPeriod);
    EXPECT_EQ(pane.GetOperation(), ID_MOTION_HOME);
    EXPECT_EQ(BoxesFrom(shown).size(), 1u);

    // Taken on the next retry.
    for (int ticks = 0; ticks < 5 && pane.GetOperation() != 0; ++ticks)
        Tick(CJogExecPane::kPeriod);
    EXPECT_EQ(pane.GetOperation(), 0u);
    EXPECT_FALSE(pane.IsTimerRunning());
    EXPECT_EQ(BoxesFrom(shown).size(), 1u);
}

// Exit and Disconnect while Forward Loop runs and the project holds changes:
// the drive has the halt, and the pane is idle, by the time the save
// question is asked (the user then cancels, and keeps the drive).
TEST_F(MotionPanelEndToEndTest, LeavingHaltsARunningLoopBeforeTheFirstQuestion)
{
    enum class Way { kExit, kDisconnect };
    CIndexExecPane& pane = ShowStoredIndex();
    frame->SetConnectionState();
    for (Way way : {Way::kExit, Way::kDisconnect}) {
        SCOPED_TRACE(way == Way::kExit ? "exit" : "disconnect");
        // The engine ready again after the halt of the row before.
        for (int ticks = 0; ticks < 20 && !IsCommandEnabled(&pane, ID_MOTION_FORWARD_LOOP); ++ticks)
            Tick(CIndexExecPane::kPeriod);
        pane.SendMessage(WM_COMMAND, ID_MOTION_FORWARD_LOOP, 0);
        ASSERT_EQ(pane.GetOperation(), ID_MOTION_FORWARD_LOOP);
        app->SetProjectModified(1);
        const int before = EngineCommandCount(kEngineHalt);
        std::optional<int> haltsAtQuestion;
        std::optional<UINT> operationAtQuestion;
        const std::size_t asked = dialogsShown.size();
        onDialog = [&](CDialog& dialog) {
            if (!haltsAtQuestion) {
                haltsAtQuestion = EngineCommandCount(kEngineHalt);
                operationAtQuestion = pane.GetOperation();
            }
            dialog.HandleDialogKey(VK_ESCAPE);
        };
        if (way == Way::kExit)
            frame->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
        else
            frame->SendMessage(WM_COMMAND, 32783, 0);
        onDialog = nullptr;
        ASSERT_GT(dialogsShown.size(), asked) << "the save question was asked";
        ASSERT_TRUE(haltsAtQuestion.has_value());
        EXPECT_GT(*haltsAtQuestion, before) << "the drive had the halt when the question came";
        EXPECT_EQ(operationAtQuestion, 0u);
        ASSERT_EQ(AfxGetApp()->m_pMainWnd, frame) << "cancelled: the program stays";
        CComPtr<IPellix> server;
        app->GetPellix(server);
        LONG status = 0;
        EXPECT_EQ(server->GetConnectionStatus(&status), S_OK);
        EXPECT_NE(status, 0) << "cancelled: the drive stays connected";
        app->SetProjectModified(0);
    }
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes()[0].text;
}

TEST_F(MotionPanelEndToEndTest, APvtFileRunsToItsEndAndHaltDuringItQuickStops)
{
    drivesim::PvtGenerator& generator = *drive->Pvt();
    // Points of 50 ms: the drive's 16 buffered points outlast the timer's
    // period, so the refills keep it from running dry.
    const auto write = [&](const std::string& name, int points) {
        std::string text;
        for (int i = 0; i < points; ++i)
            text += std::to_string(10 * i) + ";200;50\n";
        const std::string path = folder.path().toStdString() + "/" + name;
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    };
    panel->SetActivePage(CMotionPanel::kPvtPage);
    CPVTExecPane& pane = *panel->GetPvtPane();
    files->Answer(write("ramp.pvt", 70));
    pane.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PV_OPEN, BN_CLICKED), 0);
    ASSERT_EQ(pane.GetFileName(), "ramp.pvt") << (boxes->ShownBoxes().empty() ? "" : boxes->ShownBoxes()[0].text);
    pane.UpdateCommands();
    ASSERT_TRUE(IsCommandEnabled(&pane, ID_PVT_RUN));
    pane.SendMessage(WM_COMMAND, ID_PVT_RUN, 0);
    ASSERT_EQ(pane.GetOperation(), ID_PVT_RUN);
    // Each tick after a quarter of a second of the drive's running: the
    // drive's status reaches the server between two ticks, as it does with
    // the timer's real period.
    for (int ticks = 0; ticks < 80 && pane.GetOperation() != 0; ++ticks) {
        std::this_thread::sleep_for(250ms);
        Tick(CPVTExecPane::kPeriod);
    }
    EXPECT_EQ(pane.GetOperation(), 0u) << "the profile ended";
    const std::vector<drivesim::PvtPoint> received = generator.Received();
    ASSERT_GE(received.size(), 70u);
    for (std::size_t i = 0; i < 70; ++i)
        EXPECT_EQ(received[i].position, static_cast<std::int32_t>(10 * i)) << i;
    EXPECT_EQ(generator.Rejected(), 0u);

    // A long profile halted while it runs.
    files->Answer(write("long.pvt", 400));
    pane.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PV_OPEN, BN_CLICKED), 0);
    const std::size_t before = generator.Consumed().size();
    pane.SendMessage(WM_COMMAND, ID_PVT_RUN, 0);
    ASSERT_EQ(pane.GetOperation(), ID_PVT_RUN);
    ASSERT_TRUE(generator.WaitConsumed(before + 5, 30s));
    const auto source = [&] {
        const Bytes mode = drive->Sim().GetBlockImage(kActiveModeStatus).value_or(Bytes{});
        return mode.size() >= 4 ? (mode[2] | mode[3] << 8) : -1;
    };
    ASSERT_EQ(source(), 3) << "in PVT mode";
    const std::size_t controlMark = drive->Sim().ReceivedControlWords().size();
    pane.SendMessage(WM_COMMAND, ID_MOTION_HALT, 0);
    EXPECT_EQ(pane.GetOperation(), 0u);
    ASSERT_TRUE(WaitFor([&] {
        const auto words = drive->Sim().ReceivedControlWords();
        for (std::size_t i = controlMark; i < words.size(); ++i)
            if (words[i] & 0x40)
                return true;
        return false;
    })) << "quick stop";
    // Out of PVT mode: the drive no longer takes its command from the
    // interpolator (command source 3).
    EXPECT_TRUE(WaitFor([&] { return source() != 3; }));
    EXPECT_LT(generator.Consumed().size(), before + 400);
}

// A long profile of short points: the drive's 16-point buffer holds a third
// of a second, less than the timer's period, so each refill must leave
// enough queued for the drive to run until the next tick.
TEST_F(MotionPanelEndToEndTest, AThousandPointsOf20MsRunToTheirEndWithoutAnUnderrun)
{
    drivesim::PvtGenerator& generator = *drive->Pvt();
    constexpr int kPoints = 1000;
    std::string text;
    for (int i = 0; i < kPoints; ++i)
        text += std::to_string(10 * i) + ";500;20\n";
    const std::string path = folder.path().toStdString() + "/short.pvt";
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();
    // The link at the drive's serial speed.
    drive->Sim().SetPaceBaud(115200);
    panel->SetActivePage(CMotionPanel::kPvtPage);
    CPVTExecPane& pane = *panel->GetPvtPane();
    files->Answer(path);
    pane.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PV_OPEN, BN_CLICKED), 0);
    ASSERT_EQ(pane.GetFileName(), "short.pvt") << (boxes->ShownBoxes().empty() ? "" : boxes->ShownBoxes()[0].text);
    pane.UpdateCommands();
    ASSERT_TRUE(IsCommandEnabled(&pane, ID_PVT_RUN));
    pane.SendMessage(WM_COMMAND, ID_PVT_RUN, 0);
    ASSERT_EQ(pane.GetOperation(), ID_PVT_RUN);
    // The timer at its own period on the wall clock, as the drive runs.
    auto next = std::chrono::steady_clock::now();
    for (int ticks = 0; ticks < 80 && pane.GetOperation() != 0; ++ticks) {
        next += std::chrono::milliseconds(CPVTExecPane::kPeriod);
        while (std::chrono::steady_clock::now() < next) {
            PumpEvents();
            std::this_thread::sleep_for(5ms);
        }
        clock->Advance(CPVTExecPane::kPeriod);
        PumpEvents();
    }
    EXPECT_EQ(pane.GetOperation(), 0u) << "the profile ended";
    EXPECT_EQ(generator.Underruns(), 0u);
    EXPECT_EQ(generator.Rejected(), 0u);
    const std::vector<drivesim::PvtPoint> received = generator.Received();
    // The file's points in order, then the server's closing point.
    ASSERT_GE(received.size(), static_cast<std::size_t>(kPoints));
    for (std::size_t i = 0; i < static_cast<std::size_t>(kPoints); ++i)
        ASSERT_EQ(received[i].position, static_cast<std::int32_t>(10 * i)) << i;
    EXPECT_EQ(generator.Consumed().size(), received.size()) << "the drive ran every point";
    EXPECT_TRUE(boxes->ShownBoxes().empty());
}

}  // namespace
}  // namespace shell_test
