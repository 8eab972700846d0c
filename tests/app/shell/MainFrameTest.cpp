// The main window: its parts and their ids, the update rules as a table, the
// Drive menu's relabelling, the view openers, the Scope and AutoComm
// openers, the services to opening views, F1 and the handler fault report.

#include <cctype>
#include <functional>
#include <optional>

#include "MainFrameFixture.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QListWidget>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/framework/controls/DriveDataUserList.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/QVXFormView.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/DriveModel.h"
#include "app/motion/ExecutionStatusPane.h"
#include "app/shell/CaptionBar.h"
#include "app/shell/FrameUpdateRules.h"
#include "app/shell/ProcessFlags.h"
#include "app/shell/SystemBrowserNavTree.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/MFCToolBarsCustomizeDialog.h"
#include "platform/ui/View.h"
#include "platform/ui/VirtualKeys.h"

namespace shell_test {
namespace {

// The parameter number under which the tests script the fake server's GetParameterValueInt
// answers. The AutoComm opener's tests rest on its value: 0x800 stands for phase detect running, 0
// for not running.
constexpr LONG kStatusWord = 0xD0003;

// Sums the open documents over the application's templates. The tests use the sum in two ways:
// unchanged after a command means that nothing opened, and 0 after CloseViews means that no view
// is left over.
size_t OpenDocuments(CKavelin300App& app)
{
    size_t count = 0;
    for (CDocTemplate* t : app.GetDocTemplates())
        count += t->GetDocuments().size();
    return count;
}

// The popup is found by its position, 1, so a menu inserted before it in the menu bar breaks the
// tests that use it. Returns nullptr when the frame has no menu, which the caller has to assert.
CMenu* DrivePopup(CMainFrame& frame)
{
    return frame.GetMenu() ? frame.GetMenu()->GetSubMenu(1) : nullptr;
}

// Runs two program starts one after the other. The first checks the parts as built, chooses a
// look, sets a placement and tears the frame down; the second must find both the look and the
// placement again through the profile.
TEST_F(MainFrameTest, CreationBuildsEveryPartAndTeardownKeepsThePlacement)
{
    auto app = StartFrame();
    ASSERT_TRUE(started);
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);

    EXPECT_EQ(frame->GetMenuBar().GetDlgCtrlID(), 59398u);
    ASSERT_NE(frame->GetMenu(), nullptr);
    EXPECT_EQ(frame->GetMenu()->GetMenuItemCount(), 8);
    EXPECT_EQ(frame->GetStandardBar().GetWindowText(), "Standard");
    EXPECT_EQ(frame->GetConfigurationBar().GetWindowText(), "Configuration");
    EXPECT_EQ(frame->GetCommandBar().GetWindowText(), "Command");
    // One row, Standard first.
    EXPECT_LT(frame->GetStandardBar().GetToolBar()->x(), frame->GetConfigurationBar().GetToolBar()->x() + 1);
    // Strictly left of the Command bar, whereas the check against the Configuration bar adds 1 and
    // so also passes when both x values are equal.
    EXPECT_LT(frame->GetStandardBar().GetToolBar()->geometry().left(),
              frame->GetCommandBar().GetToolBar()->geometry().left());
    // CommandToIndex answers -1 for a command that has no button on the bar, so these two must be
    // absent and 32787 present.
    EXPECT_EQ(frame->GetConfigurationBar().CommandToIndex(32946), -1);
    EXPECT_EQ(frame->GetConfigurationBar().CommandToIndex(32947), -1);
    EXPECT_GE(frame->GetConfigurationBar().CommandToIndex(32787), 0);
    // With no drive connected these commands keep their buttons but are disabled. The index is
    // asserted first because a missing button would give -1, and the enabled check after it would
    // then say nothing.
    for (UINT id : {32802u, 32859u, 32860u, 32803u, 32911u, 32912u}) {
        const int index = frame->GetCommandBar().CommandToIndex(id);
        ASSERT_GE(index, 0) << id;
        EXPECT_FALSE(frame->GetCommandBar().IsButtonEnabled(index)) << id;
    }
    EXPECT_TRUE(frame->GetStandardBar().IsButtonTextShown(frame->GetStandardBar().CommandToIndex(32782)));

    CStatusBar& status = frame->GetStatusBar();
    EXPECT_EQ(status.GetDlgCtrlID(), 59393u);
    ASSERT_EQ(status.GetCount(), 9);
    // The panes are found through their command ids, so their order in the bar does not matter
    // here. The texts are compared exactly, blanks included: a pane padded with one space fewer
    // fails.
    const std::pair<UINT, const char*> panes[] = {{184, "Motion"},
                                                  {269, ""},
                                                  {61447, "                     "},
                                                  {281, "                 "},
                                                  {134, "  NOT CONNECTED  "},
                                                  {282, ""}};
    for (const auto& [id, text] : panes) {
        EXPECT_EQ(status.GetPaneText(status.CommandToIndex(id)), text) << id;
    }

    ASSERT_NE(frame->GetSystemBrowserTree(), nullptr);
    EXPECT_EQ(frame->GetSystemBrowserTree()->GetDlgCtrlID(), 3358);
    EXPECT_EQ(frame->GetSystemBrowser().GetTabCount(), 1);
    ASSERT_NE(frame->GetCaptionBar(), nullptr);
    // The table holds addresses of panes the frame owns, so it is good only while the frame lives.
    // The help bar comes as a pointer that may be null, hence the assert at the start of the loop
    // below.
    const struct {
        CDockablePane* pane;
        int id;
        const char* title;
    } docked[] = {{&frame->GetDriveStatusPane(), 32887, "Drive Status"},
                  {&frame->GetCriticalEventsPane(), 32888, "Critical Event Activity"},
                  {&frame->GetEventCountersPane(), 32889, "Event Counters"},
                  {frame->GetHelpBar(), 32886, "Articles"}};
    for (const auto& row : docked) {
        ASSERT_NE(row.pane, nullptr);
        EXPECT_EQ(row.pane->GetDlgCtrlID(), row.id);
        EXPECT_EQ(row.pane->GetWindowText(), row.title);
        EXPECT_FALSE(row.pane->GetDock()->windowIcon().isNull()) << row.title;
    }
    ASSERT_NE(frame->GetMotionPanel(), nullptr);
    EXPECT_FALSE(frame->GetMotionPanel()->IsVisible());
    // The timer is looked up by window handle and timer id in the test's clock, so the same pair
    // can be asked again after the window is gone to show that the timer was stopped.
    EXPECT_TRUE(clock->IsRunning(frame->GetSafeHwnd(), CMainFrame::kStatusTextTimer));
    EXPECT_EQ(clock->Interval(frame->GetSafeHwnd(), CMainFrame::kStatusTextTimer), 5000u);
    const auto& users = DriveDataUserList::Instance()->Users();
    // The list holds pointers to the CDriveDataUser base, so the frame is cast to that base before
    // it is compared; with several bases the two addresses can differ.
    EXPECT_NE(std::find(users.begin(), users.end(), static_cast<CDriveDataUser*>(frame)), users.end());

    // A profile without a look: Windows 7, checked.
    EXPECT_EQ(frame->GetTheme(), 32928);
    EXPECT_EQ(Rule(*frame, 32928).checked, std::optional<bool>(true));
    EXPECT_EQ(Rule(*frame, 32920).checked, std::optional<bool>(false));
    // The look is written to the profile as soon as the command has run, before any teardown. The
    // second start below reads the value 32922 back.
    frame->SendMessage(WM_COMMAND, 32922);
    EXPECT_EQ(app->GetProfileInt("", "ApplicationLook", 0), 32922u);

    // Teardown keeps the placement; the next start takes it again.
    WINDOWPLACEMENT placement{};
    // The current placement is read first, so that the fields the test does not set keep valid
    // values; then just the show state and the normal rectangle are replaced.
    ASSERT_TRUE(frame->GetWindowPlacement(&placement));
    placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = CRect(40, 50, 1340, 950);
    ASSERT_TRUE(frame->SetWindowPlacement(&placement));
    // The handle is kept in a variable because the frame has none to give after DestroyWindow, and
    // the clock is asked by handle.
    const HWND window = frame->GetSafeHwnd();
    frame->DestroyWindow();
    EXPECT_FALSE(clock->IsRunning(window, CMainFrame::kStatusTextTimer));
    // Either outcome counts as unregistered: the list itself is gone, or it still exists and the
    // frame is not in it. Exists is asked first so that Instance is not called on a list that is
    // gone.
    EXPECT_TRUE(!DriveDataUserList::Exists() ||
                std::find(DriveDataUserList::Instance()->Users().begin(), DriveDataUserList::Instance()->Users().end(),
                          static_cast<CDriveDataUser*>(frame)) == DriveDataUserList::Instance()->Users().end());
    std::vector<BYTE> record;
    ASSERT_TRUE(app->GetProfileBinary("MainFrame", "WP", record));
    // 44 bytes is the size of a WINDOWPLACEMENT: three 4-byte fields (12), two points (16) and one
    // rectangle (16). The record in the profile is therefore the plain structure, and a change in
    // its size would make older saved records unreadable.
    EXPECT_EQ(record.size(), 44u);
    app->ExitInstance();
    // The first application is destroyed before the second is made, so what the second start shows
    // can come only from what was saved and not from an object still alive.
    app.reset();

