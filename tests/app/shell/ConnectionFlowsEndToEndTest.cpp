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
#include "app/shell/SystemBrowserNavTree.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"

namespace shell_test {
namespace {

constexpr int kDriveNode = 32981;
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
    // The program on a drive named "Axis 7" that runs its application.
    std::unique_ptr<ConnectingApp> StartOnNamedDrive()
    {
        drivesim::DriveProfile profile;
        profile.operationalMode = kApplicationMode;
        profile.Apply(sim);
        sim.SetBlockImage(kUserIndex, UserImage("Axis 7"));
        return StartOnPty();
    }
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

    drivesim::DriveSimulator sim;
    std::string port;
    RecordingClock driveClock;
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

TEST_F(ConnectionFlowsEndToEndTest, ADriveInItsBootLoaderAllowsDriveControlForTheFirmware)
{
    drivesim::DriveProfile profile;
    profile.operationalMode = kBootLoaderMode;
    profile.Apply(sim);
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
// reaches the drive (whatever the post-connect procedure then asks).
TEST_F(ConnectionFlowsEndToEndTest, ADisconnectedDriveConnectsAgainInTheSameSession)
{
    constexpr UINT kSaveDialogTemplate = 813;
    auto app = StartOnNamedDrive();
    ASSERT_TRUE(app->IsServerReady());
    ConnectingFrame* frame = app->Flow();
    ASSERT_NE(frame, nullptr);
    ScriptConnectDialog("57600");
    const std::function<void(CDialog&)> connect = onDialog;
    onDialog = [&connect](CDialog& dialog) {
        if (dialog.GetTemplateID() == kSaveDialogTemplate)
            dialog.EndDialog(IDNO);
        else
            connect(dialog);
    };
    frame->Connect();
    clock->Advance(50);
    ASSERT_EQ(PaneText(*frame, 134), "    CONNECTED    ");
    frame->SendMessage(WM_COMMAND, 32783, 0);
    ASSERT_EQ(PaneText(*frame, 134), "  NOT CONNECTED  ");

    sim.ClearJournal();
    frame->Connect();
    clock->Advance(50);
    EXPECT_EQ(std::count(dialogsShown.begin(), dialogsShown.end(), kConnectDialogTemplate), 2);
    const std::vector<std::string> texts = BoxTexts();
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Could not connect to drive"), texts.end());
    EXPECT_FALSE(sim.Journal().empty());
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? std::string() : faults.front());
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
