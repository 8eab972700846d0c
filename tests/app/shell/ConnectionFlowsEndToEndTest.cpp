// The connect command end to end: the program's own connect dialog, scripted
// to RS-232 on a simulated drive's pty, through the real drive-access server;
// the post-connect procedure then uploads the drive's project, or stops at a
// drive in its boot loader.

#include <QTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ConnectScript.h"
#include "DriveImages.h"
#include "ShellFixture.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/model/commander/IDriveClock.h"
#include "app/resources/ConnectionTimeResources.h"
#include "app/shell/SystemBrowserNavTree.h"
#include "platform/can/CanLib.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/NonVolatileMemory.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

constexpr int kDriveNode = 32981;
constexpr UINT kSynchronizeDialogTemplate = 210;
constexpr UINT kSaveDialogTemplate = 813;
constexpr UINT kDisconnectCommand = 32783;
constexpr std::uint16_t kBaudCode57600 = 3;
// The motor type's code at the server (in the current loop block).
constexpr LONG kMotorType = 0x30010;
// What a connection writes whatever the project: the RS-232 access word, the
// connect dialog's test write, the user memory and motion-engine pointers of
// the storage reads that compare the drive's storage with the project's, and
// the bridge disable before the project is taken as the drive's.
constexpr std::uint16_t kConnectionWrites[] = {0x07, 0x33, 0xDF, 0xDD, 0x01};
// The drive's operational mode: 0 to 3 in its boot loader, 4 and above while
// the application runs.
constexpr std::uint16_t kBootLoaderMode = 2;
constexpr std::uint16_t kApplicationMode = 5;

// The pauses of the program's flows, taken in real time and recorded.
class RecordingClock : public qvx_drive::IDriveClock {
public:
    int64_t NowMilliseconds() override { return qvx_drive::GetSteadyDriveClock().NowMilliseconds(); }
    void SleepMilliseconds(int milliseconds) override
    {
        pauses.push_back(milliseconds);
        qvx_drive::GetSteadyDriveClock().SleepMilliseconds(milliseconds);
    }
    std::vector<int> pauses;
};

