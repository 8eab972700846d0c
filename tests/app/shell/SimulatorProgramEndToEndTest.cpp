// The drive a user tries: the run command starts the simulator program (and
// the program, offscreen) with a registry and runtime folder of the test's
// own, on each link it offers. The program's frame in this process then
// opens Connect To Drive, takes what the dialog preselects from the values
// the run command remembered, connects, uploads the drive's project and
// names the drive; Disable, Enable, Store and Restore then reach the
// simulated drive in the other process, seen by reading the drive back, and
// a firmware download reaches its boot loader, which the simulator reports
// when the drive reboots.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "ConnectScript.h"
#include "FirmwareFixtures.h"
#include "ShellFixture.h"
#include "app/connection/BurnFirmware.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/resources/ChannelResources.h"
#include "app/resources/ConnectResources.h"
#include "app/resources/ControlResources.h"
#include "app/resources/DriveInfoResources.h"
#include "app/resources/FirmwareResources.h"
#include "app/shell/SystemBrowserNavTree.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/FileDialogService.h"
#include "platform/ui/IPAddressCtrl.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/TreeListCtrl.h"
#include "tools/drivesim/BootLoader.h"

namespace shell_test {
namespace {

constexpr int kDriveNode = 32981;
constexpr char kConnectKey[] = "Software\\Quivex\\Kavelin\\Connect To Drive";
// The control word's bridge inhibit, the drive's bridge status (bit 0: the
// bridge is active), the motor type, and the drive's communication
// signature, which every store renews.
constexpr LONG kDisable = 0x130000;
constexpr LONG kBridgeStatus = 0xD0000;
constexpr LONG kMotorType = 0x30010;
constexpr LONG kSignature = 0x660001;

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool HasValue(const char* name)
{
    CRegKey key;
    DWORD type = 0;
    std::vector<BYTE> data;
    return key.Open(HKEY_CURRENT_USER, kConnectKey, KEY_READ) == ERROR_SUCCESS &&
           key.QueryValue(name, type, data) == ERROR_SUCCESS;
}

// What the connect dialog showed when it opened.
struct Preselection {
    std::string interface;
    std::string port;
    std::string rate;
    std::string address;
    DWORD network = 0;
};

// What a link's dialog must show; a field without a value is not the
// link's.
struct Expected {
    std::string interface;
    std::optional<std::string> port;  // "pty": the simulator's pty link
    std::optional<std::string> rate;
    std::string address;
    std::optional<DWORD> network;
};

struct Link {
    const char* kind;       // scripts/run --link
    const char* lastValue;  // the last value the run command remembers for it
    Expected expected;
    // Whether the link carries CANopen objects: the bridge is commanded
    // through the CiA 402 controlword, not the drive's own control word.
    bool canOpen = false;
    // Whether a firmware download follows them (about a minute of the
    // burn's fixed waits: on one link only).
    bool firmware = false;
};

class SimulatorProgramEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        if (app) {
            pellix.Release();
            app->ExitInstance();
            app.reset();
        }
        StopRunCommand();
        ShellTest::TearDown();
        qunsetenv("QVX_EXTRA_SERIAL_PORTS");
        qunsetenv("QVX_VIRTUAL_CAN_DIR");
        kv_drive::COMDriveAdapter::lastChannel = nullptr;
    }

    // scripts/run --link `kind`, as a user starts it, on this build's
    // programs; returns once it has remembered the link's values.
    void StartRunCommand(const Link& link)
    {
        ASSERT_TRUE(runtime.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QVX_REGISTRY_DIR", registry.path());
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("QVX_RUN_BUILT", "1");
        environment.insert("QVX_BUILD_DIR", QVX_BUILD_FOLDER);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.remove("QVX_EXTRA_SERIAL_PORTS");
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QVX_SOURCE_FOLDER "/scripts/run", {"--link", link.kind});
        ASSERT_TRUE(run.waitForStarted(10000));
        // The run command starts the simulator and the registry tool first:
        // on a loaded machine that alone can take a minute.
        ASSERT_TRUE(WaitUntil([&] { return HasValue(link.lastValue) || run.state() == QProcess::NotRunning; },
                              std::chrono::seconds(180)));
        ASSERT_EQ(run.state(), QProcess::Running) << run.readAll().toStdString();
        ASSERT_TRUE(HasValue(link.lastValue)) << run.readAll().toStdString();
        ptyLink = (runtime.path() + "/quivex/drivesim-pty").toStdString();
    }
    void StopRunCommand()
    {
        if (run.state() == QProcess::NotRunning)
            return;
        run.terminate();
        if (!run.waitForFinished(30000))
            run.kill();
        run.waitForFinished(5000);
    }
    std::string SimulatorOutput() const
    {
        QFile out(runtime.path() + "/quivex/drivesim.out");
        return out.open(QIODevice::ReadOnly) ? out.readAll().toStdString() : std::string();
    }

