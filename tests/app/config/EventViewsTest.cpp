// The Basic and Advanced Events views opened by the program's view opener on
// the fake server, offscreen: the grids' rows and headers, which cells may be
// edited, the action and recoveries choices, refused values with their
// "Input Error" balloon, the latch box, and the groups that open and close.

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "app/config/BasicEventView.h"
#include "app/config/EventConfigView.h"
#include "app/config/EventGridView.h"
#include "app/events/IoFunctionCatalog.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/MonitoringSection.h"
#include "app/model/MotorSettings.h"
#include "app/model/PowerStageSection.h"
#include "app/shell/PlaceholderView.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"

namespace shell_test {
namespace {

// Actions 0 to 12 allowed.
constexpr int kAllActions = 0x1FFF;

// Every group closed again, as at program start.
struct ClosedGroups {
    // Both ends close the groups because the open state is static in CEventConfigView and outlives
    // any one view or test. Tests declare this object before the app, so it is destroyed after the
    // app, also when a failed ASSERT leaves the test early.
    ClosedGroups() { Close(); }
    ~ClosedGroups() { Close(); }
    static void Close()
    {
        // Needs no open view: the state is set by group index, 0 to kIoFunctionGroupCount - 1.
        for (int g = 0; g < qvx_events::kIoFunctionGroupCount; ++g)
            CEventConfigView::SetGroupExpanded(g, false);
    }
};

// The common ground of these tests: StartOnDrive prepares the app and the server's answers, Open
// and OpenView give the view, Edited reaches the settings behind the grid, and the static helpers
// read or operate grid cells by row and column. Row 0 is the header throughout.
class EventViewsTest : public ServicesTest {
protected:
    // Starts the app on the fake server and gives the answers before the project is made active.
    // The checks are EXPECT, not ASSERT, because ASSERT returns void and this function returns the
    // app.
    std::unique_ptr<TestApp> StartOnDrive()
    {
        auto app = StartWithServer();
        FakePellix* fake = Fake();
        EXPECT_NE(fake, nullptr);
        if (fake == nullptr)
            return app;
        fake->SetAnswer("GetFaultActionsAvailable", ResultAnswer(kAllActions));
        // Motor Over Speed: action 1, delay 100 ms, 2 recoveries.
        fake->SetAnswer("GetParameterValueInt", 0x28001B, ValueAnswer(1));
        // The delay is answered in milliseconds; the Advanced grid shows this value as "100", and
        // the refused delays in TypedValuesAreStoredOrRefusedWithTheRangeMessage must leave it so.
        fake->SetAnswer("GetParameterValueInt", 0x350026, ValueAnswer(100));
        fake->SetAnswer("GetParameterValueInt", 0x2B001B, ValueAnswer(2));
        app->SetProjectActive(1);
        app->SetAccessLevel(0);
        qvx_drive::TransferManager* manager = app->GetTransferManager();
        // Tests dereference the transfer manager later without a check of their own, so a null one
        // is reported here.
        EXPECT_NE(manager, nullptr);
        return app;
    }
    // Null when the view did not open or is of another class, so callers ASSERT on the result
    // before they use it.
    template <class View>
    View* Open(TestApp& app, UINT viewId)
    {
        return dynamic_cast<View*>(app.OpenView(viewId));
    }
    // A reference into the live drive model, not a copy: edits in a grid can be read back here at
    // once. A change made here in the other direction shows in an open grid after Refresh.
    qvx_drive::EventActionSettings& Edited(TestApp& app)
    {
        return qvx_drive::GetDriveModel(app.GetDriveAdapter(), 1)->GetMonitoring().GetEventActions();
    }
    // Gives the first row whose text matches exactly, or -1. The search starts at row 1, so a
    // found row is above 0 and "> 0" is the test for success. An event inside a closed group is
    // not found, because its name is not in the grid.
    static int FindRow(CGridCtrl& grid, int column, const std::string& text)
    {
        for (int row = 1; row < grid.GetRowCount(); ++row) {
            if (grid.GetItemText(row, column) == text)
                return row;
        }
        return -1;
    }
    // With the default firstRow, element 0 of the result is grid row 1, so row n sits at index n -
    // 1. A firstRow of 0 puts the header first.
    static std::vector<std::string> Column(CGridCtrl& grid, int column, int firstRow = 1)
    {
        std::vector<std::string> out;
        for (int row = firstRow; row < grid.GetRowCount(); ++row)
            out.push_back(grid.GetItemText(row, column));
        return out;
    }
    // Types or chooses the text in a cell's in-place editor and ends the edit.
    static bool TypeIntoCell(CGridCtrl& grid, int row, int column, const std::string& text)
    {
        // False means the cell has no editor to open, which is different from a value that was
        // typed and refused.
        if (!grid.EditCell(row, column))
            return false;
        QWidget* editor = grid.GetInPlaceEditor();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // An editable combo takes any text, so a test can enter a value that is not offered,
            // such as "11" or "12x". A fixed one can only choose an entry from its list.
            if (combo->isEditable()) {
                combo->setEditText(QString::fromStdString(text));
            } else {
                const int at = combo->findText(QString::fromStdString(text));
                if (at < 0)
                    return false;
                combo->setCurrentIndex(at);
            }
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(QString::fromStdString(text));
        } else {
            return false;
        }
        // Ending the edit hands the value to the grid. The true result says only that the edit
        // took place; whether the value was accepted shows in the cell text, the balloon or the
        // model.
        grid.EndEditing();
        return true;
    }
    // A user's click on a check cell.
    static void ClickCheck(CGridCtrl& grid, int row, int column)
    {
        QTableWidgetItem* item = grid.Table()->item(row, column);
        // Changing the state of the table's item makes Qt emit itemChanged, so no mouse position
        // has to be worked out. An unchecked box becomes checked and the reverse.
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    // Asks for all three signs together: the read-only flag, no permission to edit, and the grey
    // background. A cell that only looks grey, or is only locked, fails.
    static bool IsReadOnlyGrey(CGridCtrl& grid, int row, int column)
    {
        return (grid.GetItemState(row, column) & GVIS_READONLY) != 0 && !grid.IsCellEditable(row, column) &&
               grid.GetItemBkColour(row, column) == CEventGridView::kReadOnlyBack;
    }
    // Compares the flag and the colour only. That an editor really opens is shown by TypeIntoCell,
    // which fails when it does not.
    static bool IsEditableWhite(CGridCtrl& grid, int row, int column)
    {
        return (grid.GetItemState(row, column) & GVIS_READONLY) == 0 &&
               grid.GetItemBkColour(row, column) == CEventGridView::kEditableBack;
    }
};

TEST_F(EventViewsTest, TheBasicGridListsTheThirteenBasicEventsInGroupOrder)
{
    auto app = StartOnDrive();
    auto* view = Open<CBasicEventView>(*app, 614);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Basic Events");
    CGridCtrl& grid = view->GetGrid();
    // Read with firstRow 0, so front() is the header cell and not the first event.
    EXPECT_EQ(Column(grid, 0, 0).front(), "Event");
    EXPECT_EQ(grid.GetItemText(0, 1), "Action");
    EXPECT_EQ(grid.GetItemText(0, 2), "Latch");
    const std::vector<std::string> events{"Drive Over Temp",
                                          "Under Voltage",
                                          "Over Voltage",
                                          "Short Circuit",
                                          "Hall State Error",
                                          "User Positive Limit",
                                          "User Negative Limit",
                                          "Motor Over Speed",
                                          "Motor Over Temp",
                                          "Comm Channel Error",
                                          "PWM and Direction Broken Wire",
                                          "Velocity Following Error",
                                          "Position Following Error"};
    // The whole column is compared, so a missing, extra or misplaced event fails.
    EXPECT_EQ(Column(grid, 0), events);
    const int speed = FindRow(grid, 0, "Motor Over Speed");
    ASSERT_GT(speed, 0);
    EXPECT_EQ(grid.GetItemText(speed, 1), "Disable Power Bridge");
    // The drive answered 2 recoveries, and the box is checked only for a latched event, which has
    // 0.
    EXPECT_FALSE(grid.GetCellCheck(speed, 2));
    EXPECT_TRUE(IsEditableWhite(grid, speed, 1));
    EXPECT_TRUE(IsEditableWhite(grid, speed, 2));
    ASSERT_NE(view->GetRowEditor(speed), nullptr);
    // 55 is the event number of "Motor Over Speed", the same number that GetEntry takes below. It
    // is not a grid row.
    EXPECT_EQ(view->GetRowEditor(speed)->GetEvent(), 55);

    // The latch box toggles between latched (0) and unlimited recoveries.
    ClickCheck(grid, speed, 2);
    // The recoveries go from 2 to 0 at the first click, to 65535 at the second and to 0 again at
    // the third. The 2 read from the drive does not come back, since the box knows only the two
    // ends.
    EXPECT_EQ(Edited(*app).GetEntry(55)->GetMaximumRecoveries(), 0);
    EXPECT_TRUE(grid.GetCellCheck(speed, 2));
    EXPECT_TRUE(view->IsModified());
    ClickCheck(grid, speed, 2);
    EXPECT_EQ(Edited(*app).GetEntry(55)->GetMaximumRecoveries(), 65535);
    EXPECT_FALSE(grid.GetCellCheck(speed, 2));
    ClickCheck(grid, speed, 2);
    EXPECT_EQ(Edited(*app).GetEntry(55)->GetMaximumRecoveries(), 0);
    app->ExitInstance();
}

TEST_F(EventViewsTest, TheAdvancedHeadersAndItsGroups)
{
    ClosedGroups closed;
    auto app = StartOnDrive();
    auto* view = Open<CEventConfigView>(*app, 613);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Advanced Events");
    CGridCtrl& grid = view->GetGrid();
    std::vector<std::string> headers;
    for (int column = 0; column < grid.GetColumnCount(); ++column)
        headers.push_back(grid.GetItemText(0, column));
    EXPECT_EQ(headers, (std::vector<std::string>{"Group", "Event", "Delay [ms]", "Action", "Recovery [ms]",
                                                 "No Repeat [ms]", "Recoveries"}));
    // All groups closed: one row each, in group order; groups without a
    // configurable event are left out.
    const std::vector<std::string> groups{"Fault",    "User",          "Software",       "Motor",
                                          "Feedback", "Command",       "Current",        "Velocity",
                                          "Position", "Motion Engine", "Shunt Regulator"};
    EXPECT_EQ(Column(grid, 0), groups);
    // A group with one event has no mark and shows its event.
    const int shunt = FindRow(grid, 0, "Shunt Regulator");
    ASSERT_GT(shunt, 0);
    // -1 means no image: with a single event there is nothing to open, so the group's row is
    // itself the event's row and has a row editor.
    EXPECT_EQ(grid.GetItemImage(shunt, 0), -1);
    EXPECT_EQ(grid.GetItemText(shunt, 1), "Shunt Regulator Active");
    EXPECT_NE(view->GetRowEditor(shunt), nullptr);
    const int motor = FindRow(grid, 0, "Motor");
    EXPECT_EQ(grid.GetItemImage(motor, 0), CEventConfigView::kCollapsedMark);
    EXPECT_EQ(grid.GetItemText(motor, 1), "");
    EXPECT_TRUE(IsReadOnlyGrey(grid, motor, 3));
    // A closed group with several events stands for no single event, so its row has no editor
    // object and its value cells are locked.
    EXPECT_EQ(view->GetRowEditor(motor), nullptr);

    // Opening "Motor" inserts exactly its two events; closing removes them.
    const std::vector<std::string> closedNames = Column(grid, 1);
    // ToggleGroup takes a grid row, while IsGroupExpanded and SetGroupExpanded take a group index.
    // For Motor both happen to be 4 here, as the three groups above it are closed.
    view->ToggleGroup(motor);
    EXPECT_TRUE(CEventConfigView::IsGroupExpanded(4));
    EXPECT_EQ(grid.GetItemImage(motor, 0), CEventConfigView::kExpandedMark);
    std::vector<std::string> opened = closedNames;
    // The first event takes over the group's own row and only the second adds one. With Motor in
    // row 4, index 3 becomes "Motor Over Speed" and "Motor Over Temp" goes in at index 4, which is
    // row 5.
    opened[static_cast<size_t>(motor - 1)] = "Motor Over Speed";
    opened.insert(opened.begin() + motor, "Motor Over Temp");
    EXPECT_EQ(Column(grid, 1), opened);
    // The group name stands only in the group's first row.
    EXPECT_EQ(grid.GetItemText(motor + 1, 0), "");
    EXPECT_EQ(grid.GetItemText(motor, 2), "100");
    EXPECT_EQ(grid.GetItemText(motor, 3), "Disable Power Bridge");
    EXPECT_EQ(grid.GetItemText(motor, 6), "2");
    EXPECT_TRUE(IsEditableWhite(grid, motor, 2));
    // Another group opened and closed leaves Motor's rows alone.
    const int fault = FindRow(grid, 0, "Fault");
    view->ToggleGroup(fault);
    // opened holds 12 names: 11 groups and one added row. With the header that makes 13 grid rows,
    // so more than 13 proves that Fault added its own.
    EXPECT_GT(grid.GetRowCount(), static_cast<int>(opened.size()) + 1);
    view->ToggleGroup(fault);
    EXPECT_EQ(Column(grid, 1), opened);
    // The row is looked up again instead of reusing motor, so the step does not depend on what the
    // groups above it did.
    view->ToggleGroup(FindRow(grid, 0, "Motor"));
    EXPECT_EQ(Column(grid, 1), closedNames);

    // The open groups are kept for the next view.
    view->ToggleGroup(FindRow(grid, 0, "Motor"));
    // The events are pumped after the close so that the old view is gone before the next one
    // opens. From here on grid belongs to the closed view, which is why the checks below ask the
    // new view for its grid.
    view->GetDocument()->OnCloseDocument();
    PumpEvents();
    view = Open<CEventConfigView>(*app, 613);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Column(view->GetGrid(), 1), opened);