class ConnectionFlowsEndToEndTest : public ShellTest {
protected:
    // A drive named "Axis 7" that runs its application and is reached at
    // 57600 baud by its link block.
    static drivesim::DriveSetup NamedDrive()
    {
        drivesim::DriveSetup setup;
        setup.name = "Axis 7";
        setup.rs232BaudCode = kBaudCode57600;
        return setup;
    }
    explicit ConnectionFlowsEndToEndTest(drivesim::DriveSetup setup = NamedDrive())
        : drive(std::move(setup)),
          sim(drive.Sim())
    {
    }
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
        qunsetenv("QVX_EXTRA_SERIAL_PORTS");
        // The adapter's last channel belongs to the connection tables the
        // closed frame deleted.
        kv_drive::COMDriveAdapter::lastChannel = nullptr;
    }
    // The program on the real server, its port list offering the pty.
    std::unique_ptr<ConnectingApp> StartOnPty()
    {
        port = sim.StartPty();
        qputenv("QVX_EXTRA_SERIAL_PORTS", QByteArray::fromStdString(port));
        RegisterRealServer();
        auto app = std::make_unique<ConnectingApp>();
        app->SetProgramFolder(programFolder.path().toStdString());
        app->InitInstance();
        app->SetDriveClock(&driveClock);
        return app;
    }
    // The program on the named drive.
    std::unique_ptr<ConnectingApp> StartOnNamedDrive() { return StartOnPty(); }
    // The connect dialog's user: RS-232 on the pty at `rate`, then Connect.
    void ScriptConnectDialog(const std::string& rate) { onDialog = ConnectOverRs232(port, rate); }
    // The started program's frame, connected through the dialog at 57600
    // baud, its first 50 ms run.
    void ConnectAt57600(ConnectingApp& app, ConnectingFrame*& frame)
    {
        ASSERT_TRUE(app.IsServerReady());
        frame = app.Flow();
        ASSERT_NE(frame, nullptr);
        ScriptConnectDialog("57600");
        frame->Connect();
        clock->Advance(50);
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : boxes->ShownBoxes())
            texts.push_back(shown.text);
        return texts;
    }
    static std::string PaneText(CMainFrame& frame, UINT id)
    {
        return frame.GetStatusBar().GetPaneText(frame.GetStatusBar().CommandToIndex(id));
    }

    // Connects through the dialog at `rate` to a drive whose name is "Axis 7"
    // with no project open: the drive's project is uploaded.
    void ConnectWithoutAProject(const std::string& rate);
    // Connects at 57600 baud with no project open, so that the drive's
    // project is uploaded, then disconnects without saving it. From then on
    // the dialogs' user answers the save question No and chooses Download
    // (or `synchronizeChoice`) in the synchronise dialog.
    void UploadAndDisconnect(ConnectingFrame& frame)
    {
        const std::function<void(CDialog&)> connect = ConnectOverRs232(port, "57600");
        onDialog = [this, connect](CDialog& dialog) {
            if (dialog.GetTemplateID() == kSaveDialogTemplate)
                dialog.EndDialog(IDNO);
            else if (dialog.GetTemplateID() == kSynchronizeDialogTemplate)
                connect_test::ConnectDialogDriver::Click(dialog, synchronizeChoice);
            else
                connect(dialog);
        };
        frame.Connect();
        clock->Advance(50);
        ASSERT_EQ(PaneText(frame, 134), "    CONNECTED    ");
        ASSERT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
        frame.SendMessage(WM_COMMAND, kDisconnectCommand, 0);
        ASSERT_EQ(PaneText(frame, 134), "  NOT CONNECTED  ");
    }
    // The program on the named drive (motor type 2): its project uploaded,
    // the drive disconnected, the project's motor type changed to 4, and
    // (after `beforeConnect`) the drive connected again.
    std::unique_ptr<ConnectingApp>
    ConnectWithAChangedProject(const std::function<void(ConnectingApp&)>& beforeConnect = {})
    {
        auto app = StartOnNamedDrive();
        EXPECT_TRUE(app->IsServerReady());
        SetMotorType(sim, 2);
        ConnectingFrame* frame = app->Flow();
        if (!app->IsServerReady() || frame == nullptr) {
            ADD_FAILURE() << "no program";
            return app;
        }
        UploadAndDisconnect(*frame);
        EXPECT_EQ(ServerInt(*app, kMotorType), 2);
        SetServerInt(*app, kMotorType, 4);
        if (beforeConnect)
            beforeConnect(*app);
        frame->Connect();
        clock->Advance(50);
        EXPECT_EQ(std::count(dialogsShown.begin(), dialogsShown.end(), kSynchronizeDialogTemplate), 1);
        return app;
    }
    // The frame's polls run until the status bar's bridge pane reads `text`
    // (at most a minute of real time for the drive's answers).
    bool BridgePaneReads(ConnectingFrame& frame, const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (PaneText(frame, 61447) != text) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            clock->Advance(250);
            QTest::qWait(20);
        }
        return true;
    }
    std::vector<std::uint16_t> WrittenIndexes() const
    {
        std::vector<std::uint16_t> indexes;
        for (const auto& entry : sim.Journal())
            if (entry.request.operation == drivesim::kOperationWrite)
                indexes.push_back(entry.request.index);
        return indexes;
    }
    static LONG ServerInt(ConnectingApp& app, LONG code)
    {
        CComPtr<IPellix> pellix;
        app.GetPellix(pellix);
        LONG value = -1;
        PARAMETER_ERRORS error{};
        EXPECT_EQ(pellix->GetParameterValueInt(code, &value, &error), S_OK);
        return value;
    }
    static void SetServerInt(ConnectingApp& app, LONG code, LONG value)
    {
        CComPtr<IPellix> pellix;
        app.GetPellix(pellix);
        PARAMETER_ERRORS error{};
        EXPECT_EQ(pellix->SetParameterValueInt(code, value, &error), S_OK);
    }

    drivesim::SimulatedDrive drive;
    drivesim::DriveSimulator& sim;
    std::string port;
    RecordingClock driveClock;
    int synchronizeChoice = kv_resources::IDC_SYNCHRONIZE_DOWNLOAD;
};