    auto again = StartFrame();
    ASSERT_NE(again->Frame(), nullptr);
    EXPECT_EQ(again->Frame()->GetTheme(), 32922) << "the look chosen last";
    WINDOWPLACEMENT restored{};
    ASSERT_TRUE(again->Frame()->GetWindowPlacement(&restored));
    EXPECT_EQ(restored.rcNormalPosition.left, 40);
    EXPECT_EQ(restored.rcNormalPosition.top, 50);
    // The rectangle saved above ran from 40 to 1340 and from 50 to 950, which gives 1300 by 900.
    EXPECT_EQ(restored.rcNormalPosition.Width(), 1300);
    EXPECT_EQ(restored.rcNormalPosition.Height(), 900);
    again->ExitInstance();
}

// The command toggles: the first one fills the unit texts and shows the panel, the second hides
// it. Before the first showing the unit text is empty, which is how the test knows that the
// showing fills it.
TEST_F(MainFrameTest, TheMotionPanelCommandShowsThePanelWithTheUnitTextsAndHidesItAgain)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    CMotionPanel* panel = frame->GetMotionPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetStatusPane(), nullptr);
    EXPECT_EQ(panel->GetPagesCount(), 4);
    EXPECT_EQ(panel->GetPageLabel(0), "Indexes");
    EXPECT_EQ(panel->GetStatusPane()->GetUnitText(CExecutionStatusPane::kPosition), "");

    frame->SendMessage(WM_COMMAND, 32961);
    PumpEvents();
    EXPECT_TRUE(panel->IsVisible());
    CUserUnitsTranslation& units = app->GetUserUnitsTranslation();
    // Without this assert an empty label would equal a pane text that was never filled, and the
    // comparison below would pass for the wrong reason.
    ASSERT_FALSE(units.GetPositionUnitLabel().empty());
    EXPECT_EQ(panel->GetStatusPane()->GetUnitText(CExecutionStatusPane::kPosition), units.GetPositionUnitLabel());
    EXPECT_EQ(panel->GetStatusPane()->GetUnitText(CExecutionStatusPane::kVelocity), units.GetVelocityUnitLabel());
    EXPECT_EQ(panel->GetStatusPane()->GetUnitText(CExecutionStatusPane::kTorque), "%");

    frame->SendMessage(WM_COMMAND, 32961);
    PumpEvents();
    EXPECT_FALSE(panel->IsVisible());
    app->ExitInstance();
}

TEST_F(MainFrameTest, TheFirstWindowWithoutASavedPlacementIsMostOfTheScreen)
{
    const struct {
        // Each side is four fifths of the screen, raised to 1024 x 700 and then cut to the screen,
        // and the result is centred. For 1280 x 800, four fifths give 1024 x 640; the height rises
        // to 700, leaving 50 above and below. For the screen at (1920, 24) the size is 1280 x
        // 1000, the window 1024 x 800, and the margins 128 and 100 are added to the screen's own
        // origin: 2048 and 124.
        CRect screen;
        CRect expected;
    } cases[] = {
        {CRect(0, 0, 1920, 1080), CRect(192, 108, 1728, 972)},  // four fifths, centred
        {CRect(0, 0, 1280, 800), CRect(128, 50, 1152, 750)},    // at least 1024 x 700
        {CRect(0, 0, 1024, 768), CRect(0, 34, 1024, 734)},
        {CRect(0, 0, 800, 600), CRect(0, 0, 800, 600)},              // a small screen: all of it
        {CRect(1920, 24, 3200, 1024), CRect(2048, 124, 3072, 924)},  // a second screen below a panel
    };
    for (const auto& c : cases) {
        const CRect placed = CMainFrame::DefaultPlacement(c.screen);
        EXPECT_EQ(placed, c.expected) << c.screen.left << "," << c.screen.top << " " << c.screen.Width() << "x"
                                      << c.screen.Height();
    }

    // The program's first start: no placement saved yet.
    auto app = StartFrame();
    ASSERT_NE(app->Frame(), nullptr);
    QWidget* window = app->Frame()->GetWidget();
    ASSERT_NE(window, nullptr);
    // The second half repeats the check on a real start, with the expected rectangle computed from
    // the screen the test happens to run on. Right and bottom are built as left plus width and top
    // plus height, because QRect's own right() and bottom() lie one pixel short of that.
    const QRect area = window->screen()->availableGeometry();
    const CRect expected = CMainFrame::DefaultPlacement(
        CRect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height()));
    // Qt does not let a window be smaller than its minimum size, so on a small test screen the
    // window may be larger than DefaultPlacement asks for.
    const QSize wanted = QSize(expected.Width(), expected.Height()).expandedTo(window->minimumSize());
    EXPECT_EQ(window->size(), wanted);
    EXPECT_GE(window->height(), std::min(area.height(), CMainFrame::kDefaultMinimumHeight));
    app->ExitInstance();
}

TEST_F(MainFrameTest, TheSystemBrowserWidensToItsLabelsUpToAThirdOfTheWindow)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    auto* window = qobject_cast<QMainWindow*>(frame->GetWidget());
    QDockWidget* dock = frame->GetSystemBrowser().GetDock();
    CSystemBrowserNavTree* browser = frame->GetSystemBrowserTree();
    ASSERT_TRUE(window && dock && browser);
    QTreeWidget* tree = browser->Tree();
    ASSERT_NE(tree, nullptr);
    window->show();
    window->resize(1200, 700);
    // The dock is pressed down to 160 and asserted to be below 200, so that a width above 200
    // later can only come from the label inserted in between.
    window->resizeDocks({dock}, {160}, Qt::Horizontal);
    PumpEvents();
    ASSERT_LT(dock->width(), 200);

    // A sequence's label, wider than the browser's first width.
    const HTREEITEM node = browser->InsertItem("Sequence 12 - Return to the home switch");
    PumpEvents();
    // Two conditions belong together: the dock has grown, and the column fits the viewport. A
    // wider dock alone would not show that the label can be read.
    EXPECT_GT(dock->width(), 200);
    EXPECT_LE(tree->columnWidth(0), tree->viewport()->width()) << "the label reads whole";

    // A label too long for any browser widens it to a third of the window only.
    browser->SetItemText(node, std::string(200, 'W'));
    PumpEvents();
    // With the window 1200 wide a third is 400, so the dock may end between 388 and 401. The upper
    // bound is the rule, with one pixel for rounding; the lower one shows that the dock went up to
    // the limit and did not stop early.
    EXPECT_LE(dock->width(), window->width() / 3 + 1);
    EXPECT_GE(dock->width(), window->width() / 3 - 12);
    app->ExitInstance();
}

// Every label of the browser reads whole, without a horizontal scroll bar:
// once its labels come (a connected drive's, more nodes than the window
// shows, a long motor name among them) and after Window > Reset Window
// Layout, at 1600 x 1000 and at 1280 x 800.
TEST_F(MainFrameTest, TheSystemBrowserShowsEveryLabelWholeAfterItsLabelsComeAndAfterAReset)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    auto* window = qobject_cast<QMainWindow*>(frame->GetWidget());
    QDockWidget* dock = frame->GetSystemBrowser().GetDock();
    CSystemBrowserNavTree* browser = frame->GetSystemBrowserTree();
    ASSERT_TRUE(window && dock && browser);
    QTreeWidget* tree = browser->Tree();
    ASSERT_NE(tree, nullptr);
    // Lets the layout settle, then compares where each label ends, its row's left edge plus the
    // text's advance in the tree's font, with the viewport's width. The indentation of nested
    // nodes is part of the left edge, so deep nodes are measured correctly. The iterator also
    // visits rows scrolled out of sight.
    const auto everyLabelWhole = [&](const char* when) {
        PumpEvents();
        EXPECT_FALSE(tree->horizontalScrollBar()->isVisible()) << when;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QRect rect = tree->visualItemRect(*it);
            const int text = tree->fontMetrics().horizontalAdvance((*it)->text(0));
            EXPECT_LE(rect.left() + text, tree->viewport()->width())
                << when << ": \"" << (*it)->text(0).toStdString() << "\" is cut";
        }
    };
    window->show();
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        PumpEvents();
        // Each size starts with an empty tree and a dock pressed to 160 again; otherwise the width
        // reached at 1600 would be carried into the 1280 pass and hide a browser that fails to
        // widen.
        browser->DeleteAllItems();
        PumpEvents();
        window->resizeDocks({dock}, {160}, Qt::Horizontal);
        PumpEvents();
        const HTREEITEM drive = browser->InsertItem("Simulated Drive");
        browser->InsertItem("Settings", drive);
        const HTREEITEM motor = browser->InsertItem("QVX Motion - SM40-048-040-EHSS");
        browser->InsertItem("Parameters", motor);
        const HTREEITEM engine = browser->InsertItem("Motion Engine");
        // Sixty sequence nodes fill more than the tree's height, so a vertical scroll bar may take
        // part of the viewport's width; the labels must fit into what remains.
        for (int i = 0; i < 60; ++i)
            browser->InsertItem("Sequence " + std::to_string(i), engine);
        // Nodes under a collapsed parent have no row on the screen, and visualItemRect would give
        // an empty rectangle for them; expanding makes their check mean something.
        tree->expandAll();
        everyLabelWhole("the labels came");

        frame->SendMessage(WM_COMMAND, 32900 /* Reset Window Layout */);
        everyLabelWhole("after Reset Window Layout");
        // The reset has to satisfy two rules at once: the labels stay whole, and the dock still
        // keeps to a third of the window.
        EXPECT_LE(dock->width(), window->width() / 3 + 1);
    }
    app->ExitInstance();
}

