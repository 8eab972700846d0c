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
#include "app/model/commander/IDriveClock.h"
#include "app/resources/ConnectionTimeResources.h"
#include "app/shell/SystemBrowserNavTree.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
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
    std::unique_ptr<ConnectingApp> ConnectWithAChangedProject(
        const std::function<void(ConnectingApp&)>& beforeConnect = {})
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
        const bool waited = std::find(driveClock.pauses.begin(), driveClock.pauses.end(), 500) != driveClock.pauses.end();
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
    ASSERT_TRUE(app->IsServerReady());
    ConnectingFrame* frame = app->Flow();
    ASSERT_NE(frame, nullptr);
    ScriptConnectDialog("57600");
    frame->Connect();
    clock->Advance(50);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"The drive is in bootloader mode.\nYou must burn main firmware to function properly."});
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
        return std::find(std::begin(kConnectionWrites), std::end(kConnectionWrites), index) != std::end(kConnectionWrites);
    });
    EXPECT_TRUE(written.empty()) << "project blocks written: " << ::testing::PrintToString(written);
    EXPECT_TRUE(frame->IsProjectReady());
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? std::string() : faults.front());
    app->ExitInstance();
}

// One value changed in the project after the upload: at the next connection
// the synchronise dialog asks, and Download writes the project, the changed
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