void ConnectionFlowsEndToEndTest::ConnectWithoutAProject(const std::string& rate)
{
    {
        auto app = StartOnNamedDrive();
        ASSERT_TRUE(app->IsServerReady());
        ConnectingFrame* frame = app->Flow();
        ASSERT_NE(frame, nullptr);
        ScriptConnectDialog(rate);
        frame->Connect();
        ASSERT_NE(std::find(dialogsShown.begin(), dialogsShown.end(), kConnectDialogTemplate), dialogsShown.end());
        driveClock.pauses.clear();
        clock->Advance(50);
        EXPECT_EQ(PaneText(*frame, 134), "    CONNECTED    ");
        EXPECT_TRUE(frame->IsProjectReady());
        EXPECT_TRUE(app->IsProjectActive());
        CSystemBrowserNavTree* tree = frame->GetSystemBrowserTree();
        ASSERT_NE(tree, nullptr);
        HTREEITEM drive = tree->ItemOf(tree->FindNode(kDriveNode));
        ASSERT_NE(drive, nullptr);
        EXPECT_EQ(tree->GetItemText(drive), "Axis 7");
        // The reading window comes after 500 ms, at 9600 baud only.
        const bool waited =
            std::find(driveClock.pauses.begin(), driveClock.pauses.end(), 500) != driveClock.pauses.end();
        EXPECT_EQ(waited, rate == "9600");
        EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
        EXPECT_TRUE(faults.empty()) << (faults.empty() ? std::string() : faults.front());
        app->ExitInstance();
    }
}

TEST_F(ConnectionFlowsEndToEndTest, AConnectionWithoutAProjectUploadsTheDrivesProject)
{
    ConnectWithoutAProject("57600");
}

TEST_F(ConnectionFlowsEndToEndTest, At9600BaudTheUploadShowsTheReadingWindow)
{
    ConnectWithoutAProject("9600");
}

// The named drive on a CANopen bus, as the simulator program puts it there:
// the CANopen variant of its firmware, node 1 on channel 0 of a virtual bus
// of the test's own, at 1 Mbit/s. The user connected over CAN last time, so
// the dialog offers CAN, and connects through it.
class CanConnectionEndToEndTest : public ConnectionFlowsEndToEndTest {
protected:
    CanConnectionEndToEndTest() : ConnectionFlowsEndToEndTest(OnCan()) {}
    static drivesim::DriveSetup OnCan()
    {
        drivesim::DriveSetup setup = NamedDrive();
        setup.profile.firmwareText = "QVX300 2304 1";
        setup.profile.familyLevel = 13;
        setup.profile.variantWord = 1;
        setup.profile.cia402EnablesAtOnce = true;
        return setup;
    }
    void TearDown() override
    {
        ConnectionFlowsEndToEndTest::TearDown();
        qunsetenv("QVX_VIRTUAL_CAN_DIR");
    }
    std::unique_ptr<ConnectingApp> StartOnCan()
    {
        qputenv("QVX_VIRTUAL_CAN_DIR", busFolder.path().toLocal8Bit());
        EXPECT_NE(drive.StartCan(0, canBITRATE_1M, 1), nullptr);
        RegisterRealServer();
        auto app = std::make_unique<ConnectingApp>();
        app->SetProgramFolder(programFolder.path().toStdString());
        app->InitInstance();
        app->SetDriveClock(&driveClock);
        // The user's last connection was over CAN, to node 1: the dialog
        // offers CAN and that node.
        app->WriteProfileInt(ConnectProfileSection, CConnectDialog::kProfileInterface, CAN_KVASER);
        app->WriteProfileInt(ConnectProfileSection, ProfileKeyDriveAddress, 1);
        onDialog = [](CDialog& dialog) {
            using connect_test::ConnectDialogDriver;
            if (dialog.GetTemplateID() != kConnectDialogTemplate) {
                dialog.HandleDialogKey(VK_ESCAPE);
                return;
            }
            auto& connect = dynamic_cast<CConnectDialog&>(dialog);
            ConnectDialogDriver::Select(connect, kv_resources::IDC_CONNECT_INTERFACE, "CAN");
            if (connect.GetPane() == nullptr) {
                dialog.EndDialog(IDCANCEL);
                return;
            }
            ConnectDialogDriver::Select(*connect.GetPane(), kv_resources::IDC_CHANNEL_PORT, "0");
            ConnectDialogDriver::Select(*connect.GetPane(), kv_resources::IDC_CHANNEL_RATE, "1000");
            ConnectDialogDriver::Click(connect, IDOK);
            if (!dialog.HasEnded())
                dialog.EndDialog(IDCANCEL);
        };
        return app;
    }
    QTemporaryDir busFolder;
};

