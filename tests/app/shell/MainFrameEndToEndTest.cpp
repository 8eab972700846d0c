// The main frame through the real drive-access server to the drive simulator
// over a pty: after a connection and a project read, the System Browser's
// Drive node carries the name the drive keeps in its stored user parameters
// and the AutoComm node follows the drive's motor type; the status bar shows
// the connection, the disable hot key disables the drive's bridge, and a
// drive that stops answering is disconnected once; an event set in the
// drive's status words shows in the Drive Status pane, moves to the history
// image when it ends, and Reset Events clears the drive's history bits.

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DriveImages.h"
#include "ShellFixture.h"
#include "app/shell/Status.h"
#include "app/shell/SystemBrowserNavTree.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComBSTR.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The drive's present status words (serial index 0x02) and their latched
// history (serial index 0x03), 16-bit words in order of their sub-index.
// Event 16j + b is bit b of the j-th word of this sub-index order, in both.
constexpr std::uint16_t kPresentStatusIndex = 0x02;
constexpr std::uint16_t kStatusHistoryIndex = 0x03;
constexpr std::size_t kStatusWordOfGroup[] = {3, 4, 5, 2, 1, 0};

constexpr int kDriveNode = 32981;
constexpr int kAutoCommNode = 1632;

class MainFrameEndToEndTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The hot key's relay reaches only this test's frames.
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        ShellTest::SetUp();
    }
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
        if (savedRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
    }

    std::unique_ptr<TestApp> StartConnected()
    {
        port = sim.StartPty();
        return StartConnectedOnPort(port);
    }

    void SetMotorType(std::uint16_t type) { shell_test::SetMotorType(sim, type); }

    QTemporaryDir runtime;
    QByteArray savedRuntime;
    // The profile's images alone: each test sets the blocks it looks at.
    drivesim::SimulatedDrive drive{drivesim::DriveSetup::ProfileOnly({})};
    drivesim::DriveSimulator& sim = drive.Sim();
    std::string port;

    void SetStatusBit(std::uint16_t index, int event, bool on)
    {
        Bytes image = sim.GetBlockImage(index).value_or(Bytes{});
        const std::size_t offset = 2 * kStatusWordOfGroup[event / 16];
        ASSERT_GT(image.size(), offset + 1);
        const auto mask = static_cast<std::uint8_t>(1u << (event % 8));
        std::uint8_t& byte = image[offset + (event % 16) / 8];
        byte = on ? byte | mask : byte & ~mask;
        sim.SetBlockImage(index, image);
    }

    // Polls of the Drive Status pane until `done` holds; each poll shows the
    // values the one before it asked for, which the server reads on its own
    // thread meanwhile.
    bool PollUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            clock->Advance(CStatus::kPollPeriod);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
};

bool StatusBit(const Bytes& image, int event)
{
    const std::size_t offset = 2 * kStatusWordOfGroup[event / 16];
    const unsigned word = offset + 1 < image.size() ? image[offset] | (image[offset + 1] << 8) : 0;
    return (word >> (event % 16)) & 1;
}

HTREEITEM ChildOf(CTreeCtrl& tree, const std::string& group, const std::string& name)
{
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) {
        if (tree.GetItemText(item) != group)
            continue;
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
            if (tree.GetItemText(child) == name)
                return child;
        }
    }
    return nullptr;
}

int ImageOfItem(CTreeCtrl& tree, HTREEITEM item)
{
    int image = -1;
    int selected = -1;
    if (item)
        tree.GetItemImage(item, image, selected);
    return image;
}

std::string PaneText(CMainFrame& frame, UINT id)
{
    return frame.GetStatusBar().GetPaneText(frame.GetStatusBar().CommandToIndex(id));
}

// The amplifier enable block (serial index 0x01): a write whose control word
// has the bridge disable (bit 0) set.
bool IsBridgeDisableWrite(const drivesim::JournalEntry& entry)
{
    const drivesim::Request& r = entry.request;
    return r.operation == 2 && r.index == 0x01 && !r.data.empty() && (r.data[0] & 1) != 0;
}

TEST_F(MainFrameEndToEndTest, TheDriveNodeNamesTheDriveAndAutoCommFollowsItsMotorType)
{
    auto app = StartConnected();
    ASSERT_TRUE(app->IsServerReady());
    ASSERT_NE(app->Frame(), nullptr);
    CSystemBrowserNavTree* tree = app->Frame()->GetSystemBrowserTree();
    ASSERT_NE(tree, nullptr);
    CComPtr<IPellix> pellix;
    GetPellix(pellix);

    const struct {
        std::string driveName;
        std::uint16_t motorType;
        std::string label;
        bool autoComm;
    } rows[] = {
        {"Axis 7", 0, "Axis 7", true},           {"  Axis 7 ", 3, "Axis 7", false}, {"", 1, "Drive", true},
        {"My Default drive", 5, "Drive", false}, {"Spindle", 2, "Spindle", true},   {"Spindle", 4, "Spindle", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.driveName + " / motor type " + std::to_string(row.motorType));
        sim.SetBlockImage(kUserIndex, UserImage(row.driveName));
        SetMotorType(row.motorType);

        // A new project read from the drive; the drive objects are made
        // again for it.
        app->ReleaseDriveObjects();
        LONG result = 0;
        ASSERT_EQ(pellix->ReadProjectFromDrive(&result), S_OK);
        ASSERT_EQ(result, 1);
        LONG motorType = -1;
        PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
        ASSERT_EQ(pellix->GetParameterValueInt(0x30010, &motorType, &error), S_OK);
        EXPECT_EQ(motorType, row.motorType) << "the server read the drive's motor type";
        app->SetProjectActive(1);
        app->Frame()->ResetToolbarAndTree();

        HTREEITEM drive = tree->ItemOf(tree->FindNode(kDriveNode));
        ASSERT_NE(drive, nullptr);
        EXPECT_EQ(tree->GetItemText(drive), row.label);
        EXPECT_EQ(tree->ItemOf(tree->FindNode(kAutoCommNode)) != nullptr, row.autoComm);
    }
    EXPECT_TRUE(faults.empty());
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    pellix.Release();
    app->ExitInstance();
}

