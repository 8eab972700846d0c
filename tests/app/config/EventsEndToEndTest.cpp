// The event views and the fault log panes in the program on the real
// drive-access server, connected over a pty to the simulated drive: an
// action and a latch applied from the Basic Events view land in the drive's
// event-handling objects and nothing else there changes; the activity log is
// read page by page as the drive's firmware offers it, and a page whose
// answer comes too late is never decoded; after the program's own connect
// command both panes show the drive's counters and log, and the catalog
// follows the drive.

#include <QComboBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ConnectScript.h"
#include "ShellFixture.h"
#include "app/config/BasicEventView.h"
#include "app/config/FaultLogActivityForm.h"
#include "app/config/FaultLogCounterForm.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/events/IoFunctionCatalog.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/EventSettings.h"
#include "app/model/MonitoringSection.h"
#include "app/model/transfer/EventParameterTable.h"
#include "app/shell/Status.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/Document.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/FaultLog.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

constexpr const char* kServerSettingsKey = "SOFTWARE\\Quivex\\Kavelin\\7.3";
// The event-action blocks of transfer class 16: actions, programmable
// status, response times, time-out windows, recovery times, recoveries, and
// the brake option's block.
constexpr LONG kEventBlocks[] = {0x40280000, 0x404C0000, 0x40350000, 0x40310000, 0x40300000, 0x402B0000, 0x40240000};
// The drive's event-handling objects (serial indexes).
constexpr std::uint16_t kEventObjects[] = {0x64, 0x65, 0x66, 0x67, 0x68};
constexpr std::uint16_t kActionObject = 0x65;
constexpr std::uint16_t kRecoveriesObject = 0x68;

// A drive of the first firmware (plain feature level 2, which offers the
// whole record block) or of a later one (level 7: one record a read).
drivesim::DriveProfile ProfileOfLevel(std::uint32_t level)
{
    drivesim::DriveProfile profile;
    profile.featureLevel = level;
    profile.firmwareText = level == 2 ? "TK 2.1" : "TK 2.8";
    return profile;
}

// Records whose pages tell themselves apart: record r starts a discontinuity
// (reset byte 1) at (r + 1) seconds with Over Current active, and ends it
// 500 ms later.
std::vector<drivesim::FaultLog::Record> Records(std::size_t count)
{
    std::vector<drivesim::FaultLog::Record> records(count);
    for (std::size_t r = 0; r < count; ++r) {
        drivesim::FaultLog::Record& record = records[r];
        record.fill(0);
        record[0] = 0x0100;
        record[1] = static_cast<std::uint16_t>((r + 1) * 1000);
        record[3] = 0x0008;
        record[4] = 500;
    }
    return records;
}

// The activity list's rows as "time activity".
std::vector<std::string> Activities(CFaultLogActivityForm& pane)
{
    std::vector<std::string> rows;
    for (int i = 0; i < pane.GetList().GetItemCount(); ++i)
        rows.push_back(pane.GetList().GetItemText(i, 1) + " " + pane.GetList().GetItemText(i, 0));
    return rows;
}

class EventsEndToEndTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(logFolder.isValid());
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kServerSettingsKey), ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue("App Path", logFolder.path().toStdString() + "/"), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        if (drive)
            drive->Sim().Stop();
        ShellTest::TearDown();
    }
    // The drive of `profile`: the profile's images alone (the views read
    // and write the event blocks as the firmware lays them out), with the
    // fault log when `records` holds any.
    std::unique_ptr<TestApp> StartConnected(const drivesim::DriveProfile& profile,
                                            std::vector<drivesim::FaultLog::Record> records = {})
    {
        drivesim::DriveSetup setup = drivesim::DriveSetup::ProfileOnly(profile);
        setup.behaviours.faultLog = !records.empty();
        drive = std::make_unique<drivesim::SimulatedDrive>(setup);
        if (drive->Faults() != nullptr)
            drive->Faults()->SetRecords(std::move(records));
        auto app = StartConnectedOnPort(drive->Sim().StartPty());
        if (!app->IsServerReady())
            return app;
        app->GetPellix(pellix);
        app->SetProjectActive(1);
        app->SetAccessLevel(0);
        return app;
    }
    bool ReadVerified(LONG code)
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        if (FAILED(pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued)) || queued != 1)
            return false;
        return SUCCEEDED(pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent)) && sent == 1;
    }
    void ReadEventActions(TestApp& app)
    {
        for (LONG code : kEventBlocks)
            ReadVerified(code);
        qvx_drive::TransferManager* manager = app.GetTransferManager();
        ASSERT_NE(manager, nullptr);
        manager->EnsureTransfer(16);
        manager->ReadTransfer(16, 0);
        manager->ReadTransfer(16, 1);
    }
    std::map<std::uint16_t, std::vector<std::uint8_t>> EventImages()
    {
        std::map<std::uint16_t, std::vector<std::uint8_t>> images;
        for (std::uint16_t index : kEventObjects)
            images[index] = Sim().GetBlockImage(index).value_or(std::vector<std::uint8_t>{});
        return images;
    }
    // The page selects the drive was sent, and how often the record block
    // was read.
    std::pair<std::vector<int>, int> LogRequests()
    {
        std::vector<int> pages;
        int reads = 0;
        for (const drivesim::JournalEntry& entry : Sim().Journal()) {
            const drivesim::Request& request = entry.request;
            if (request.index == drivesim::FaultLog::kPageIndex && request.operation == drivesim::kOperationWrite &&
                request.data.size() >= 2)
                pages.push_back(request.data[0] | request.data[1] << 8);
            if (request.index == drivesim::FaultLog::kRecordIndex && request.operation != drivesim::kOperationWrite)
                ++reads;
        }
        return {pages, reads};
    }
    drivesim::DriveSimulator& Sim() { return drive->Sim(); }

    QTemporaryDir logFolder;
    std::unique_ptr<drivesim::SimulatedDrive> drive;
    CComPtr<IPellix> pellix;
};

TEST_F(EventsEndToEndTest, TheBasicViewsActionAndLatchLandInTheDrivesEventObjects)
{
    auto app = StartConnected(drivesim::DriveProfile{});
    ASSERT_TRUE(app->IsServerReady());
    ReadEventActions(*app);
    const auto before = EventImages();

    auto* view = dynamic_cast<CBasicEventView*>(app->OpenView(614));
    ASSERT_NE(view, nullptr);
    CGridCtrl& grid = view->GetGrid();
    int row = -1;
    for (int r = 1; r < grid.GetRowCount(); ++r)
        if (grid.GetItemText(r, 0) == "Motor Over Speed")
            row = r;
    ASSERT_GT(row, 0);
    ASSERT_TRUE(grid.IsCellEditable(row, 1));
    const std::string current = grid.GetItemText(row, 1);
    std::string chosen;
    for (const std::string& option : grid.GetCellOptions(row, 1))
        if (chosen.empty() && option != current && option != "Deprecated")
            chosen = option;
    ASSERT_FALSE(chosen.empty());
    ASSERT_TRUE(grid.EditCell(row, 1));
    auto* combo = qobject_cast<QComboBox*>(grid.GetInPlaceEditor());
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(combo->findText(QString::fromStdString(chosen)));
    grid.EndEditing();
    ASSERT_EQ(grid.GetItemText(row, 1), chosen);
    const bool latched = grid.GetCellCheck(row, 2) != FALSE;
    QTableWidgetItem* box = grid.Table()->item(row, 2);
    box->setCheckState(latched ? Qt::Unchecked : Qt::Checked);
    EventActionEditor* editor = view->GetRowEditor(row);
    ASSERT_NE(editor, nullptr);
    int action = -1, recoveries = -1;
    editor->GetEnum(EventActionEditor::kActionField, action);
    editor->GetInt(EventActionEditor::kRecoveriesField, recoveries);
    EXPECT_EQ(recoveries, latched ? 65535 : 0);
    EXPECT_TRUE(view->IsModified());

    view->SendMessage(WM_COMMAND, 1, 0);
    PumpEvents();
    ASSERT_TRUE(ReadVerified(0x40280000)) << "the link finished what was queued";
    EXPECT_FALSE(view->IsModified());

    // Exactly one word changed in the actions and one in the recoveries.
    const auto after = EventImages();
    std::vector<std::string> changed;
    for (std::uint16_t index : kEventObjects) {
        const auto& a = before.at(index);
        const auto& b = after.at(index);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
            const int old = a[i] | a[i + 1] << 8;
            const int now = b[i] | b[i + 1] << 8;
            if (old != now)
                changed.push_back(std::to_string(index) + ":" + std::to_string(now));
        }
    }
    EXPECT_EQ(changed,
              (std::vector<std::string>{std::to_string(kActionObject) + ":" + std::to_string(action),
                                        std::to_string(kRecoveriesObject) + ":" + std::to_string(recoveries)}));

    // Opened again after reading class 16 back.
    view->GetDocument()->OnCloseDocument();
    PumpEvents();
    ReadEventActions(*app);
    view = dynamic_cast<CBasicEventView*>(app->OpenView(614));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetGrid().GetItemText(row, 0), "Motor Over Speed");
    EXPECT_EQ(view->GetGrid().GetItemText(row, 1), chosen);
    EXPECT_EQ(view->GetGrid().GetCellCheck(row, 2) != FALSE, !latched);
    app->ExitInstance();
}