// Over CAN the program follows the drive as over serial: the System Browser
// names the drive, the status bar and the Enable and Disable commands follow
// the bridge as it is commanded, the drive's control word reads back
// verified, and Store and Restore reach the drive's memory.
TEST_F(CanConnectionEndToEndTest, TheDrivesNameAndStateAreFollowedAsOverSerial)
{
    auto app = StartOnCan();
    ASSERT_TRUE(app->IsServerReady());
    app->SetAccessLevel(0);
    ConnectingFrame* frame = app->Flow();
    ASSERT_NE(frame, nullptr);
    frame->Connect();
    clock->Advance(50);
    ASSERT_EQ(PaneText(*frame, 134), "    CONNECTED    ") << ::testing::PrintToString(BoxTexts());
    EXPECT_TRUE(frame->IsProjectReady());
    CSystemBrowserNavTree* tree = frame->GetSystemBrowserTree();
    ASSERT_NE(tree, nullptr);
    HTREEITEM node = tree->ItemOf(tree->FindNode(kDriveNode));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(tree->GetItemText(node), "Axis 7");

    const std::string enabled = "       ENABLED       ";
    const std::string disabled = "       DISABLED      ";
    frame->OnEnableDrive();
    EXPECT_TRUE(BridgePaneReads(*frame, enabled));
    EXPECT_TRUE(frame->IsDisableAvailable());
    EXPECT_FALSE(frame->IsEnableAvailable());
    frame->OnDisableDrive();
    EXPECT_TRUE(BridgePaneReads(*frame, disabled));
    // The drive's control word and bridge status read back verified, as
    // the serial user's are.
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    ASSERT_TRUE(pellix);
    for (LONG code : {0x130000, 0xD0000}) {
        SCOPED_TRACE(code);
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        ASSERT_EQ(pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued), S_OK);
        EXPECT_EQ(queued, 1);
        ASSERT_EQ(pellix->MessageVerifiedSentStatus(handle, &status, 20000, &sent), S_OK);
        EXPECT_EQ(sent, 1u);
        EXPECT_EQ(status, 1u);
    }

    const std::size_t stores = drive.Memory()->StoresAccepted();
    boxes->Answer(IDOK);
    frame->OnStore();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (drive.Memory()->StoresAccepted() == stores && std::chrono::steady_clock::now() < deadline)
        QTest::qWait(50);
    EXPECT_EQ(drive.Memory()->StoresAccepted(), stores + 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Press OK to store drive parameters to non-volatile memory"});

    // Restore reaches the drive's memory, and the drive keeps its name.
    const std::size_t restores = drive.Memory()->RestoresAccepted();
    boxes->Answer(IDOK);
    frame->OnRestore();
    const auto restored = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (drive.Memory()->RestoresAccepted() == restores && std::chrono::steady_clock::now() < restored)
        QTest::qWait(50);
    EXPECT_EQ(drive.Memory()->RestoresAccepted(), restores + 1);
    node = tree->ItemOf(tree->FindNode(kDriveNode));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(tree->GetItemText(node), "Axis 7");
    EXPECT_EQ(PaneText(*frame, 134), "    CONNECTED    ");
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? std::string() : faults.front());
    app->ExitInstance();
}

// A drive in its boot loader.
class BootLoaderDriveEndToEndTest : public ConnectionFlowsEndToEndTest {
protected:
    BootLoaderDriveEndToEndTest() : ConnectionFlowsEndToEndTest(InBootLoader()) {}
    static drivesim::DriveSetup InBootLoader()
    {
        drivesim::DriveSetup setup;
        setup.profile.operationalMode = kBootLoaderMode;
        return setup;
    }
};

TEST_F(BootLoaderDriveEndToEndTest, ADriveInItsBootLoaderAllowsDriveControlForTheFirmware)
{
    auto app = StartOnPty();
    ConnectingFrame* frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(ConnectAt57600(*app, frame));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                              "The drive is in bootloader mode.\nYou must burn main firmware to function properly."});
    EXPECT_TRUE(frame->IsDriveControlAllowed());
    EXPECT_FALSE(frame->IsProjectReady());
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? std::string() : faults.front());
    app->ExitInstance();
}