TEST_F(MainFrameTest, TheSystemBrowserKeepsItsWidthWhenTheConnectedSummaryFillsTheCaptionBar)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    QWidget* window = frame->GetWidget();
    QDockWidget* dock = frame->GetSystemBrowser().GetDock();
    CCaptionBar* bar = frame->GetCaptionBar();
    ASSERT_TRUE(window && dock && bar);
    window->show();
    for (const int width : {1024, 800}) {
        SCOPED_TRACE(width);
        window->resize(width, 700);
        bar->SetText("Open an existing project file or connect to a drive.");
        // The pass before ends with the dock at 320, so each pass asks for 160 anew before it
        // takes its starting width.
        qobject_cast<QMainWindow*>(window)->resizeDocks({dock}, {160}, Qt::Horizontal);
        PumpEvents();
        // The starting width is what the layout really gave, read after the events have run, not
        // the 160 asked for. The later comparison is against this value.
        const int before = dock->width();
        EXPECT_GE(before, 150);

        // The summary a connection shows: wider than what is left beside the pane.
        bar->SetGainsText("Gain 0");
        bar->SetCommandSource(16, 0, ActiveDriveMode{}, false);
        bar->SetLoops(0x5);
        bar->SetVelocityFeedback(29, 0);
        bar->SetPositionFeedback(18, 0);
        bar->ShowDriveSummary();
        PumpEvents();
        EXPECT_GE(dock->width(), before) << "the pane gave its width to the caption";

        // Dragging the separator widens the pane again.
        qobject_cast<QMainWindow*>(window)->resizeDocks({dock}, {320}, Qt::Horizontal);
        PumpEvents();
        EXPECT_GE(dock->width(), 300);
    }
    app->ExitInstance();
}

TEST_F(MainFrameTest, AfterResetWindowLayoutTheMotionPanelShowsInsideTheFrame)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    CMotionPanel* panel = frame->GetMotionPanel();
    ASSERT_NE(panel, nullptr);
    QWidget* window = frame->GetWidget();
    window->show();
    window->setGeometry(100, 100, 1280, 800);
    PumpEvents();

    // The panel shown and moved about, then the layout reset: the first
    // layout was taken before the window had its place on the screen, and
    // its panel would stick out above the window.
    frame->SendMessage(WM_COMMAND, 32961 /* Motion Panel */);
    PumpEvents();
    ASSERT_TRUE(panel->IsVisible());
    frame->SendMessage(WM_COMMAND, 32900 /* Reset Window Layout */);
    PumpEvents();
    // The command toggles the panel, so the assert after it also shows that the reset had left the
    // panel hidden; had it stayed visible, this command would have hidden it.
    frame->SendMessage(WM_COMMAND, 32961 /* Motion Panel */);
    PumpEvents();
    ASSERT_TRUE(panel->IsVisible());
    CRect outer;
    frame->GetWindowRect(&outer);
    CRect rect;
    panel->GetWindowRect(&rect);
    EXPECT_GE(rect.top, outer.top);
    EXPECT_GE(rect.left, outer.left);
    EXPECT_LE(rect.right, outer.right);
    app->ExitInstance();
}

// The Motion Panel first floats, and the Status Panel first docks, wide
// enough for what they hold: every page tab and every status tab reads
// whole, the panel's page needs no sideways scrolling, and the event lists'
// column headers and texts fit their columns and the pane.
TEST_F(MainFrameTest, TheMotionPanelAndTheStatusPanelFirstOpenWideEnoughForWhatTheyHold)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    QWidget* window = frame->GetWidget();
    window->show();
    window->setGeometry(100, 100, 1280, 800);
    PumpEvents();

    CMotionPanel* panel = frame->GetMotionPanel();
    ASSERT_NE(panel, nullptr);
    frame->SendMessage(WM_COMMAND, 32961 /* Motion Panel */);
    PumpEvents();
    ASSERT_TRUE(panel->IsVisible());
    // The tab bar is found through its Qt object name, so renaming that object in the panel breaks
    // this lookup. The width is compared with the size hint, which is what the bar needs to show
    // its tabs uncut.
    auto* pageTabs = panel->GetContent()->findChild<QTabBar*>(QStringLiteral("TaskPageTabs"));
    ASSERT_NE(pageTabs, nullptr);
    EXPECT_GE(pageTabs->width(), pageTabs->sizeHint().width()) << "the Motion Panel's page tabs are cut";
    // Pages that are not visible are passed over, because their layout has not been made for the
    // panel's present width. A scroll bar maximum of 0 means that there is nothing to scroll to.
    for (auto* page : panel->GetContent()->findChildren<QScrollArea*>()) {
        if (page->isVisible())
            EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0) << "the Motion Panel's page scrolls sideways";
    }

    // The counters listed by their events' names.
    frame->GetEventCountersPane().ReadCounters();
    ASSERT_FALSE(frame->GetEventCountersPane().GetRows().empty());
    frame->ToggleStatusPanes();
    PumpEvents();
    // Qt makes the tab bar of a docked group itself, so it has no name of ours to search for. It
    // is recognised by a tab that reads "Event Counters".
    QTabBar* statusTabs = nullptr;
    for (auto* bar : window->findChildren<QTabBar*>()) {
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i) == QStringLiteral("Event Counters"))
                statusTabs = bar;
        }
    }
    ASSERT_NE(statusTabs, nullptr);
    EXPECT_GE(statusTabs->width(), statusTabs->sizeHint().width()) << "the Status Panel's tabs are cut";
    for (CDockablePane* pane : {static_cast<CDockablePane*>(&frame->GetCriticalEventsPane()),
                                static_cast<CDockablePane*>(&frame->GetEventCountersPane())}) {
        // The pane's tab in front.
        pane->GetDock()->raise();
        PumpEvents();
        auto* list = pane->GetContent()->findChild<QTreeWidget*>();
        ASSERT_NE(list, nullptr);
        SCOPED_TRACE(list->headerItem()->text(0).toStdString());
        QHeaderView* header = list->header();
        for (int column = 0; column < list->columnCount(); ++column) {
            // Two different needs are checked for each column: the header's own size hint and the
            // width of each row's text. The text check is strict, so a text that just touches the
            // column's edge fails. The header's whole length must then still fit the viewport, so
            // columns cannot be widened without limit.
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << "header " << column;
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                const QString text = list->topLevelItem(row)->text(column);
                EXPECT_GT(header->sectionSize(column), list->fontMetrics().horizontalAdvance(text))
                    << text.toStdString();
            }
        }
        EXPECT_LE(header->length(), list->viewport()->width()) << "the list scrolls sideways";
    }
    app->ExitInstance();
}

TEST_F(MainFrameTest, HidingOneStatusPaneHidesTheGroupAndTheTabMenuFollowsTheAllowedItems)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    frame->ToggleStatusPanes();
    // In a tab group one pane lies in front of the others, and the test does not say which; one of
    // these two being visible is enough.
    ASSERT_TRUE(frame->GetDriveStatusPane().IsVisible() || frame->GetCriticalEventsPane().IsVisible());
    // The three status panes are one tab group.
    EXPECT_EQ(frame->GetDriveStatusPane().GetTabbedPanes().size(), 3u);
    // The pane is closed through its dock widget, the way the title bar's button does it, and not
    // through the frame's own toggle. The frame therefore has to notice the closing and hide the
    // other two panes and uncheck the menu item.
    frame->GetEventCountersPane().GetDock()->close();
    PumpEvents();
    EXPECT_FALSE(frame->GetDriveStatusPane().IsVisible());
    EXPECT_FALSE(frame->GetCriticalEventsPane().IsVisible());
    EXPECT_FALSE(frame->GetEventCountersPane().IsVisible());
    EXPECT_EQ(Rule(*frame, 32887).checked, std::optional<bool>(false));

    // Stands in for the popup menu service: instead of showing the menu it notes the item ids in
    // order, with 0 for a separator. The ids are copied inside Track because the menu belongs to
    // the caller. Returning 0 means that nothing was chosen, so no command follows.
    struct Recorder : IPopupMenuService {
        UINT Track(CMenu& menu, CPoint) override
        {
            items.clear();
            for (int i = 0; i < menu.GetMenuItemCount(); ++i)
                items.push_back(menu.GetMenuItemID(i));
            return 0;
        }
        std::vector<UINT> items;
    };
    auto recorder = std::make_shared<Recorder>();
    auto previous = SetPopupMenuService(recorder);
    // The second argument is a mask of the allowed items and decides what the menu holds. 1 | 8
    // with TRUE gives 32902, 32903, a separator and 32905; 2 | 4 with FALSE gives 32901 and 32904
    // with no separator between them.
    frame->OnShowMDITabContextMenu(CPoint(10, 10), 1 | 8, TRUE);
    EXPECT_EQ(recorder->items, (std::vector<UINT>{32902, 32903, 0, 32905}));
    frame->OnShowMDITabContextMenu(CPoint(10, 10), 2 | 4, FALSE);
    EXPECT_EQ(recorder->items, (std::vector<UINT>{32901, 32904}));
    // The service is shared by the whole process, so the one found before is put back; otherwise
    // later tests would go on writing into this recorder.
    SetPopupMenuService(previous);
    app->ExitInstance();
}