    // The program in this process, as scripts/run starts it: the simulator's
    // pty among the serial ports, the CAN folder the run command made.
    void StartProgram()
    {
        qputenv("QVX_EXTRA_SERIAL_PORTS", QByteArray::fromStdString(ptyLink));
        qputenv("QVX_VIRTUAL_CAN_DIR", (runtime.path() + "/quivex/can").toLocal8Bit());
        app = std::make_unique<ConnectingApp>();
        app->SetProgramFolder(programFolder.path().toStdString());
        app->InitInstance();
        ASSERT_TRUE(app->IsServerReady()) << "the run command did not register the server";
        app->SetAccessLevel(0);
        app->GetPellix(pellix);
        ASSERT_TRUE(pellix);
    }

    // Connect, the dialog confirmed as it opened.
    void ConnectAsPreselected()
    {
        onDialog = [this](CDialog& dialog) {
            using connect_test::ConnectDialogDriver;
            if (dialog.GetTemplateID() != kConnectDialogTemplate) {
                dialog.HandleDialogKey(VK_ESCAPE);
                return;
            }
            auto& connect = dynamic_cast<CConnectDialog&>(dialog);
            shown.interface = ConnectDialogDriver::SelectedText(connect, kv_resources::IDC_CONNECT_INTERFACE);
            if (CWnd* pane = connect.GetPane()) {
                const auto text = [pane](int id) {
                    CWnd* control = pane->GetDlgItem(id);
                    return control != nullptr && control->IsWindowVisible() ? control->GetWindowText() : std::string();
                };
                const auto selected = [pane](int id) {
                    auto* combo = pane->GetDlgItemAs<CComboBox>(id);
                    return combo != nullptr && combo->IsWindowVisible() && combo->GetCurSel() >= 0
                               ? combo->GetLBText(combo->GetCurSel())
                               : std::string();
                };
                shown.port = selected(kv_resources::IDC_CHANNEL_PORT);
                shown.rate = selected(kv_resources::IDC_CHANNEL_RATE);
                shown.address = text(kv_resources::IDC_CHANNEL_ADDRESS);
                if (auto* ip = pane->GetDlgItemAs<CIPAddressCtrl>(kv_resources::IDC_CHANNEL_IP_ADDRESS))
                    ip->GetAddress(shown.network);
            }
            ConnectDialogDriver::Click(connect, IDOK);
            if (!dialog.HasEnded())
                dialog.EndDialog(IDCANCEL);
        };
        ConnectingFrame* frame = app->Flow();
        ASSERT_NE(frame, nullptr);
        frame->Connect();
        clock->Advance(50);
        ASSERT_EQ(PaneText(*frame, 134), "    CONNECTED    ") << ::testing::PrintToString(BoxTexts());
    }