// Connect, disconnect without saving, connect again: the second connection
// reaches the drive, and the project uploaded by the first is still the
// drive's: nothing is asked and no project block is written; only the
// connection's own requests go out.
TEST_F(ConnectionFlowsEndToEndTest, AProjectUploadedFromTheDriveIsStillItsAtTheNextConnection)
{
    auto app = StartOnNamedDrive();
    ASSERT_TRUE(app->IsServerReady());
    ConnectingFrame* frame = app->Flow();
    ASSERT_NE(frame, nullptr);
    UploadAndDisconnect(*frame);

    sim.ClearJournal();
    frame->Connect();
    clock->Advance(50);
    EXPECT_EQ(std::count(dialogsShown.begin(), dialogsShown.end(), kConnectDialogTemplate), 2);
    EXPECT_EQ(PaneText(*frame, 134), "    CONNECTED    ");
    EXPECT_EQ(std::count(dialogsShown.begin(), dialogsShown.end(), kSynchronizeDialogTemplate), 0);
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
    std::vector<std::uint16_t> written = WrittenIndexes();
    EXPECT_FALSE(written.empty()) << "the connection's own writes are missing";
    std::erase_if(written, [](std::uint16_t index) {
        return std::find(std::begin(kConnectionWrites), std::end(kConnectionWrites), index) !=
               std::end(kConnectionWrites);
    });
    EXPECT_TRUE(written.empty()) << "project blocks written: " << ::testing::PrintToString(written);
    EXPECT_TRUE(frame->IsProjectReady());
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? std::string() : faults.front());
    app->ExitInstance();
}

// One value changed in the project after the upload: at the next connection
// the synchronise dialog asks, and Download writes the project, the changed
// The drive's enable state as the user sees it: the status bar's bridge pane
// and the Command toolbar's Enable and Disable follow one state, on connect,
// after each command and after every way the next connection takes the
// project; a drive the user disabled with the disable key stays disabled
// whether the project is found equal or is downloaded.
TEST_F(ConnectionFlowsEndToEndTest, TheEnableStateIsOneAndAReconnectionKeepsADisabledDriveDisabled)
{
    auto app = StartOnNamedDrive();
    ASSERT_TRUE(app->IsServerReady());
    SetMotorType(sim, 2);
    ConnectingFrame* frame = app->Flow();
    ASSERT_NE(frame, nullptr);
    const std::string enabled = "       ENABLED       ";
    const std::string disabled = "       DISABLED      ";
    // The pane reads `text`, and once the frame's next state poll has run
    // the toolbar offers the one command that changes it.
    auto expectState = [&](const std::string& text) {
        ASSERT_TRUE(BridgePaneReads(*frame, text)) << PaneText(*frame, 61447);
        clock->Advance(1000);
        const bool off = text == disabled;
        CToolBar& bar = frame->GetCommandBar();
        frame->GetCommandBar().OnUpdateCmdUI(frame, TRUE);
        EXPECT_EQ(frame->IsEnableAvailable(), off);
        EXPECT_EQ(frame->IsDisableAvailable(), !off);
        EXPECT_EQ(bar.IsButtonEnabled(bar.CommandToIndex(32802)), off) << "Enable";
        EXPECT_EQ(bar.IsButtonEnabled(bar.CommandToIndex(32803)), !off) << "Disable";
    };
    // The drive's own bridge: the last control word it took disables it
    // with bit 0; the factory word does.
    auto driveDisabled = [&] {
        const std::vector<std::uint16_t> words = sim.ReceivedControlWords();
        return words.empty() || (words.back() & 1) != 0;
    };

    {
        SCOPED_TRACE("first connection");
        UploadAndDisconnect(*frame);
    }
    frame->Connect();
    clock->Advance(50);
    ASSERT_EQ(PaneText(*frame, 134), "    CONNECTED    ");
    app->SetAccessLevel(0);
    {
        SCOPED_TRACE("connected to the factory drive");
        expectState(disabled);
    }
    frame->OnEnableDrive();
    {
        SCOPED_TRACE("after Enable");
        expectState(enabled);
        EXPECT_FALSE(driveDisabled());
    }
    frame->SendMessage(WM_HOTKEY, CMainFrame::kHotKeyId, 0);
    {
        SCOPED_TRACE("after the disable key");
        expectState(disabled);
        EXPECT_TRUE(driveDisabled());
    }

    // The same project at the next connection: nothing is downloaded.
    frame->SendMessage(WM_COMMAND, kDisconnectCommand, 0);
    ASSERT_EQ(PaneText(*frame, 134), "  NOT CONNECTED  ");
    frame->Connect();
    clock->Advance(50);
    ASSERT_EQ(PaneText(*frame, 134), "    CONNECTED    ");
    {
        SCOPED_TRACE("reconnected with the drive's project");
        EXPECT_TRUE(driveDisabled());
        expectState(disabled);
    }

    // A changed project, downloaded from the synchronise dialog.
    frame->SendMessage(WM_COMMAND, kDisconnectCommand, 0);
    ASSERT_EQ(PaneText(*frame, 134), "  NOT CONNECTED  ");
    SetServerInt(*app, kMotorType, 4);
    frame->Connect();
    clock->Advance(50);
    ASSERT_EQ(PaneText(*frame, 134), "    CONNECTED    ");
    EXPECT_EQ(std::count(dialogsShown.begin(), dialogsShown.end(), kSynchronizeDialogTemplate), 1);
    EXPECT_EQ(MotorType(sim), 4) << "the project was downloaded";
    {
        SCOPED_TRACE("reconnected with a downloaded project");
        EXPECT_TRUE(driveDisabled());
        expectState(disabled);
    }
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? std::string() : faults.front());
    app->ExitInstance();
}