TEST_F(MainFrameTest, UpdateRulesAsATable)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    FakePellix* fake = Fake();
    ASSERT_NE(fake, nullptr);

    // The fields are filled by position in the rows below, so their order matters: a new flag put
    // in the middle shifts the meaning of every row without a compiler error.
    struct Flags {
        bool control, ready, connected, enabled, enableAv, disableAv, stopAv, motionAv, cfgSwitch, gainSwitch;
    };
    // A row sets all the inputs of the rules and lists only the ids worth checking in that state.
    // In the third row, for example, the drive is enabled and the access level is 1, so 32803 is
    // available while 32802 and 32915 are not. In the fourth, drive control is not allowed, and
    // 32802, 32803 and 32860 stay disabled although their own flags are set.
    const struct {
        Flags f;
        bool project, modified;
        int connection;     // the server's connection status
        int accessLevel;    // 0: exclusive access while connected
        int commandSource;  // the active drive mode's command source control
        std::vector<std::pair<UINT, bool>> enabled;
    } rows[] = {
        {{false, false, false, false, false, false, false, false, false, false},
         false,
         false,
         0,
         0,
         0,
         {{32783, false},
          {57603, false},
          {57604, false},
          {32787, false},
          {32815, false},
          {32790, false},
          {32802, false},
          {32911, false},
          {32915, false},
          {32899, false},
          {184, true},
          {282, true}}},
        {{true, true, true, false, true, false, false, false, true, true},
         true,
         true,
         1,
         0,
         0,
         {{32783, true},
          {57603, true},
          {57604, true},
          {32787, true},
          {32800, true},
          {32789, true},
          {32815, true},
          {32775, true},
          {32818, true},
          {32790, true},
          {32802, true},
          {32803, false},
          {32860, false},
          {32911, true},
          {32915, true}}},
        {{true, true, true, true, false, true, true, true, true, false},
         true,
         false,
         1,
         1,
         5,
         {{57603, false},
          {57604, true},
          {32802, false},
          {32803, true},
          {32860, true},
          {32859, true},
          {32911, false},
          {32912, false},
          {32915, false}}},
        {{false, true, true, true, true, true, true, true, true, true},
         false,
         false,
         1,
         0,
         0,
         {{32787, false},
          {32802, false},
          {32803, false},
          {32860, false},
          {32911, false},
          {32790, false},
          {57604, false},
          {32775, true}}},
        {{true, false, false, true, false, false, true, false, false, false},
         false,
         false,
         0,
         0,
         0,
         {{32859, true}, {32860, false}, {32787, false}, {32783, false}, {32915, false}}},
    };
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE("row " + std::to_string(row++));
        // The inputs come from three places: flags kept by the frame, state kept by the
        // application, and answers of the fake server. Each pass sets them all, so a row does not
        // depend on the one before it.
        frame->SetDriveControlAllowed(r.f.control);
        frame->SetProjectReady(r.f.ready);
        frame->SetConnectedFlag(r.f.connected);
        frame->SetDriveEnabledFlag(r.f.enabled);
        frame->SetCommandAvailability(r.f.enableAv, r.f.disableAv, r.f.stopAv, r.f.motionAv);
        frame->SetSwitchingAllowed(r.f.cfgSwitch, r.f.gainSwitch);
        app->SetProjectActive(r.project ? 1 : 0);
        app->SetProjectModified(r.modified ? 1 : 0);
        fake->SetResult("GetConnectionStatus", r.connection);
        ActiveDriveMode mode{};
        mode.CommandSourceControl = static_cast<CommandSourceControls>(r.commandSource);
        // The fake answers with the raw bytes of the structure. The fields the row does not name
        // are zero, because the mode is value-initialised.
        fake->SetAnswer("GetActiveDriveMode", RecordAnswer(BytesOf(mode)));
        app->SetAccessLevel(r.accessLevel);
        for (const auto& [id, enabled] : r.enabled) {
            // The comparison is between optionals, so an item whose rule sets no enabled state at
            // all fails here too, and does not count as disabled.
            EXPECT_EQ(Rule(*frame, id).enabled, std::optional<bool>(enabled)) << id;
        }
    }

    // Auto Apply: checked by its flag, locked by the motor view.
    frame->SetConnectedFlag(true);
    fake->SetResult("GetConnectionStatus", 1);
    app->SetAccessLevel(0);
    frame->SendMessage(WM_COMMAND, 32915);
    EXPECT_TRUE(frame->IsAutoApply());
    EXPECT_EQ(Rule(*frame, 32915).checked, std::optional<bool>(true));
    frame->SetAutoApplyLock(true);
    EXPECT_EQ(Rule(*frame, 32915).enabled, std::optional<bool>(false));
    frame->SetAutoApplyLock(false);
    // The connection is taken away before the same command is sent again, so this step shows that
    // Auto Apply can be cleared without a drive.
    fake->SetResult("GetConnectionStatus", 0);
    frame->SendMessage(WM_COMMAND, 32915);
    EXPECT_FALSE(frame->IsAutoApply()) << "cleared without a drive";

    // The multiple-views flag and Apply.
    EXPECT_EQ(Rule(*frame, 32942).checked, std::optional<bool>(false));
    frame->SendMessage(WM_COMMAND, 32942);
    EXPECT_EQ(Rule(*frame, 32942).checked, std::optional<bool>(true));
    EXPECT_EQ(Rule(*frame, 1).enabled, std::optional<bool>(false));
    frame->UpdateApplyState(true);
    EXPECT_EQ(Rule(*frame, 1).enabled, std::optional<bool>(true));

    // A rule that cannot read the drive disables its item without a box.
    frame->SetDriveControlAllowed(true);
    frame->SetSwitchingAllowed(true, true);
    frame->SetConnectedFlag(true);
    fake->Fail("GetActiveDriveMode", E_FAIL);
    EXPECT_EQ(Rule(*frame, 32911).enabled, std::optional<bool>(false));
    EXPECT_TRUE(boxes->ShownBoxes().empty());

    // The motion engine item without a drive or without exclusive access.
    fake->SetResult("GetConnectionStatus", 0);
    EXPECT_EQ(Rule(*frame, 32974).enabled, std::optional<bool>(false));
    EXPECT_EQ(Rule(*frame, 32974).checked, std::optional<bool>(false));
    app->ExitInstance();
}

TEST_F(MainFrameTest, TheMotionEngineItemAsATable)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    FakePellix* fake = Fake();
    qvx_drive::DriveModel* values = app->GetDriveValuesModel();
    ASSERT_NE(values, nullptr);
    // The rows go through the conditions one at a time: connection, exclusive access, feature 12,
    // and last the drive mode. Mode status 3 counts as active and gives enabled and checked. With
    // status 0 the item depends on whether the engine could start: command source 0 allows it,
    // source 1 does not. The first three rows also use status 3, so they show that the earlier
    // conditions win over an active engine.
    const struct {
        const char* what;
        int connection, accessLevel;
        bool lacks12;
        int modeStatus, commandSource;
        bool enabled, checked;
    } rows[] = {
        {"no drive", 0, 0, false, 3, 0, false, false},
        {"no exclusive access", 1, 1, false, 3, 0, false, false},
        {"feature 12 lacking", 1, 0, true, 3, 0, false, false},
        {"engine active", 1, 0, false, 3, 0, true, true},
        {"can start in position loop", 1, 0, false, 0, 0, true, false},
        {"cannot start under the waveform generator", 1, 0, false, 0, 1, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fake->SetResult("GetConnectionStatus", row.connection);
        app->SetAccessLevel(row.accessLevel);
        // The transfer is ensured before the missing features are set, so that the row's own value
        // is the last one written to the model. Feature 12 is bit 12 of that mask, 1u << 12 or
        // 4096.
        app->GetTransferManager()->EnsureTransfer(9);
        values->GetControlBoard().GetFirmware().SetMissingFeatures(row.lacks12 ? (1u << 12) : 0u);
        ActiveDriveMode mode{};
        mode.ActiveModeStatus = static_cast<ActiveModeStatuses>(row.modeStatus);
        mode.CommandSourceControl = static_cast<CommandSourceControls>(row.commandSource);
        mode.ControlLoopConfiguration = static_cast<ControlLoopConfigurations>(3);
        fake->SetAnswer("GetActiveDriveMode", RecordAnswer(BytesOf(mode)));
        const RuleState state = Rule(*frame, 32974);
        EXPECT_EQ(state.enabled, std::optional<bool>(row.enabled));
        EXPECT_EQ(state.checked, std::optional<bool>(row.checked));
    }
    app->ExitInstance();
}