    static std::string PaneText(CMainFrame& frame, UINT id)
    {
        return frame.GetStatusBar().GetPaneText(frame.GetStatusBar().CommandToIndex(id));
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes->ShownBoxes())
            texts.push_back(box.text);
        return texts;
    }

    // A value as the drive holds it now: read from the drive, then from
    // the server's copy.
    LONG DriveInt(LONG code)
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        EXPECT_EQ(pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued), S_OK);
        EXPECT_EQ(queued, 1);
        EXPECT_EQ(pellix->MessageVerifiedSentStatus(handle, &status, 20000, &sent), S_OK);
        EXPECT_EQ(sent, 1u) << "status " << status;
        LONG value = -1;
        PARAMETER_ERRORS error{};
        EXPECT_EQ(pellix->GetParameterValueInt(code, &value, &error), S_OK);
        return value;
    }
    void WriteDriveInt(LONG code, LONG value)
    {
        PARAMETER_ERRORS error{};
        ASSERT_EQ(pellix->SetParameterValueInt(code, value, &error), S_OK);
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        ASSERT_EQ(pellix->WriteParameterVerifiedToDrive(code, &handle, &queued), S_OK);
        ASSERT_EQ(pellix->MessageVerifiedSentStatus(handle, &status, 20000, &sent), S_OK);
        ASSERT_EQ(sent, 1u) << "status " << status;
    }

    void TryTheDriveOver(Link link);
    void DownloadFirmware(ConnectingFrame& frame);

    QTemporaryDir runtime;
    QProcess run;
    std::string ptyLink;
    std::unique_ptr<ConnectingApp> app;
    CComPtr<IPellix> pellix;
    Preselection shown;
};

void SimulatorProgramEndToEndTest::TryTheDriveOver(Link link)
{
    ASSERT_NO_FATAL_FAILURE(StartRunCommand(link));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(ConnectAsPreselected());
    EXPECT_EQ(shown.interface, link.expected.interface);
    if (link.expected.port) {
        EXPECT_EQ(shown.port, *link.expected.port == "pty" ? ptyLink : *link.expected.port);
    }
    if (link.expected.rate) {
        EXPECT_EQ(shown.rate, *link.expected.rate);
    }
    EXPECT_EQ(shown.address, link.expected.address);
    if (link.expected.network) {
        EXPECT_EQ(shown.network, *link.expected.network);
    }

    ConnectingFrame& frame = *app->Flow();
    EXPECT_TRUE(frame.IsProjectReady()) << "the drive's project was not uploaded";
    CSystemBrowserNavTree* tree = frame.GetSystemBrowserTree();
    ASSERT_NE(tree, nullptr);
    HTREEITEM drive = tree->ItemOf(tree->FindNode(kDriveNode));
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(tree->GetItemText(drive), "Simulated Drive");

    // The bridge: disabled, then enabled, as the drive holds it: its
    // bridge status, which the program's status bar shows on every link
    // (the CANopen firmware offers the server no statusword), and on the
    // other links the control word's inhibit.
    const auto bridgeActive = [&] { return (DriveInt(kBridgeStatus) & 1) != 0; };
    frame.OnDisableDrive();
    if (!link.canOpen) {
        EXPECT_EQ(DriveInt(kDisable), 1);
    }
    EXPECT_FALSE(bridgeActive());
    frame.OnEnableDrive();
    if (!link.canOpen) {
        EXPECT_TRUE(WaitUntil([&] { return DriveInt(kDisable) == 0; }, std::chrono::seconds(20)));
    }
    EXPECT_TRUE(WaitUntil(bridgeActive, std::chrono::seconds(20)));

    // Store: the drive renews its signature. Restore: a value changed since
    // comes back from the drive's non-volatile memory.
    const LONG signature = DriveInt(kSignature);
    const LONG motorType = DriveInt(kMotorType);
    boxes->Answer(IDOK);
    frame.OnStore();
    EXPECT_TRUE(WaitUntil([&] { return DriveInt(kSignature) != signature; }, std::chrono::seconds(20)))
        << "the store did not reach the drive";
    ASSERT_NO_FATAL_FAILURE(WriteDriveInt(kMotorType, motorType + 1));
    ASSERT_EQ(DriveInt(kMotorType), motorType + 1);
    boxes->Answer(IDOK);
    frame.OnRestore();
    EXPECT_TRUE(WaitUntil([&] { return DriveInt(kMotorType) == motorType; }, std::chrono::seconds(20)))
        << "the restore did not reach the drive";
    if (link.firmware)
        DownloadFirmware(frame);
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? std::string() : faults.front());
}