// Each way of disabling the bridge the Hot Key Settings offer, end to end:
// Disable sends the chosen option's bits, the drive disables as they say
// (the inhibit and dynamic braking turn the bridge off, the quick stop
// stops the motor and keeps the bridge on), and the status bar's bridge pane
// and the Command toolbar, polled afresh, show the drive's state; Enable
// lifts each of them.
TEST_F(ConnectionFlowsEndToEndTest, EachDisableOptionDisablesTheDriveAndTheToolbarAndStatusBarShowIt)
{
    auto app = StartOnNamedDrive();
    ConnectingFrame* frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(ConnectAt57600(*app, frame));
    ASSERT_EQ(PaneText(*frame, 134), "    CONNECTED    ");
    app->SetAccessLevel(0);
    const std::string enabled = "       ENABLED       ";
    const std::string disabled = "       DISABLED      ";
    // The drive's bridge status: bit 0 "Bridge Active", bit 1 "Dynamic Brake Active".
    constexpr LONG kBridgeStatus = 0xD0000;
    // A parameter read from the drive itself, not from the server's image.
    auto readFromDrive = [&](LONG parameter) {
        CComPtr<IPellix> pellix;
        app->GetPellix(pellix);
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        EXPECT_EQ(pellix->ReadParameterVerifiedFromDrive(parameter, &handle, &queued), S_OK);
        EXPECT_EQ(pellix->MessageVerifiedSentStatus(handle, &status, 20000, &sent), S_OK);
        return ServerInt(*app, parameter);
    };
    auto bridgeStatus = [&] { return readFromDrive(kBridgeStatus); };
    // The frame's drive polls start afresh, as after any suspension, and
    // the toolbar is updated from what they read. The status words the
    // polls judge by are read from the drive first: the image's own reads
    // run on the link's thread and a loaded machine can leave them behind
    // the test's clock.
    auto pollAfresh = [&] {
        readFromDrive(0xD0003);
        readFromDrive(0xD0005);
        frame->SuspendDriveData();
        frame->ResumeDriveData(true);
        for (int i = 0; i < 4; ++i) {
            clock->Advance(1000);
            QTest::qWait(20);
        }
        frame->GetCommandBar().OnUpdateCmdUI(frame, TRUE);
    };
    auto lastWord = [&] {
        const std::vector<std::uint16_t> words = sim.ReceivedControlWords();
        return words.empty() ? -1 : static_cast<int>(words.back());
    };
    const struct {
        int option;
        void (CKavelin300App::*select)();
        const char* pane;  // the bridge pane once disabled
        LONG status;       // the bridge status once disabled
    } options[] = {
        {1, &CKavelin300App::SelectBridgeDisable, "       DISABLED      ", 0},
        {2, &CKavelin300App::SelectBridgeDynamicBraking, "       DISABLED      ", 2},
        {64, &CKavelin300App::SelectBridgeQuickStop, "       ENABLED       ", 1},
    };
    CToolBar& bar = frame->GetCommandBar();
    for (const auto& o : options) {
        SCOPED_TRACE(o.option);
        (app.get()->*o.select)();
        frame->OnEnableDrive();
        ASSERT_TRUE(BridgePaneReads(*frame, enabled)) << PaneText(*frame, 61447);
        pollAfresh();
        EXPECT_FALSE(frame->IsEnableAvailable());
        EXPECT_TRUE(frame->IsDisableAvailable());
        EXPECT_TRUE(frame->IsStopAvailable());
        EXPECT_FALSE(frame->IsMotionAvailable());

        frame->OnDisableDrive();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (lastWord() != o.option && std::chrono::steady_clock::now() < deadline)
            QTest::qWait(20);
        ASSERT_EQ(lastWord(), o.option) << "the disable word the drive took";
        EXPECT_TRUE(BridgePaneReads(*frame, o.pane)) << PaneText(*frame, 61447);
        EXPECT_EQ(bridgeStatus() & 3, o.status);
        pollAfresh();
        EXPECT_EQ(PaneText(*frame, 61447), o.pane);
        EXPECT_TRUE(frame->IsEnableAvailable());
        EXPECT_FALSE(frame->IsDisableAvailable());
        EXPECT_TRUE(bar.IsButtonEnabled(bar.CommandToIndex(32802))) << "Enable";
        EXPECT_FALSE(bar.IsButtonEnabled(bar.CommandToIndex(32803))) << "Disable";
        // Only the quick stop stops motion as well.
        EXPECT_EQ(frame->IsMotionAvailable(), o.option == 64);
        EXPECT_EQ(frame->IsStopAvailable(), o.option != 64);
    }
    frame->OnEnableDrive();
    EXPECT_TRUE(BridgePaneReads(*frame, enabled));
    pollAfresh();
    EXPECT_TRUE(frame->IsDisableAvailable());
    EXPECT_TRUE(frame->IsStopAvailable());
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? std::string() : faults.front());
    app->ExitInstance();
}