TEST_F(MainFrameTest, TheDriveMenuIsRelabelledAndTheHelpItemsNameTheProduct)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    FakePellix* fake = Fake();
    CMenu* drive = DrivePopup(*frame);
    ASSERT_NE(drive, nullptr);
    // Sends the message a menu bar sends when the user opens it. The frame changes its labels in
    // answer to it, so each change of state below needs a new call before the texts are read.
    auto initMenu = [&] {
        frame->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(frame->GetMenu()->GetSafeHmenu()));
    };

    fake->SetResult("GetConnectionStatus", 1);
    initMenu();
    EXPECT_EQ(drive->GetMenuString(32782, MF_BYCOMMAND), "&Connection Settings");
    fake->SetResult("GetConnectionStatus", 0);
    initMenu();
    EXPECT_EQ(drive->GetMenuString(32782, MF_BYCOMMAND), "&Connect");

    // The order of the rows matters. The first expects the label from the menu resource, which is
    // still there only because nothing has relabelled the item yet. After that, enabling wins over
    // disabling when both are available, and "(F4)" is shown only while the hot key does not stop
    // the drive.
    const struct {
        bool enable, disable, hotKeyStops;
        UINT id;
        const char* text;
        bool checked;
    } rows[] = {
        {false, false, false, 32802, "&Enable Drive\tAlt+E", false},  // neither: stays
        {false, true, false, 32803, "&Disable (F4)", false},
        {true, false, false, 32802, "&Enable", true},
        {false, true, true, 32803, "&Disable", false},
        {true, true, false, 32802, "&Enable", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        frame->SetCommandAvailability(row.enable, row.disable, false, false);
        app->SetHotKeyStop(row.hotKeyStops ? 1 : 0);
        initMenu();
        // The item is read by position, because the frame changes its command id together with its
        // text: 32802 becomes 32803 and back.
        EXPECT_EQ(drive->GetMenuItemID(0), row.id);
        EXPECT_EQ(drive->GetMenuString(0, MF_BYPOSITION), row.text);
        EXPECT_EQ((drive->GetMenuState(0, MF_BYPOSITION) & MF_CHECKED) != 0, row.checked);
    }

    // The rule is run for its effect and its result is dropped: updating this item is what puts
    // the product's name into the Help menu's texts.
    Rule(*frame, 57670);
    // Position 7 is the last of the menu bar's eight popups.
    CMenu* help = frame->GetMenu()->GetSubMenu(7);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetMenuString(57670, MF_BYCOMMAND), "QVX Kavelin Help...");
    EXPECT_EQ(help->GetMenuString(57664, MF_BYCOMMAND), "&About Kavelin...");
    app->ExitInstance();
}

// The key a menu item's shortcut text names ("Ctrl+O", "Alt+U", "Shift+F1"),
// as a virtual key with its modifiers; nullopt for a text no key matches.
struct KeyOfText {
    // 0 means that no key was found; the parser relies on this start value when it tests whether
    // one of the named keys matched.
    UINT vk = 0;
    bool ctrl = false, shift = false, alt = false;
};
// Takes the modifiers off from the left, one for each '+', and reads what is left as the key.
// "Shift+F1" gives the modifier "Shift", then the name "F1" and so VK_F1 with shift set. An
// unknown modifier, or a text that ends in '+', gives nullopt.
std::optional<KeyOfText> ParseShortcutText(const std::string& text)
{
    KeyOfText key;
    size_t start = 0;
    for (;;) {
        const size_t plus = text.find('+', start);
        if (plus == std::string::npos)
            break;
        const std::string modifier = text.substr(start, plus - start);
        if (modifier == "Ctrl")
            key.ctrl = true;
        else if (modifier == "Shift")
            key.shift = true;
        else if (modifier == "Alt")
            key.alt = true;
        else
            return std::nullopt;
        start = plus + 1;
    }
    const std::string name = text.substr(start);
    // The virtual key codes of letters and digits equal their upper-case ASCII codes, so "o" and
    // "O" both give 'O'. The casts to unsigned char are needed because isalnum and toupper are
    // undefined for negative char values.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        key.vk = static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));
    } else if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' &&
               std::isdigit(static_cast<unsigned char>(name[1]))) {
        // The length test above leaves at most two characters after the 'F', so stoi cannot
        // overflow. The function key codes follow one another: F12 gives VK_F1 + 11, while F13 and
        // F0 are refused.
        const int n = std::stoi(name.substr(1));
        if (n < 1 || n > 12)
            return std::nullopt;
        key.vk = VK_F1 + static_cast<UINT>(n - 1);
    } else {
        const struct {
            const char* name;
            UINT vk;
        } named[] = {{"Esc", VK_ESCAPE}, {"Del", VK_DELETE}, {"Ins", VK_INSERT}, {"Backspace", VK_BACK}};
        for (const auto& n : named)
            if (name == n.name)
                key.vk = n.vk;
        if (key.vk == 0)
            return std::nullopt;
    }
    return key;
}

TEST_F(MainFrameTest, EveryShortcutTextInTheMenusIsTheKeyOfItsCommand)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    const CAcceleratorTable& keys = frame->GetAccelerators();
    ASSERT_FALSE(keys.GetEntries().empty());
    // Counts the items that carry a shortcut text. Without the count a walk that found no labels
    // would pass without having compared anything.
    int labelled = 0;
    // A std::function and not a plain lambda, because the walk calls itself for each popup. The
    // path collects the popups' texts on the way down, so a failure names the whole way to the
    // item.
    std::function<void(CMenu&, const std::string&)> walk = [&](CMenu& menu, const std::string& path) {
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            const std::string text = menu.GetMenuString(i, MF_BYPOSITION);
            if (CMenu* popup = menu.GetSubMenu(i)) {
                walk(*popup, path + text + " > ");
                continue;
            }
            // In a menu text the shortcut follows a tab, as in "&Enable Drive\tAlt+E". Items
            // without a tab promise no key and are passed over.
            const size_t tab = text.find('\t');
            if (tab == std::string::npos)
                continue;
            ++labelled;
            SCOPED_TRACE(path + text);
            const std::optional<KeyOfText> key = ParseShortcutText(text.substr(tab + 1));
            // A text that cannot be read is reported and the walk goes on, so one run lists all
            // the wrong labels.
            if (!key) {
                ADD_FAILURE() << "no key reads so";
                continue;
            }
            EXPECT_EQ(keys.Find(key->vk, key->ctrl, key->shift, key->alt), menu.GetMenuItemID(i));
        }
    };
    // The menu as loaded: the walk goes through the popups (19 labelled items).
    walk(*frame->GetMenu(), "");
    EXPECT_GE(labelled, 19);
    // And as the frame relabels it when it opens.
    frame->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(frame->GetMenu()->GetSafeHmenu()));
    labelled = 0;
    walk(*frame->GetMenu(), "");
    // The floor is one lower than before, because labels the frame puts in, such as "&Connect",
    // have no shortcut after a tab.
    EXPECT_GE(labelled, 18);
    app->ExitInstance();
}