TEST_F(MainFrameEndToEndTest, TheStatusBarShowsTheLinkTheHotKeyDisablesTheBridgeAndASilentDriveIsDisconnected)
{
    auto app = StartConnected();
    ASSERT_TRUE(app->IsServerReady());
    TestMainFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    ASSERT_TRUE(pellix);

    frame->ResumeDriveData(true);
    clock->Advance(400);
    ASSERT_TRUE(frame->IsConnectedFlag());
    EXPECT_EQ(PaneText(*frame, 134), "    CONNECTED    ");
    BSTR rate = nullptr;
    ASSERT_EQ(pellix->GetBaudRate(&rate), S_OK);
    const std::string baud = qvx::com::utf8FromBstr(rate);
    SysFreeString(rate);
    const std::string tip = frame->GetStatusBar().GetTipText(frame->GetStatusBar().CommandToIndex(134));
    EXPECT_EQ(tip.rfind("Interface: RS232 | Drive Address: ", 0), 0u) << tip;
    EXPECT_NE(tip.find(" | Serial Port: " + port + " | Baud Rate: " + baud), std::string::npos) << tip;

    // The key, on a drive whose bridge is on, with exclusive access.
    app->SetAccessLevel(0);
    ASSERT_TRUE(app->HasExclusiveAccess());
    frame->SetDriveEnabledFlag(true);
    app->SetHotKeyStop(0);
    sim.ClearJournal();
    frame->SendMessage(WM_HOTKEY, CMainFrame::kHotKeyId, 0);
    bool disabled = false;
    for (std::size_t seen = 0; !disabled && sim.WaitForRequests(seen + 1, std::chrono::seconds(5));) {
        const auto journal = sim.Journal();
        seen = journal.size();
        disabled = std::any_of(journal.begin(), journal.end(), IsBridgeDisableWrite);
    }
    EXPECT_TRUE(disabled) << "the drive got the bridge disable";

    // The drive stops answering: the poll disconnects once.
    sim.SetSilent(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (frame->IsConnectedFlag() && std::chrono::steady_clock::now() < deadline) {
        clock->Advance(400);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(frame->IsConnectedFlag());
    EXPECT_EQ(PaneText(*frame, 134), "  NOT CONNECTED  ");
    EXPECT_EQ(app->GetAccessLevelSetting(), 3);
    EXPECT_FALSE(frame->IsFrameTimerRunning(CMainFrame::kDriveStatusTimer));
    faults.clear();
    pellix.Release();
    app->ExitInstance();
}

TEST_F(MainFrameEndToEndTest, AnEventOfTheDriveShowsInTheDriveStatusPaneAndResetEventsClearsItsHistory)
{
    auto app = StartConnected();
    ASSERT_TRUE(app->IsServerReady());
    TestMainFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    app->SetAccessLevel(0);
    ASSERT_TRUE(app->HasExclusiveAccess());
    CStatus& pane = frame->GetDriveStatusPane();
    CTreeCtrl& tree = pane.GetTree();
    pane.ResumeDriveData(true);
    ASSERT_TRUE(pane.IsPolling());

    const struct {
        int event;
        std::string group, name;
    } rows[] = {
        {3, "User", "User Positive Limit"},
        {69, "Fault", "Over Voltage"},
    };
    const std::set<int> activeImages = {CStatus::ImageOf(CStatus::kActiveDisabling),
                                        CStatus::ImageOf(CStatus::kActive)};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(ChildOf(tree, row.group, row.name), nullptr);

        // The drive raises the event and latches it in its history.
        SetStatusBit(kPresentStatusIndex, row.event, true);
        SetStatusBit(kStatusHistoryIndex, row.event, true);
        EXPECT_TRUE(PollUntil([&] { return ChildOf(tree, row.group, row.name) != nullptr; }));
        EXPECT_EQ(activeImages.count(ImageOfItem(tree, ChildOf(tree, row.group, row.name))), 1u)
            << ImageOfItem(tree, ChildOf(tree, row.group, row.name));

        // The event ends; its history bit stays.
        SetStatusBit(kPresentStatusIndex, row.event, false);
        EXPECT_TRUE(PollUntil([&] {
            return ImageOfItem(tree, ChildOf(tree, row.group, row.name)) == CStatus::ImageOf(CStatus::kHistory);
        }));

        // Reset Events clears the drive's history bit; the item goes.
        pane.SendMessage(WM_COMMAND, 1086, 0);
        EXPECT_TRUE(PollUntil([&] {
            return !StatusBit(sim.GetBlockImage(kStatusHistoryIndex).value_or(Bytes{}), row.event);
        })) << "the drive's history bit was cleared";
        EXPECT_TRUE(PollUntil([&] { return ChildOf(tree, row.group, row.name) == nullptr; }));
    }
    EXPECT_TRUE(faults.empty());
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    pane.SuspendDriveData();
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