// value with it, into the drive.
TEST_F(ConnectionFlowsEndToEndTest, AChangedProjectIsDownloadedFromTheSynchronizeDialog)
{
    auto app = ConnectWithAChangedProject();
    ASSERT_NE(app->Flow(), nullptr);
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(PaneText(*app->Flow(), 134), "    CONNECTED    ");
    EXPECT_EQ(MotorType(sim), 4) << "the drive's image after the download";
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? std::string() : faults.front());
    app->ExitInstance();
}

// The same, choosing Upload: the modified project is not saved (No), and
// the drive's project replaces it; the drive is not written.
TEST_F(ConnectionFlowsEndToEndTest, UploadInTheSynchronizeDialogTakesTheDrivesProject)
{
    synchronizeChoice = kv_resources::IDC_SYNCHRONIZE_UPLOAD;
    auto app = ConnectWithAChangedProject([this](ConnectingApp& program) {
        program.SetProjectModified(1);
        boxes->Answer(IDNO);
    });
    ASSERT_NE(app->Flow(), nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Do you want to save the current project before continuing?"});
    EXPECT_EQ(PaneText(*app->Flow(), 134), "    CONNECTED    ");
    EXPECT_EQ(ServerInt(*app, kMotorType), 2) << "the project is the drive's";
    EXPECT_EQ(MotorType(sim), 2);
    EXPECT_TRUE(app->Flow()->IsProjectReady());
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? std::string() : faults.front());
    app->ExitInstance();
}

// A project uploaded from one drive, downloaded into a drive whose control
// board is another: the write is refused with its text and the drive is
// disconnected; its image keeps its own values.
TEST_F(ConnectionFlowsEndToEndTest, AProjectOfAnotherControlBoardIsRefusedAndDisconnects)
{
    auto app = ConnectWithAChangedProject([this](ConnectingApp&) {
        drivesim::DriveProfile other;
        other.operationalMode = kApplicationMode;
        other.controlBoardName = "ZB900Q-07";
        sim.SetBlockImage(drivesim::DriveProfile::kControlBoardIndex, other.ControlBoardImage());
    });
    ASSERT_NE(app->Flow(), nullptr);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "This project is not compatible with this drive. Control board names differ."}));
    EXPECT_EQ(PaneText(*app->Flow(), 134), "  NOT CONNECTED  ");
    EXPECT_EQ(MotorType(sim), 2);
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? std::string() : faults.front());
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