TEST_F(MainFrameTest, ViewOpenersAsATable)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    // The frame under test notes the template it would open and opens nothing. The network kind
    // decides for the first three commands: 32883 leads to 641 for kind 1 and to 644 for kinds 3
    // to 6, and kinds 0, 2 and 7 open nothing. Dynamics does the same for 1019, and the lack of
    // feature 11 chooses between 633 and 634 for 1230.
    const struct {
        UINT command;
        int network, dynamics;
        bool lacks11;
        std::vector<UINT> opened;
    } rows[] = {
        {32883, 0, 0, false, {}},    {32883, 1, 0, false, {641}}, {32883, 2, 0, false, {}},
        {32883, 3, 0, false, {644}}, {32883, 4, 0, false, {644}}, {32883, 5, 0, false, {644}},
        {32883, 6, 0, false, {644}}, {32883, 7, 0, false, {}},    {32884, 0, 0, false, {}},
        {32884, 1, 0, false, {642}}, {32884, 2, 0, false, {}},    {32884, 3, 0, false, {645}},
        {32884, 6, 0, false, {645}}, {32884, 7, 0, false, {}},    {32885, 1, 0, false, {643}},
        {32885, 0, 0, false, {}},    {32885, 3, 0, false, {}},    {32885, 7, 0, false, {}},
        {1019, 0, 0, false, {152}},  {1019, 0, 1, false, {628}},  {1019, 0, 2, false, {628}},
        {1019, 0, 3, false, {}},     {1230, 0, 0, true, {633}},   {1230, 0, 0, false, {634}},
        {32807, 0, 0, false, {649}}, {32877, 0, 0, false, {356}}, {32790, 0, 0, false, {651}},
        {1022, 0, 0, false, {612}},  {32818, 0, 0, false, {217}}, {1254, 0, 0, false, {304}},
        {32973, 0, 0, false, {670}},
    };
    // 32790 and 32818 follow their rules: a project, a ready project.
    app->SetProjectActive(1);
    frame->SetProjectReady(true);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.command) + " kind " + std::to_string(row.network) + " dynamics " +
                     std::to_string(row.dynamics));
        frame->opened.clear();
        frame->networkKind = row.network;
        frame->dynamicsKind = row.dynamics;
        frame->lacksFeature11 = row.lacks11;
        frame->SendMessage(WM_COMMAND, row.command);
        EXPECT_EQ(frame->opened, row.opened);
    }

    // The RPDO and TPDO openers switch the help topics whatever the kind.
    CDynamicHelpViewBar* bar = frame->GetHelpBar();
    ASSERT_NE(bar, nullptr);
    // By the table above, 32883 opens no view for kind 0, yet its topics still change: 789 is
    // there and 786 and 787 are gone. The 32884 command that follows brings the other two back.
    frame->networkKind = 0;
    frame->SendMessage(WM_COMMAND, 32883);
    EXPECT_EQ(bar->FindTopicItem(786), nullptr);
    EXPECT_EQ(bar->FindTopicItem(787), nullptr);
    EXPECT_NE(bar->FindTopicItem(789), nullptr);
    frame->networkKind = 1;
    frame->SendMessage(WM_COMMAND, 32884);
    EXPECT_NE(bar->FindTopicItem(786), nullptr);
    EXPECT_NE(bar->FindTopicItem(787), nullptr);

    // Index and sequence nodes store their number first.
    for (UINT command : {3440u, 3447u, 3455u}) {
        frame->opened.clear();
        frame->SendMessage(WM_COMMAND, command);
        EXPECT_EQ(frame->opened, (std::vector<UINT>{669}));
        EXPECT_EQ(CMainFrame::GetRequestedIndex(), static_cast<int>(command - 3440));
    }
    for (UINT command : {1237u, 1240u, 1252u}) {
        frame->opened.clear();
        frame->SendMessage(WM_COMMAND, command);
        EXPECT_EQ(frame->opened, (std::vector<UINT>{138}));
        EXPECT_EQ(GetRequestedSequence(), static_cast<int>(command - 1237));
    }
    // The requested sequence is kept outside the frame and would live on into later tests, so it
    // is set back to 0.
    SetRequestedSequence(0);

    // 1025 and 3387 name templates that do not exist: nothing opens.
    frame->openForReal = true;
    app->SetProjectActive(1);
    const size_t before = OpenDocuments(*app);
    frame->SendMessage(WM_COMMAND, 1025);
    frame->SendMessage(WM_COMMAND, 3387);
    EXPECT_EQ(OpenDocuments(*app), before);
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

TEST_F(MainFrameTest, ScopeAndAutoCommOpenersAsATable)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    FakePellix* fake = Fake();
    frame->SetProjectReady(true);
    // 32775 opens the Scope and 1632 AutoComm, and each asks before it closes the other. The two
    // answer Cancel differently: the Scope is then not opened, while AutoComm still opens and
    // leaves the Scope open beside it. Phase detect and homing refuse AutoComm outright, whatever
    // the answer. The homing field has a default, so only the last row names it.
    const struct {
        UINT command;
        bool project, otherOpen, phaseDetect;
        int answer;
        const char* box;
        bool opens, otherCloses;
        bool homing = false;
    } rows[] = {
        {32775, false, false, false, IDOK,
         "There is no active project.  Please open an existing project file or connect to a drive.", false, false},
        {32775, true, false, false, IDOK, nullptr, true, false},
        {32775, true, true, false, IDCANCEL,
         "Cannot use the Scope during Autocommutation.\n\nWould you like to close the AutoComm window?", false, false},
        {32775, true, true, false, IDOK,
         "Cannot use the Scope during Autocommutation.\n\nWould you like to close the AutoComm window?", true, true},
        {1632, true, false, false, IDOK, nullptr, true, false},
        {1632, true, true, false, IDOK,
         "Cannot AutoCommutate while the scope is open.\n\nWould you like to close the scope?", true, true},
        {1632, true, true, false, IDCANCEL,
         "Cannot AutoCommutate while the scope is open.\n\nWould you like to close the scope?", true, false},
        {1632, true, false, true, IDOK,
         "Cannot AutoCommutate during Phase Detect.\n\nPlease allow the routine to finish first.", false, false},
        {1632, true, false, false, IDOK,
         "Cannot AutoCommutate while Homing.\n\nPlease allow the routine to finish first.", false, false, true},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE("row " + std::to_string(n++));
        const bool scope = row.command == 32775;
        const char* other = scope ? "AutoComm" : "Scope";
        // A project is made active while the other view opens, and the row's own value is set only
        // afterwards, just before the command under test.
        app->SetProjectActive(1);
        if (row.otherOpen) {
            ASSERT_NE(app->OpenView(scope ? 337 : 131), nullptr);
        }
        app->SetProjectActive(row.project ? 1 : 0);
        // Phase detect is reported as bit 0x800 of the status word, homing as mode status 1. Both
        // answers are set in each row, so a state from an earlier row cannot stay behind.
        fake->SetAnswer("GetParameterValueInt", kStatusWord, ValueAnswer(row.phaseDetect ? 0x800 : 0));
        ActiveDriveMode mode{};
        mode.ActiveModeStatus = static_cast<ActiveModeStatuses>(row.homing ? 1 : 0);
        fake->SetAnswer("GetActiveDriveMode", RecordAnswer(BytesOf(mode)));
        // A new box service for each row starts its count at zero, and it is put in after the
        // other view has been opened, so only boxes of the command itself are counted.
        boxes = std::make_shared<ScriptedMessageBox>();
        boxes->Answer(row.answer);
        SetMessageBoxService(boxes);
        frame->opened.clear();
        frame->SendMessage(WM_COMMAND, row.command);
        PumpEvents();
        if (row.box) {
            ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
            EXPECT_EQ(boxes->ShownBoxes()[0].text, row.box);
        } else {
            EXPECT_TRUE(boxes->ShownBoxes().empty());
        }
        EXPECT_EQ(frame->opened, row.opens ? std::vector<UINT>{scope ? 131u : 337u} : std::vector<UINT>{});
        if (row.otherOpen) {
            // Both sides are truth values: the view must be gone exactly when the row says that it
            // closes.
            EXPECT_EQ(app->FindOpenView(other) == nullptr, row.otherCloses);
        }
        frame->CloseViews(false);
        PumpEvents();
        // Each row must leave no document open; a Scope left over would make the next row ask a
        // question it does not expect.
        EXPECT_EQ(OpenDocuments(*app), 0u);
    }
    app->ExitInstance();
}

TEST_F(MainFrameTest, TheServicesToOpeningViews)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    app->SetProjectActive(1);
    EXPECT_TRUE(CMainFrame::IsPinnedViewName("Scope"));
    EXPECT_TRUE(CMainFrame::IsPinnedViewName("Help"));
    EXPECT_FALSE(CMainFrame::IsPinnedViewName("User Units"));

    // One group: the first ordinary view goes to a new vertical group.
    CView* units = app->OpenView(651);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(frame->GetMDITabGroupCount(), 1);
    CView* scope = app->OpenView(131);
    ASSERT_NE(scope, nullptr);
    frame->SendMessage(WM_COMMAND, 32942);  // several views at once
    ASSERT_TRUE(frame->IsMultipleViews());
    CView* power = app->OpenView(636);
    ASSERT_NE(power, nullptr);
    EXPECT_NE(app->FindOpenView("User Units"), nullptr) << "no view closes with the flag set";
    // Back to one group, then arrange.
    while (frame->GetMDITabGroupCount() > 1) {
        frame->MDIActivate(frame->GetMDITabGroup(1).front());
        frame->MDITabMoveToNextGroup(FALSE);
    }
    ASSERT_EQ(frame->GetMDITabGroupCount(), 1);
    // Arranging separates the pinned views from the ordinary ones: the Scope stays alone in the
    // first group, and User Units and Power-up go to the second.
    frame->ArrangeTabGroups(false);
    ASSERT_EQ(frame->GetMDITabGroupCount(), 2);
    CMDIClientArea& area = frame->GetMDIClientArea();
    std::vector<std::string> first, second;
    for (CMDIChildWnd* child : frame->GetMDITabGroup(0))
        first.push_back(area.GetTabTitle(child->GetWidget()));
    for (CMDIChildWnd* child : frame->GetMDITabGroup(1))
        second.push_back(area.GetTabTitle(child->GetWidget()));
    EXPECT_EQ(first, (std::vector<std::string>{"Scope"}));
    EXPECT_EQ(second.size(), 2u);
    EXPECT_EQ(std::count(second.begin(), second.end(), "Scope"), 0);

    // Without the flag an ordinary view closes the other ordinary ones, never
    // the pinned.
    frame->SendMessage(WM_COMMAND, 32942);
    ASSERT_FALSE(frame->IsMultipleViews());
    // User Units is already open, yet asking for it again still closes Power-up, the other
    // ordinary view. The Scope stays because its name is pinned.
    ASSERT_NE(app->OpenView(651), nullptr);
    EXPECT_EQ(app->FindOpenView("Power-up"), nullptr);
    EXPECT_NE(app->FindOpenView("Scope"), nullptr);
    EXPECT_NE(app->OpenView(672), nullptr);
    EXPECT_NE(app->FindOpenView("User Units"), nullptr) << "Help closes nothing";
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    frame->CloseViews(false);
    PumpEvents();
    EXPECT_EQ(OpenDocuments(*app), 0u);
    app->ExitInstance();
}