class LogPlans : public EventsEndToEndTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(LogPlans, TheActivityLogIsReadPageByPageAsTheFirmwareOffersIt)
{
    const std::uint32_t level = GetParam();
    auto app = StartConnected(ProfileOfLevel(level), Records(30));
    ASSERT_TRUE(app->IsServerReady());
    CFaultLogActivityForm& pane = app->Frame()->GetCriticalEventsPane();
    pane.ShowPane(TRUE, FALSE, TRUE);
    ASSERT_TRUE(pane.IsVisible());
    Sim().ClearJournal();
    pane.ReadLog();
    const auto [pages, reads] = LogRequests();
    const bool seven = level < 3;
    std::vector<int> expected;
    for (int page = 0; page < (seven ? 8 : 24); page += seven ? 7 : 1)
        expected.push_back(page);
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(reads, seven ? 2 : 24);
    // Every record read shows its two changes: 8 records, or 24.
    const std::vector<std::string> rows = Activities(pane);
    EXPECT_EQ(rows.size(), seven ? 16u : 48u);
    EXPECT_EQ(rows.front(), "0:0:1:0 Over Current is active.");
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(Levels, LogPlans, ::testing::Values(2u, 7u));

TEST_F(EventsEndToEndTest, AReadAnsweredTooLateStopsTheRefreshAndItsStaleWordsAreNeverShown)
{
    auto app = StartConnected(ProfileOfLevel(7), Records(30));
    ASSERT_TRUE(app->IsServerReady());
    CFaultLogActivityForm& pane = app->Frame()->GetCriticalEventsPane();
    pane.ShowPane(TRUE, FALSE, TRUE);
    pane.ReadLog();
    ASSERT_EQ(pane.GetList().GetItemCount(), 48);
    ASSERT_TRUE(boxes->ShownBoxes().empty());
    // The server now holds the last page's words; the next refresh's first
    // page comes too late.
    Sim().QueueFault({drivesim::FaultKind::LateReply, 2600, drivesim::FaultLog::kRecordIndex});
    pane.ReadLog();
    EXPECT_EQ(pane.GetList().GetItemCount(), 0);
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "The drive did not answer the read of the event activity log.");
    app->ExitInstance();
}

// The catalog's run-time flags of every record, put back at the end.
class SavedCatalog {
public:
    SavedCatalog()
    {
        for (int g = 0; g < qvx_events::kIoFunctionGroupCount; ++g) {
            const qvx_events::IoFunctionGroup& group = qvx_events::GetIoFunctionGroup(g);
            for (int i = 0; i < group.count; ++i)
                saved_.push_back({&group.records[i], group.records[i]});
        }
    }
    ~SavedCatalog()
    {
        for (auto& [record, copy] : saved_)
            *record = copy;
    }

private:
    std::vector<std::pair<qvx_events::IoFunctionInfo*, qvx_events::IoFunctionInfo>> saved_;
};

class ConnectedPanesTest : public ShellTest {
protected:
    // A drive whose motor is not commutated (both commutation bits of the
    // motor type set), with a fault log and counters of its own.
    static drivesim::DriveSetup UncommutatedDrive()
    {
        drivesim::DriveSetup setup;
        setup.motorType = 3;
        return setup;
    }
    void TearDown() override
    {
        drive.Sim().Stop();
        ShellTest::TearDown();
        qunsetenv("QVX_EXTRA_SERIAL_PORTS");
        kv_drive::COMDriveAdapter::lastChannel = nullptr;
    }
    drivesim::SimulatedDrive drive{UncommutatedDrive()};
};