// Firmware Download from the frame, as a user runs it on an enabled drive:
// the bridge question, a MAIN segment file chosen in the dialog, the reset
// question answered so that the server reconfigures the drive. The dialog's
// burn timer is stepped by hand in real time.
void SimulatorProgramEndToEndTest::DownloadFirmware(ConnectingFrame& frame)
{
    FirmwareFolder folder{"Simulator Program"};
    KffSegment segment;
    segment.beginLine = "[MAIN SEGMENT BEGIN]";
    segment.image = drivesim::ZeroSumImage(std::string(72 * 2, '\x5A'));
    const std::string path = CKffWriter::Write(folder.PathOf("Main Segment.DFF"), CKffWriter::Segment(segment));
    auto files = std::make_shared<ScriptedFileDialog>();
    const auto previousFiles = SetFileDialogService(files);

    int questions = 0;
    bool burned = false;
    std::string status;
    onDialog = [&](CDialog& shown) {
        if (shown.GetTemplateID() == kv_resources::IDD_DRIVE_RESET) {
            ++questions;
            shown.EndDialog(IDOK);
            return;
        }
        if (shown.GetTemplateID() == kv_resources::IDD_SAVE_CHANGES) {
            // The restore left the pages changed: the user confirms as offered.
            shown.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return;
        }
        auto* dialog = dynamic_cast<CBurnFirmware*>(&shown);
        if (dialog == nullptr) {
            shown.HandleDialogKey(VK_ESCAPE);
            return;
        }
        files->Answer(path);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kv_resources::IDC_FIRMWARE_BROWSE_FILE, BN_CLICKED), 0);
        CTreeListCtrl& list = *dialog->FirmwareList();
        for (HTREEITEM group = list.GetRootItem(); group; group = list.GetNextSiblingItem(group))
            for (HTREEITEM item = list.GetChildItem(group); item; item = list.GetNextSiblingItem(item))
                if (list.GetItemText(item, 1) == path)
                    list.SelectItem(item);
        MSG click{list.GetSafeHwnd(), WM_LBUTTONUP, 0, 0, 0};
        dialog->PreTranslateMessage(&click);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kv_resources::IDC_FIRMWARE_DOWNLOAD, BN_CLICKED), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
        while (!dialog->HasEnded() && std::chrono::steady_clock::now() < deadline) {
            const UINT period = clock->Interval(dialog->GetSafeHwnd(), 20);
            if (period == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            clock->Advance(period);
        }
        status = dialog->StatusText();
        burned = dialog->HasBurned();
        if (!dialog->HasEnded())
            dialog->EndDialog(IDCANCEL);
    };
    boxes->Answer(IDOK);  // the bridge must be disabled first: proceed
    frame.OnFirmwareDownload();
    onDialog = {};
    SetFileDialogService(previousFiles);

    SCOPED_TRACE(status);
    EXPECT_TRUE(burned);
    EXPECT_EQ(questions, 1);
    const std::string end = "Updating firmware completed.";
    EXPECT_TRUE(status.size() >= end.size() && status.compare(status.size() - end.size(), end.size(), end) == 0);
    EXPECT_TRUE(WaitUntil([&] { return SimulatorOutput().find("BURNED 2222 144\n") != std::string::npos; },
                          std::chrono::seconds(20)))
        << SimulatorOutput();
    // The program stays connected to the rebooted drive.
    EXPECT_EQ(PaneText(frame, 134), "    CONNECTED    ");
}

TEST_F(SimulatorProgramEndToEndTest, OverRs232TheDialogPreselectsTheSimulatorAndTheDriveCommandsReachIt)
{
    TryTheDriveOver({"rs232", "Baud Rate", {"RS232", "pty", "115200", "63", std::nullopt}, false, true});
}

TEST_F(SimulatorProgramEndToEndTest, OverUdpTheDialogPreselectsTheSimulatorAndTheDriveCommandsReachIt)
{
    TryTheDriveOver({"udp", "Drive Address", {"Ethernet", std::nullopt, std::nullopt, "63", 0x7F000001u}});
}

TEST_F(SimulatorProgramEndToEndTest, OverCanTheDialogPreselectsTheSimulatorAndTheDriveCommandsReachIt)
{
    TryTheDriveOver({"can", "Baud Rate", {"CAN", "0", "1000", "1", std::nullopt}, true});
    EXPECT_NE(SimulatorOutput().find("CAN "), std::string::npos) << SimulatorOutput();
}

}  // namespace
}  // namespace shell_test