TEST_F(MainFrameTest, F1FollowsTheModalHelpContextAndTheFocusedPane)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    app->SetProjectActive(1);
    CView* help = app->OpenView(672);
    ASSERT_NE(help, nullptr);
    frame->ToggleMotionPanel();
    ASSERT_NE(frame->GetMotionPanel(), nullptr);
    // The Drive Status pane shows its own topic through the help bar.
    CDockablePane* status = &frame->GetDriveStatusPane();
    // The panes show their own topic through the help bar: the Motion
    // Panel its page "MotionPanel.htm".
    CWnd* motionPanel = frame->GetMotionPanel();
    CWnd* criticalEvents = &frame->GetCriticalEventsPane();
    CWnd* eventCounters = &frame->GetEventCountersPane();
    // The help bar's page after a row: the Motion Panel's when F1 reached it.
    const auto onMotionPanelPage = [&] {
        const auto& history = frame->GetHelpBar()->GetHistory();
        const std::string page = history.empty() ? std::string() : history.back();
        return page.size() >= 15 && page.compare(page.size() - 15, 15, "MotionPanel.htm") == 0;
    };
    PumpEvents();
    // The rows show which source wins. With the help view focused no topic is asked for, even with
    // a modal context. Otherwise a modal context decides, also over a focused pane: 180 gives 695
    // and 1065 gives 691. Without one, a focused pane uses its own topic through the help bar and
    // nothing is noted in topics; any other focus, or none, gives the general topic 737.
    const struct {
        const char* what;
        CWnd* focus;
        int modal;
        std::vector<UINT> topics;
        bool motionPanelHelp;
    } rows[] = {
        {"the help view", help, 0, {}, false},
        {"the help view, modal 180", help, 180, {}, false},
        {"firmware download", nullptr, 180, {695}, false},
        {"connect dialog", nullptr, 1065, {691}, false},
        {"connect dialog over a pane", status, 1065, {691}, false},
        {"motion panel", motionPanel, 0, {}, true},
        {"drive status", status, 0, {}, false},
        {"critical events", criticalEvents, 0, {}, false},
        {"event counters", eventCounters, 0, {}, false},
        {"elsewhere", frame, 0, {737}, false},
        {"no focus", nullptr, 0, {737}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        frame->topics.clear();
        frame->focus = row.focus;
        frame->SetModalHelpContext(row.modal);
        // Puts the general page at the end of the history before the command runs. Otherwise the
        // Motion Panel's page from an earlier row could still be the latest one, and the check
        // after the command would not tell the two apart. The topics are cleared a second time
        // because this call is noted too.
        app->ShowHelpContext(737, 737, TRUE);
        PumpEvents();
        ASSERT_FALSE(onMotionPanelPage());
        frame->topics.clear();
        frame->SendMessage(WM_COMMAND, 57670);
        PumpEvents();
        EXPECT_EQ(frame->topics, row.topics);
        EXPECT_EQ(onMotionPanelPage(), row.motionPanelHelp);
    }
    frame->focus = nullptr;
    frame->SetModalHelpContext(0);
    frame->CloseViews(false);
    PumpEvents();
    app->ExitInstance();
}

TEST_F(MainFrameTest, ApplyFollowsThePendingChangesOfTheOpenFormViews)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    // Command 1 is Apply. Its button index is taken once and used throughout, which holds because
    // the test does not change the bar's buttons.
    const int apply = frame->GetConfigurationBar().CommandToIndex(1);
    ASSERT_GE(apply, 0);
    EXPECT_FALSE(frame->GetConfigurationBar().IsButtonEnabled(apply)) << "no view open at start";
    app->SetProjectActive(1);
    auto* form = dynamic_cast<CQVXFormView*>(app->OpenView(651));
    ASSERT_NE(form, nullptr);
    ASSERT_NE(GetEditingServices(), nullptr);
    form->SetPendingFlag(true);
    // Setting the flag on the view changes nothing in the frame by itself. The editing services
    // have to be told; they carry the state to the frame, which then keeps its own flag and the
    // toolbar button in step.
    GetEditingServices()->UpdateApplyState();
    EXPECT_TRUE(frame->IsApplyPending());
    EXPECT_TRUE(frame->GetConfigurationBar().IsButtonEnabled(apply));
    form->SetPendingFlag(false);
    GetEditingServices()->UpdateApplyState();
    EXPECT_FALSE(frame->IsApplyPending());
    EXPECT_FALSE(frame->GetConfigurationBar().IsButtonEnabled(apply));
    // A view closed with its changes (discarded) takes its Apply with it.
    form->SetPendingFlag(true);
    GetEditingServices()->UpdateApplyState();
    ASSERT_TRUE(frame->IsApplyPending());
    frame->CloseViews(false);
    PumpEvents();
    // UpdateApplyState is not called here on purpose of the check: closing the view has to clear
    // the frame's flag and the button without further help.
    EXPECT_FALSE(frame->IsApplyPending()) << "no view open";
    EXPECT_FALSE(frame->GetConfigurationBar().IsButtonEnabled(apply)) << "no view open";
    app->ExitInstance();
}

TEST_F(MainFrameTest, AFailingServerCallInACommandIsShownOnceAndTheFrameGoesOn)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    FakePellix* fake = Fake();
    app->SetProjectActive(1);
    // The AutoComm node asks the drive whether phase detect runs.
    fake->Fail("ReadParameterFromDrive", E_FAIL);
    // Posted and not sent, so that the command runs from the event loop inside PumpEvents, as a
    // user's click would. The error must end there in one box and not reach the test.
    frame->PostMessage(WM_COMMAND, 1632);
    PumpEvents();
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, qvx::com::_com_error(E_FAIL).Description());
    EXPECT_TRUE(frame->opened.empty()) << "the command ended";
    // The frame goes on.
    fake->SetAnswer("ReadParameterFromDrive", ResultAnswer(1));
    fake->SetAnswer("GetParameterValueInt", kStatusWord, ValueAnswer(0));
    frame->PostMessage(WM_COMMAND, 1632);
    PumpEvents();
    EXPECT_EQ(frame->opened, (std::vector<UINT>{337}));
    EXPECT_EQ(boxes->ShownBoxes().size(), 1u);
    app->ExitInstance();
}