TEST_F(ConnectedPanesTest, AfterTheConnectCommandBothPanesShowTheDrivesCountersAndLog)
{
    SavedCatalog saved;
    drivesim::DriveSimulator& sim = drive.Sim();
    ASSERT_NE(drive.Faults(), nullptr);
    drive.Faults()->SetRecords(Records(3));
    // The counters after the six-byte run time: counter i holds i + 1.
    std::vector<std::uint8_t> counters = sim.GetBlockImage(0x28).value_or(std::vector<std::uint8_t>{});
    ASSERT_GT(counters.size(), 8u);
    for (std::size_t i = 6; i + 1 < counters.size(); i += 2) {
        counters[i] = static_cast<std::uint8_t>((i - 6) / 2 + 1);
        counters[i + 1] = 0;
    }
    sim.SetBlockImage(0x28, counters);

    const std::string port = sim.StartPty();
    qputenv("QVX_EXTRA_SERIAL_PORTS", QByteArray::fromStdString(port));
    RegisterRealServer();
    auto app = std::make_unique<ConnectingApp>();
    app->realIoFunctionAvailability = true;
    app->SetProgramFolder(programFolder.path().toStdString());
    app->InitInstance();
    ASSERT_TRUE(app->IsServerReady());
    ConnectingFrame* frame = app->Flow();
    ASSERT_NE(frame, nullptr);
    // The user shows the log's tab before connecting.
    CFaultLogActivityForm& activity = frame->GetCriticalEventsPane();
    CFaultLogCounterForm& countersPane = frame->GetEventCountersPane();
    activity.ShowPane(TRUE, FALSE, TRUE);
    ASSERT_TRUE(activity.IsVisible());
    ASSERT_EQ(activity.GetList().GetItemCount(), 0);
    ASSERT_EQ(countersPane.GetList().GetItemCount(), 0);

    onDialog = ConnectOverRs232(port, "115200");
    frame->Connect();
    clock->Advance(50);
    PumpEvents();
    ASSERT_TRUE(frame->IsConnectedFlag());

    // The counters as the server now holds them, none of them 0.
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    CListCtrl& list = countersPane.GetList();
    ASSERT_EQ(list.GetItemCount(), 48);
    int nonZero = 0;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        const int event = static_cast<int>(list.GetItemData(i));
        const int shown = std::stoi(list.GetItemText(i, 1));
        nonZero += shown != 0 ? 1 : 0;
        LONG held = -1;
        PARAMETER_ERRORS error{};
        ASSERT_EQ(pellix->GetParameterValueInt(qvx_drive::GetEventParameters(event).counter, &held, &error), S_OK);
        EXPECT_EQ(shown, held) << event;
    }
    EXPECT_GT(nonZero, 40);
    // The log: each record's two changes, sorted by the activity column
    // (the pane's first sort column), in time order within it.
    EXPECT_EQ(
        Activities(activity),
        (std::vector<std::string>{"0:0:1:0 Over Current is active.", "0:0:2:0 Over Current is active.",
                                  "0:0:3:0 Over Current is active.", "0:0:1:500 Over Current is not active.",
                                  "0:0:2:500 Over Current is not active.", "0:0:3:500 Over Current is not active."}));

    // The catalog follows the drive: its motor is not commutated, so the
    // Drive Status pane does not list "Hall State Error", even active.
    EXPECT_FALSE(qvx_events::GetEventInfo(50)->available);
    EXPECT_TRUE(qvx_events::GetEventInfo(52)->available);
    qvx_drive::EventSettings events;
    events.GetEntry(50)->SetActive(true);
    events.GetEntry(52)->SetActive(true);
    qvx_drive::EventActionSettings actions;
    CStatus& status = frame->GetDriveStatusPane();
    status.Show(events, actions);
    std::vector<std::string> listed;
    CTreeCtrl& tree = status.GetTree();
    for (HTREEITEM group = tree.GetRootItem(); group != nullptr; group = tree.GetNextSiblingItem(group))
        for (HTREEITEM item = tree.GetChildItem(group); item != nullptr; item = tree.GetNextSiblingItem(item))
            listed.push_back(tree.GetItemText(item));
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Motor Over Temp"), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "Hall State Error"), listed.end());
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