    // "Motion Engine Error" no longer configurable: the group goes at the
    // next fill.
    qvx_events::IoFunctionInfo* engineError = qvx_events::GetEventInfo(60);
    // The catalog entry is shared by the whole program, so its value is saved and put back below.
    // The checks in between are EXPECT, which go on after a failure and so reach the restore.
    const uint8_t saved = engineError->advancedEvent;
    engineError->advancedEvent = 0;
    view->Refresh();
    EXPECT_EQ(FindRow(view->GetGrid(), 0, "Motion Engine"), -1);
    // A group further down must still be listed, so the -1 above is not due to an empty grid.
    EXPECT_GT(FindRow(view->GetGrid(), 0, "Shunt Regulator"), 0);
    engineError->advancedEvent = saved;
    app->ExitInstance();
}

TEST_F(EventViewsTest, WithoutExclusiveAccessEveryValueCellIsGreyAndReadOnly)
{
    ClosedGroups closed;
    // With every group open, the Advanced grid has a row for each listed event, and the loop below
    // reaches the value cells of them all.
    for (int g = 0; g < qvx_events::kIoFunctionGroupCount; ++g)
        CEventConfigView::SetGroupExpanded(g, true);
    auto app = StartOnDrive();
    Fake()->SetResult("GetConnectionStatus", 1);
    app->SetAccessLevel(2);
    // If access were still exclusive, the grey cells below would prove nothing, so the test stops
    // here.
    ASSERT_FALSE(app->HasExclusiveAccess());
    for (UINT id : {614u, 613u}) {
        SCOPED_TRACE(id);
        auto* view = dynamic_cast<CEventGridView*>(app->OpenView(id));
        ASSERT_NE(view, nullptr);
        CGridCtrl& grid = view->GetGrid();
        // The columns before this one hold names: the event on the Basic grid, the group and the
        // event on the Advanced one.
        const int firstValue = id == 614u ? 1 : 2;
        int cells = 0;
        for (int row = 1; row < grid.GetRowCount(); ++row) {
            for (int column = firstValue; column < grid.GetColumnCount(); ++column) {
                EXPECT_TRUE(IsReadOnlyGrey(grid, row, column)) << row << "," << column;
                ++cells;
            }
        }
        // Keeps the loop from passing on an empty grid. The Basic grid alone has 13 events with 2
        // value columns, 26 cells.
        EXPECT_GT(cells, 20);
        view->GetDocument()->OnCloseDocument();
        PumpEvents();
    }
    app->ExitInstance();
}

TEST_F(EventViewsTest, ActionChoicesFollowTheMaskAndTheBrakeActions)
{
    auto app = StartOnDrive();
    auto* view = Open<CBasicEventView>(*app, 614);
    ASSERT_NE(view, nullptr);
    CGridCtrl& grid = view->GetGrid();
    const int speed = FindRow(grid, 0, "Motor Over Speed");
    qvx_drive::EventActionEntry& entry = *Edited(*app).GetEntry(55);
    // Bit n of the mask allows action n, and without brake actions the numbers 8 to 11 are dropped
    // even when their bits are set. For example 0x1313 has bits 0, 1, 4, 8, 9 and 12, which give
    // the six names of the third row; 0x0012 has bits 1 and 4.
    const struct {
        bool brake;
        uint32_t mask;
        std::vector<std::string> offered;
    } rows[] = {
        {false,
         0x1FFF,
         {"No Action", "Disable Power Bridge", "Disable Positive Direction", "Disable Negative Direction",
          "Dynamic Brake", "Positive Stop", "Negative Stop", "Stop", "Deprecated"}},
        {true,
         0x1FFF,
         {"No Action", "Disable Power Bridge", "Disable Positive Direction", "Disable Negative Direction",
          "Dynamic Brake", "Positive Stop", "Negative Stop", "Stop", "Apply Brake then Disable Bridge",
          "Apply Brake then Dynamic Brake", "Apply Brake AND Disable Bridge", "Apply Brake AND Dynamic Brake",
          "Deprecated"}},
        {true,
         0x1313,
         {"No Action", "Disable Power Bridge", "Dynamic Brake", "Apply Brake then Disable Bridge",
          "Apply Brake then Dynamic Brake", "Deprecated"}},
        {false, 0x0012, {"Disable Power Bridge", "Dynamic Brake"}},
    };
    for (const auto& row : rows) {
        Edited(*app).StoreBrakeActionsEnabled(row.brake);
        entry.SetAllowedActions(row.mask);
        // The settings were changed behind the grid's back, so the choices must be filled again
        // before they are read.
        view->Refresh();
        EXPECT_EQ(grid.GetCellOptions(speed, 1), row.offered);
    }
    // "Deprecated" may be offered but choosing it keeps the action.
    Edited(*app).StoreBrakeActionsEnabled(false);
    entry.SetAllowedActions(0x1FFF);
    view->Refresh();
    ASSERT_TRUE(TypeIntoCell(grid, speed, 1, "Deprecated"));
    // Still action 1, the drive's first answer: the cell goes back to the old name as well.
    EXPECT_EQ(entry.GetAction(), 1);
    EXPECT_EQ(grid.GetItemText(speed, 1), "Disable Power Bridge");
    ASSERT_TRUE(TypeIntoCell(grid, speed, 1, "Stop"));
    // "Stop" is action 7, its place in the full list counted from 0.
    EXPECT_EQ(entry.GetAction(), 7);
    EXPECT_EQ(grid.GetItemText(speed, 1), "Stop");
    app->ExitInstance();
}

TEST_F(EventViewsTest, TypedValuesAreStoredOrRefusedWithTheRangeMessage)
{
    ClosedGroups closed;
    // Set before the view opens, so that its first fill already lists the events of both groups.
    CEventConfigView::SetGroupExpanded(1, true);  // Fault
    CEventConfigView::SetGroupExpanded(4, true);  // Motor
    auto app = StartOnDrive();
    auto* view = Open<CEventConfigView>(*app, 613);
    ASSERT_NE(view, nullptr);
    CGridCtrl& grid = view->GetGrid();
    const int speed = FindRow(grid, 1, "Motor Over Speed");
    const int phase = FindRow(grid, 1, "Phase Detect Error");
    const int shortCircuit = FindRow(grid, 1, "Short Circuit");
    ASSERT_GT(speed, 0);
    ASSERT_GT(phase, 0);
    ASSERT_GT(shortCircuit, 0);
    qvx_drive::EventActionEntry& entry = *Edited(*app).GetEntry(55);

    // The drive has no delay parameter for Short Circuit.
    EXPECT_TRUE(IsReadOnlyGrey(grid, shortCircuit, 2));
    EXPECT_TRUE(IsEditableWhite(grid, shortCircuit, 3));
    // Phase Detect Error is never unlimited.
    const std::vector<std::string> limited{"Latch", "1", "2", "5", "10"};
    // Only the first five entries are compared; the search for "Unlimited" covers the whole list.
    auto phaseOptions = grid.GetCellOptions(phase, 6);
    EXPECT_EQ(std::vector<std::string>(phaseOptions.begin(), phaseOptions.begin() + 5), limited);
    EXPECT_EQ(std::count(phaseOptions.begin(), phaseOptions.end(), "Unlimited"), 0);

    // The rows run in this order on one view, and each starts from what the previous ones stored.
    // The delay stays 100 until "250" is accepted, and the recoveries go 2, 3, Unlimited, 5.
    // Moving a row changes what the later ones must show.
    const struct {
        const char* name;
        int row;
        int column;
        const char* typed;
        const char* refusal;  // null: stored
        // Null leaves out the comparison with a fixed text. A refused value is still compared with
        // the text the cell had before.
        const char* shown;
    } rows[] = {
        {"delay too long", speed, 2, "40000", "Delay must be between 0 and 32767 msec.", "100"},
        {"negative delay", speed, 2, "-5", "Delay must be between 0 and 32767 msec.", "100"},
        {"delay with junk", speed, 2, "12x", "Delay must be between 0 and 32767 msec.", "100"},
        {"no repeat words", speed, 5, "abc", "No Repeat must be between 0 and 32767 msec.", nullptr},
        {"delay stored", speed, 2, "250", nullptr, "250"},
        {"phase recoveries", phase, 6, "11", "Recoveries must be between 0 and 10.", nullptr},
        {"recoveries junk", speed, 6, "12x", "Recoveries must be between 0 and 65535.", "2"},
        {"recoveries stored", speed, 6, "3", nullptr, "3"},
        {"recoveries by entry", speed, 6, "Unlimited", nullptr, "Unlimited"},
        {"recoveries number of an entry", speed, 6, "5", nullptr, "5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string before = grid.GetItemText(row.row, row.column);
        // A balloon left from the row before would otherwise count as this row's.
        grid.HideBalloonTip();
        ASSERT_TRUE(TypeIntoCell(grid, row.row, row.column, row.typed));
        if (row.refusal != nullptr) {
            EXPECT_TRUE(grid.GetBalloonTip().visible);
            EXPECT_EQ(grid.GetBalloonTip().title, "Input Error");
            EXPECT_EQ(grid.GetBalloonTip().text, row.refusal);
            EXPECT_EQ(grid.GetItemText(row.row, row.column), before);
        } else {
            EXPECT_FALSE(grid.GetBalloonTip().visible);
        }
        if (row.shown != nullptr) {
            EXPECT_EQ(grid.GetItemText(row.row, row.column), row.shown);
        }
    }
    // Enter ends a cell edit in the grid (the form does not take it).
    ASSERT_TRUE(grid.EditCell(speed, 2));
    auto* line = qobject_cast<QLineEdit*>(grid.GetInPlaceEditor());
    ASSERT_NE(line, nullptr);
    line->setText("40000");
    // The key goes to the editor itself and not through EndEditing, so this covers the path of a
    // real key press. The events are pumped before the result is read.
    QTest::keyClick(line, Qt::Key_Return);
    PumpEvents();
    EXPECT_FALSE(grid.IsEditing());
    // The last refusal in the table was about recoveries, so this delay text can only come from
    // the edit just ended.
    EXPECT_EQ(grid.GetBalloonTip().text, "Delay must be between 0 and 32767 msec.");
    ASSERT_TRUE(grid.EditCell(speed, 2));
    line = qobject_cast<QLineEdit*>(grid.GetInPlaceEditor());
    ASSERT_NE(line, nullptr);
    line->setText("250");
    QTest::keyClick(line, Qt::Key_Return);
    PumpEvents();
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(grid.GetItemText(speed, 2), "250");
    // The model keeps the delay in seconds: 250 ms typed is 0.25 here.
    EXPECT_DOUBLE_EQ(entry.GetResponseTime(), 0.25);
    // The 5 from the table's last row, untouched by the two delay edits.
    EXPECT_EQ(entry.GetMaximumRecoveries(), 5);
    EXPECT_EQ(Edited(*app).GetEntry(53)->GetMaximumRecoveries() <= 10, true);
    EXPECT_TRUE(view->IsModified());
    app->ExitInstance();
}

// Each grid in the same steps: the view, the column of the event names, and
// a cell typed to make the page pending.
struct GridCase {
    UINT viewId;
    int nameColumn;
    // The cell must be editable for "Motor Over Speed", and typed must differ from its starting
    // value, or the page would have nothing pending.
    int editColumn;
    const char* typed;
};
// The Basic grid changes the action from 1 to "Stop"; the Advanced grid changes the delay from 100
// to 250.
constexpr GridCase kGrids[] = {{614, 0, 1, "Stop"}, {613, 1, 2, "250"}};

// Returns the common base class, so one loop can run the same steps on both grids. Null when the
// view is of another kind.
CEventGridView* OpenGrid(TestApp& app, UINT viewId)
{
    return dynamic_cast<CEventGridView*>(app.OpenView(viewId));
}

TEST_F(EventViewsTest, AnEventTheDriveDoesNotHaveIsListedOnNeitherGrid)
{
    ClosedGroups closed;
    for (int g = 0; g < qvx_events::kIoFunctionGroupCount; ++g)
        CEventConfigView::SetGroupExpanded(g, true);
    auto app = StartOnDrive();
    // A motor without commutation has no Hall sensors: the catalog clears
    // "Hall State Error".
    qvx_drive::GetDriveModel(app->GetDriveAdapter(), 0)->GetPowerStage().GetMotor().SetCommutated(0);
    // Brings the catalog's available flags in line with the motor setting. It has to run before
    // the views open, as they are filled from those flags.
    qvx_events::UpdateIoFunctionAvailability(*app->GetTransferManager());
    ASSERT_EQ(qvx_events::GetEventInfo(50)->available, 0);
    for (const GridCase& c : kGrids) {
        SCOPED_TRACE(c.viewId);
        CEventGridView* view = OpenGrid(*app, c.viewId);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(FindRow(view->GetGrid(), c.nameColumn, "Hall State Error"), -1);
        // An event that is still available must be found, which shows that the grid was filled and
        // only the Hall event left out.
        EXPECT_GT(FindRow(view->GetGrid(), c.nameColumn, "Motor Over Speed"), 0);
    }
    // The catalog is shared with the tests that follow, so the motor is set back and the flags are
    // worked out again while the app and its transfer manager still exist.
    qvx_drive::GetDriveModel(app->GetDriveAdapter(), 0)->GetPowerStage().GetMotor().SetCommutated(1);
    qvx_events::UpdateIoFunctionAvailability(*app->GetTransferManager());
    app->ExitInstance();
}

TEST_F(EventViewsTest, ARefusedWriteIsToldOnceAndTheGridStaysPending)
{
    ClosedGroups closed;
    CEventConfigView::SetGroupExpanded(4, true);  // Motor
    auto app = StartOnDrive();
    for (const GridCase& c : kGrids) {
        SCOPED_TRACE(c.viewId);
        CEventGridView* view = OpenGrid(*app, c.viewId);
        ASSERT_NE(view, nullptr);
        CGridCtrl& grid = view->GetGrid();
        const int speed = FindRow(grid, c.nameColumn, "Motor Over Speed");
        ASSERT_GT(speed, 0);
        ASSERT_TRUE(TypeIntoCell(grid, speed, c.editColumn, c.typed));
        ASSERT_TRUE(view->IsModified());
        // Read while the page is modified, so the title may carry a '*' mark. The message names
        // the view without it, hence the cut at the '*' below; with no mark, find gives npos and
        // the whole title is used.
        const std::string title = view->GetParentFrame()->GetWindowText();

        FakePellix::Answer refused;
        // A result of 0 stands for a write the drive refused; the answer of 1 further down accepts
        // it.
        refused.result = 0;
        Fake()->SetAnswer("WriteParameterToDrive", refused);
        // The list of boxes grows through both passes of the loop, so the growth is checked and
        // not the total.
        std::size_t before = boxes->ShownBoxes().size();
        view->ValidateAndApply();
        EXPECT_TRUE(view->IsModified()) << "the page stays pending";
        // An ASSERT, because back() on the next line needs at least one box.
        ASSERT_EQ(boxes->ShownBoxes().size(), before + 1) << "a failed apply is told once";
        const std::string& text = boxes->ShownBoxes().back().text;
        // rfind with position 0 can match only at the start, so this checks how the text begins
        // and leaves open what follows.
        EXPECT_EQ(
            text.rfind("The changes of \"" + title.substr(0, title.find('*')) + "\" could not be written to the drive.",
                       0),
            0u)
            << text;

        Fake()->SetAnswer("WriteParameterToDrive", ResultAnswer(1));
        before = boxes->ShownBoxes().size();
        // Nothing is typed again: the edit that was refused is still pending and is what this
        // second apply writes.
        view->ValidateAndApply();
        EXPECT_FALSE(view->IsModified());
        EXPECT_EQ(boxes->ShownBoxes().size(), before);
    }
    app->ExitInstance();
}

TEST_F(EventViewsTest, TheSystemBrowserCommandsOpenTheEventViews)
{
    auto app = StartOnDrive();
    CMainFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    frame->SendMessage(WM_COMMAND, 1057);
    PumpEvents();
    CView* basic = app->FindOpenView("Basic Event Configuration");
    // FindOpenView goes by another name than the frame's title, which is "Basic Events" for this
    // view.
    EXPECT_NE(dynamic_cast<CBasicEventView*>(basic), nullptr);
    EXPECT_EQ(dynamic_cast<CPlaceholderView*>(basic), nullptr);
    frame->SendMessage(WM_COMMAND, 1005);
    PumpEvents();
    CView* advanced = app->FindOpenView("Event Configuration");
    EXPECT_NE(dynamic_cast<CEventConfigView*>(advanced), nullptr);
    EXPECT_EQ(dynamic_cast<CPlaceholderView*>(advanced), nullptr);
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