// A toolbar's customize button and View > Toolbars > Customize open the
// toolbar customization. What the user changes there acts at once and is
// there again at the next start; Reset brings a toolbar's buttons back.
TEST_F(MainFrameTest, TheToolbarCustomizationKeepsWhatTheUserChangedAcrossAStart)
{
    using Dialog = CMFCToolBarsCustomizeDialog;
    // The menu animation is kept for the whole process, so it is set to a known value first; an
    // earlier test's choice could otherwise pass for this one's.
    SetMenuAnimation(MenuAnimation::SystemDefault);
    // The buttons in order, with 0 for a separator. Separators count as items, which matters for
    // the positions used below.
    const auto ids = [](CToolBar& bar) {
        std::vector<UINT> v;
        for (int i = 0; i < bar.GetCount(); ++i)
            v.push_back(bar.GetItemID(i));
        return v;
    };
    // Reports a missing control with EXPECT, because ASSERT can be used only in functions that
    // return nothing. The caller gets nullptr and has to check it where it matters.
    const auto list = [](CDialog& d, int id) {
        auto* box = d.GetDlgItemAs<CListBox>(id);
        EXPECT_NE(box, nullptr) << id;
        return box ? box->List() : nullptr;
    };
    const auto click = [](CDialog& d, int id) {
        auto* button = d.GetDlgItemAs<CButton>(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->IsWindowEnabled()) << id;
        button->Click();
        PumpEvents();
    };
    // Selecting an entry from code sends no notification, unlike a choice by the user, so the test
    // sends CBN_SELCHANGE itself; the dialog would otherwise not learn of the new choice.
    const auto select = [](CDialog& d, int id, const std::string& text) {
        auto* combo = d.GetDlgItemAs<CComboBox>(id);
        ASSERT_NE(combo, nullptr);
        ASSERT_GE(combo->SelectString(-1, text), 0) << text;
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    };

    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    // The toolbar's state at the first start is kept as the reference. The Reset button and the
    // last start must both lead back to exactly this string.
    const std::string standardAtStart = frame->GetStandardBar().SaveState();
    const std::vector<UINT> standardIds = ids(frame->GetStandardBar());
    ASSERT_EQ(standardIds, (std::vector<UINT>{57601, 57603, 0, 32782, 32783, 0, 32775, 32961, 32818, 32790, 0, 57670}))
        << "the test follows the Standard toolbar's resource";

    // The Command toolbar's customize button. The user hides the Command
    // toolbar, moves Connect before Save, shows Open's text, takes Help off
    // the Standard toolbar and picks fading menus.
    int dialogs = 0;
    // Plays the user while the dialog is open and has to close it at the end, here with OK. The
    // counter proves that the callback ran, since its checks would be silently skipped if no
    // dialog had come.
    onDialog = [&](CDialog& d) {
        ++dialogs;
        EXPECT_EQ(d.GetWindowText(), "Customize");
        QListWidget* toolbars = list(d, Dialog::IDC_TOOLBAR_LIST);
        ASSERT_NE(toolbars, nullptr);
        ASSERT_EQ(toolbars->count(), 3);
        EXPECT_EQ(toolbars->item(0)->text(), "Standard");
        EXPECT_EQ(toolbars->item(1)->text(), "Configuration");
        EXPECT_EQ(toolbars->item(2)->text(), "Command");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(toolbars->item(i)->checkState(), Qt::Checked) << i;
        // The commands by category: the Configuration category holds its
        // toolbar's own commands, never Previous and Next.
        list(d, Dialog::IDC_CATEGORY_LIST)->setCurrentRow(1);
        QListWidget* commands = list(d, Dialog::IDC_COMMAND_LIST);
        QStringList names;
        for (int i = 0; i < commands->count(); ++i)
            names << commands->item(i)->text();
        EXPECT_EQ(names.size(), 3) << names.join(", ").toStdString();
        EXPECT_FALSE(d.GetDlgItem(Dialog::IDC_COMMAND_ADD)->IsWindowEnabled()) << "every one is on its toolbar";

        toolbars->item(2)->setCheckState(Qt::Unchecked);
        PumpEvents();
        EXPECT_FALSE(frame->GetCommandBar().IsVisible()) << "hidden at once";
        toolbars->setCurrentRow(0);
        QListWidget* buttons = list(d, Dialog::IDC_BUTTON_LIST);
        ASSERT_EQ(buttons->count(), static_cast<int>(standardIds.size()));
        EXPECT_EQ(buttons->item(3)->text(), "Connect");
        // Connect starts at position 3. The first step up passes the separator at 2, the second
        // passes Save at 1, so two clicks are needed to bring it to position 1.
        buttons->setCurrentRow(3);
        click(d, Dialog::IDC_BUTTON_UP);
        click(d, Dialog::IDC_BUTTON_UP);
        EXPECT_EQ(buttons->currentRow(), 1) << "the moved button stays chosen";
        EXPECT_EQ(buttons->item(1)->text(), "Connect");
        buttons->setCurrentRow(0);
        EXPECT_FALSE(d.GetDlgItemAs<CButton>(Dialog::IDC_BUTTON_TEXT)->GetCheck());
        click(d, Dialog::IDC_BUTTON_TEXT);
        // Help is the last button. Removing it leaves the separator before it in place, which is
        // why the expected list below ends in 0.
        buttons->setCurrentRow(buttons->count() - 1);
        click(d, Dialog::IDC_BUTTON_REMOVE);
        select(d, Dialog::IDC_ANIMATION, "Fade");
        click(d, IDOK);
    };
    ASSERT_NE(frame->GetCommandBar().GetCustomizeButton(), nullptr);
    frame->GetCommandBar().GetCustomizeButton()->menu()->actions().front()->trigger();
    PumpEvents();
    ASSERT_EQ(dialogs, 1);
    const std::vector<UINT> changed{57601, 32782, 57603, 0, 32783, 0, 32775, 32961, 32818, 32790, 0};
    EXPECT_EQ(ids(frame->GetStandardBar()), changed);
    EXPECT_TRUE(frame->GetStandardBar().IsButtonTextShown(0));
    EXPECT_TRUE(frame->GetStandardBar().IsButtonTextShown(1)) << "Connect keeps its text where it went";
    EXPECT_FALSE(frame->GetCommandBar().IsVisible());
    EXPECT_EQ(Rule(*frame, 32892).checked, std::optional<bool>(false)) << "View > Toolbars > Command";
    EXPECT_EQ(GetMenuAnimation(), MenuAnimation::Fade);
    // A connection's reset of the Standard toolbar keeps the user's buttons.
    frame->ResetToolbarAndTree();
    EXPECT_EQ(ids(frame->GetStandardBar()), changed);
    // The frame is destroyed and the application ended before the next start, so that what the
    // user changed has been written and is read back from the profile.
    frame->DestroyWindow();
    app->ExitInstance();
    app.reset();
    // Sets the animation back by hand, so that the Fade found after the next start must have been
    // loaded and cannot be the value left in the process.
    SetMenuAnimation(MenuAnimation::SystemDefault);

    // The next start has it all again.
    onDialog = nullptr;
    app = StartFrame();
    frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(ids(frame->GetStandardBar()), changed);
    EXPECT_TRUE(frame->GetStandardBar().IsButtonTextShown(0));
    EXPECT_TRUE(frame->GetStandardBar().IsButtonTextShown(1));
    EXPECT_FALSE(frame->GetCommandBar().IsVisible());
    EXPECT_TRUE(frame->GetConfigurationBar().IsVisible());
    EXPECT_EQ(GetMenuAnimation(), MenuAnimation::Fade);

    // View > Toolbars > Customize: Help goes back from its category, Reset
    // brings the Standard toolbar's buttons back, the Command toolbar is shown.
    onDialog = [&](CDialog& d) {
        ++dialogs;
        QListWidget* toolbars = list(d, Dialog::IDC_TOOLBAR_LIST);
        ASSERT_NE(toolbars, nullptr);
        EXPECT_EQ(toolbars->item(2)->checkState(), Qt::Unchecked);
        EXPECT_EQ(d.GetDlgItemAs<CComboBox>(Dialog::IDC_ANIMATION)->GetCurSel(), static_cast<int>(MenuAnimation::Fade));
        // Category 0 is that of the Standard toolbar, and Help is the last command in it. Adding
        // it puts the button back on the bar, after which the Add button has nothing more to do
        // for it.
        list(d, Dialog::IDC_CATEGORY_LIST)->setCurrentRow(0);
        QListWidget* commands = list(d, Dialog::IDC_COMMAND_LIST);
        commands->setCurrentRow(commands->count() - 1);
        click(d, Dialog::IDC_COMMAND_ADD);
        EXPECT_GE(frame->GetStandardBar().CommandToIndex(57670), 0);
        EXPECT_FALSE(d.GetDlgItem(Dialog::IDC_COMMAND_ADD)->IsWindowEnabled()) << "Help is on its toolbar again";
        toolbars->setCurrentRow(0);
        click(d, Dialog::IDC_TOOLBAR_RESET);
        EXPECT_EQ(list(d, Dialog::IDC_BUTTON_LIST)->count(), static_cast<int>(standardIds.size()));
        toolbars->item(2)->setCheckState(Qt::Checked);
        select(d, Dialog::IDC_ANIMATION, "(System default)");
        // Closed with Escape and not with OK: the changes have already taken effect, so leaving
        // the dialog this way must not undo them. The checks after the command confirm it.
        d.HandleDialogKey(VK_ESCAPE);
    };
    frame->SendMessage(WM_COMMAND, 32913, 0);
    PumpEvents();
    ASSERT_EQ(dialogs, 2);
    EXPECT_EQ(frame->GetStandardBar().SaveState(), standardAtStart) << "Connect and Disconnect keep their texts";
    EXPECT_TRUE(frame->GetCommandBar().IsVisible());
    frame->DestroyWindow();
    app->ExitInstance();
    app.reset();

    onDialog = nullptr;
    app = StartFrame();
    frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetStandardBar().SaveState(), standardAtStart);
    EXPECT_TRUE(frame->GetCommandBar().IsVisible());
    EXPECT_EQ(GetMenuAnimation(), MenuAnimation::SystemDefault);
    // The count is still 2, so the last start opened no customization dialog of its own.
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

// A browser node's command may arrive again while the first one asks the save
// question of the open view: the second request must not close the view the
// question is about (the first one goes on with it once answered).
TEST_F(MainFrameTest, AViewRequestedWhileTheSaveQuestionIsOpenIsDropped)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    app->SetProjectActive(1);
    // Auto Apply has to be off here, since the test depends on the save question being asked when
    // a view with a pending change is left.
    if (frame->IsAutoApply())
        frame->SendMessage(WM_COMMAND, 32915, 0);
    ASSERT_FALSE(frame->IsAutoApply());
    auto* form = dynamic_cast<CQVXFormView*>(app->OpenView(651));
    ASSERT_NE(form, nullptr);
    form->SetPendingFlag(true);

    int questions = 0;
    // A value that is not null and is never dereferenced. If the second request did not run at
    // all, nested would keep it, and the check for nullptr below would fail.
    CView* nested = reinterpret_cast<CView*>(1);
    // Answers the save question. Only the first question makes the second request, because a
    // request that asked again would otherwise come back here without end; the count then tells
    // whether it asked.
    onDialog = [&](CDialog& dialog) {
        if (++questions == 1)
            nested = app->OpenView(636);
        dialog.HandleDialogKey(VK_ESCAPE);  // keep the changes: the switch is cancelled
    };
    // Both requests give nullptr for different reasons: the outer one because Escape cancelled the
    // switch, the inner one because a switch was already waiting for its answer.
    EXPECT_EQ(app->OpenView(636), nullptr);
    EXPECT_EQ(questions, 1) << "the second request asked the question again";
    EXPECT_EQ(nested, nullptr);
    EXPECT_EQ(app->FindOpenView("User Units"), form) << "the view the question was about stays";
    // The callback refers to local variables of this test, so it is removed before they go out of
    // scope.
    onDialog = nullptr;
    form->SetPendingFlag(false);
    frame->CloseViews(false);
    PumpEvents();
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
