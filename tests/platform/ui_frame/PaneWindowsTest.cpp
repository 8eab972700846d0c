// Panes and toolbars as windows: a pane makes its controls and its own
// toolbar in OnCreate, lays them out in OnSize, handles the toolbar's
// commands before the frame does; a tasks pane's groups collapse.

#include <QAction>
#include <QDockWidget>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "FrameFixture.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameResources.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MFCTasksPane.h"
#include "platform/ui/StatusBar.h"
#include <QStatusBar>

namespace frame_test {
namespace {

// Drives dockable panes, their toolbars and a tasks pane as live windows under the test frame. The
// pane classes build their children in OnCreate and write what they hear into string logs, which
// the tests compare as whole sequences, so order matters as much as content. Input comes from
// synthetic Qt events and clicks, and Pump then delivers what was posted. The toolbar template has
// to be registered before a pane is created, because OnCreate loads it.
constexpr UINT kPaneButtons[] = {6101, 6001};
constexpr ToolBarTemplate kPaneBar{140, 16, 15, kPaneButtons};

// A log pane: its own toolbar at the top, a list filling the rest.
class CLogPane : public CDockablePane {
    DECLARE_MESSAGE_MAP()
public:
    CToolBar m_wndToolBar;
    CListBox m_list;
    std::vector<std::string> log;

protected:
    int OnCreate(LPCREATESTRUCT)
    {
        log.push_back("create");
        // In CreateEx 140 is the bar's control id, while in LoadToolBarEx below it names the
        // button template. Returning -1 from OnCreate makes the creation of the pane fail.
        if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, 0, 140))
            return -1;
        CToolBarInfo info;
        info.m_uiColdResID = 9128;
        if (!m_wndToolBar.LoadToolBarEx(140, info))
            return -1;
        // The small rectangle is only a start; OnSize gives the list its real place.
        if (!m_list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(0, 0, 10, 10), this, 301))
            return -1;
        return 0;
    }
    void OnSize(UINT, int cx, int cy)
    {
        log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
        // The bar states its own height and the list takes what is left. With a bar of 30 in a
        // pane 200 high, the list starts at 30 and is 170 high.
        const int bar = m_wndToolBar.CalcFixedLayout(FALSE, TRUE).cy;
        m_wndToolBar.SetWindowPos(nullptr, 0, 0, cx, bar, SWP_NOZORDER);
        m_list.SetWindowPos(nullptr, 0, bar, cx, cy - bar, SWP_NOZORDER);
    }
    void OnClear() { log.push_back("clear"); }
};

BEGIN_MESSAGE_MAP(CLogPane, CDockablePane)
ON_WM_CREATE()
ON_WM_SIZE()
ON_COMMAND(6101, &CLogPane::OnClear)
END_MESSAGE_MAP()

// A jog toolbar: it hears a button go down and come up again.
class CJogToolBar : public CToolBar {
    DECLARE_MESSAGE_MAP()
public:
    // Points to the owning pane's log, so that mouse, hot-item and command entries share one
    // sequence. The handlers use it unchecked, so it must be set before the bar receives mouse
    // messages.
    std::vector<std::string>* log = nullptr;

protected:
    void OnLButtonDown(UINT, CPoint point)
    {
        // HitTest turns the point into a button index and GetItemID turns that into the command
        // id.
        log->push_back("down " + std::to_string(GetItemID(HitTest(point))));
        // Passes the press on to the toolbar's normal handling; without it the button would not go
        // down.
        Default();
    }
    void OnLButtonUp(UINT, CPoint point)
    {
        // Logged before Default() lets the release complete the click, so that "up" comes ahead of
        // the command in the shared log.
        log->push_back("up " + std::to_string(GetItemID(HitTest(point))));
        Default();
    }
};

BEGIN_MESSAGE_MAP(CJogToolBar, CToolBar)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

// A pane with a jog toolbar: logs the hot button and the commands.
class CJogPane : public CDockablePane {
    DECLARE_MESSAGE_MAP()
public:
    CJogToolBar m_wndToolBar;
    std::vector<std::string> log;

protected:
    int OnCreate(LPCREATESTRUCT)
    {
        // Set before the bar's window exists, so no mouse handler can run with a null log.
        m_wndToolBar.log = &log;
        if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, 0, 140))
            return -1;
        CToolBarInfo info;
        info.m_uiColdResID = 9128;
        return m_wndToolBar.LoadToolBarEx(140, info) ? 0 : -1;
    }
    void OnSize(UINT, int cx, int)
    {
        m_wndToolBar.SetWindowPos(nullptr, 0, 0, cx, m_wndToolBar.CalcFixedLayout(FALSE, TRUE).cy, SWP_NOZORDER);
    }
    // Reached through the notification entry for control 140, the id given to CreateEx. An id of 0
    // stands for no button, so entering the bar on 6101 logs "hot 0>6101".
    void OnHotItemChange(NMHDR* pNMHDR, LRESULT* pResult)
    {
        const auto* hot = reinterpret_cast<NMTBHOTITEM*>(pNMHDR);
        log.push_back("hot " + std::to_string(hot->idOld) + ">" + std::to_string(hot->idNew) +
                      ((hot->dwFlags & HICF_LEAVING) ? " leaving" : ""));
        *pResult = 0;
    }
    void OnJog() { log.push_back("command 6101"); }
};

BEGIN_MESSAGE_MAP(CJogPane, CDockablePane)
ON_WM_CREATE()
ON_WM_SIZE()
ON_NOTIFY(TBN_HOTITEMCHANGE, 140, &CJogPane::OnHotItemChange)
ON_COMMAND(6101, &CJogPane::OnJog)
END_MESSAGE_MAP()

// A held-button bar that hears when the mouse is taken from it and when the
// application comes and goes.
class CHoldBar : public CToolBar {
    DECLARE_MESSAGE_MAP()
public:
    std::vector<std::string> log;

protected:
    void OnLButtonDown(UINT, CPoint point)
    {
        log.push_back("down " + std::to_string(GetItemID(HitTest(point))));
        Default();
    }
    // Only logs the release and does not pass it to Default(), unlike the press.
    void OnLButtonUp(UINT, CPoint) { log.push_back("up"); }
    // The taker is null when the capture simply ends, as on deactivation, and set when another
    // window takes it. The two texts let the tests tell these cases apart.
    void OnCaptureChanged(CWnd* taker) { log.push_back(taker ? "capture lost to a window" : "capture lost"); }
    void OnActivateApp(BOOL active, DWORD) { log.push_back(active ? "app active" : "app inactive"); }
};

BEGIN_MESSAGE_MAP(CHoldBar, CToolBar)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_ACTIVATEAPP()
END_MESSAGE_MAP()

class CHoldPane : public CDockablePane {
    DECLARE_MESSAGE_MAP()
public:
    CHoldBar m_bar;

protected:
    int OnCreate(LPCREATESTRUCT)
    {
        if (!m_bar.CreateEx(this, TBSTYLE_FLAT, 0, 140))
            return -1;
        CToolBarInfo info;
        info.m_uiColdResID = 9128;
        return m_bar.LoadToolBarEx(140, info) ? 0 : -1;
    }
};

BEGIN_MESSAGE_MAP(CHoldPane, CDockablePane)
ON_WM_CREATE()
END_MESSAGE_MAP()

class CCountingTasksPane : public CMFCTasksPane {
public:
    // Both overrides only count, so a test can tell one notification from two or from none.
    int activations = 0;
    int closes = 0;
    void OnActivateTasksPanePage() override { ++activations; }
    void OnPressCloseButton() override { ++closes; }
};

constexpr DlgControl kTaskControls[] = {dlg::PUSHBUTTON("Jog", 1, 2, 2, 40, 14)};
// WS_CHILD lets the dialog sit inside the tasks pane instead of being a window of its own.
constexpr DlgTemplate kTaskTemplate{145, "", 0, 0, 80, 20, WS_CHILD, "MS Shell Dlg", 8, kTaskControls};

class PaneWindowsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        CFrameResources::Instance().AddToolBar(kPaneBar);
    }
    // Goes from command id to index, to the bar's QAction, to the widget Qt made for it. The
    // result is null when there is no action or its widget is not a tool button, so callers assert
    // on it first.
    static QToolButton* ButtonOf(CToolBar& bar, UINT id)
    {
        QAction* action = bar.GetButtonAction(bar.CommandToIndex(id));
        return action ? qobject_cast<QToolButton*>(bar.GetToolBar()->widgetForAction(action)) : nullptr;
    }
};

TEST_F(PaneWindowsTest, PaneMakesItsControlsAndHandlesItsOwnToolbarFirst)
{
    CLogPane pane;
    ASSERT_TRUE(pane.Create("Fault Log", frame, CRect(0, 0, 240, 200), TRUE, 3100, WS_CHILD | CBRS_BOTTOM));
    Pump();
    ASSERT_FALSE(pane.log.empty());
    EXPECT_EQ(pane.log.front(), "create");
    EXPECT_EQ(pane.GetDlgCtrlID(), 3100);
    EXPECT_EQ(pane.GetDlgItem(301), &pane.m_list) << "the pane finds its controls by id";
    EXPECT_EQ(pane.m_list.GetParent(), &pane);

    // Sizing the pane lays out its toolbar and list.
    pane.log.clear();
    // A floating dock is a window of its own, so resize() takes effect without the main window's
    // layout deciding the size.
    pane.GetDock()->setFloating(true);
    pane.GetDock()->resize(300, 260);
    Pump();
    ASSERT_FALSE(pane.log.empty());
    CRect client;
    pane.GetClientRect(&client);
    // The expected size is read back from the client area, since the dock's 300 by 260 also has to
    // hold its title and frame.
    EXPECT_EQ(pane.log.back(), "size " + std::to_string(client.Width()) + "x" + std::to_string(client.Height()));
    CRect list;
    pane.m_list.GetWindowRect(&list);
    // GetWindowRect gives screen coordinates; only after this conversion can the list's top be
    // compared with the bar's height.
    pane.ScreenToClient(&list);
    EXPECT_EQ(list.top, pane.m_wndToolBar.CalcFixedLayout(FALSE, TRUE).cy);
    EXPECT_EQ(list.Width(), client.Width());

    // The pane's own command stops at the pane; another goes on to the frame.
    pane.log.clear();
    // This log is shared across the fixture's classes, so older entries have to go before the
    // clicks are counted.
    Log().handled.clear();
    QToolButton* clear = ButtonOf(pane.m_wndToolBar, 6101);
    ASSERT_NE(clear, nullptr);
    clear->click();
    Pump();
    EXPECT_EQ(pane.log, (std::vector<std::string>{"clear"}));
    QToolButton* frameCommand = ButtonOf(pane.m_wndToolBar, 6001);
    ASSERT_NE(frameCommand, nullptr);
    frameCommand->click();
    Pump();
    // 6001 has no entry in the pane's message map, so it travels on to the frame, whose handler
    // logs it.
    EXPECT_EQ(Log().handled, (std::vector<UINT>{6001}));
    EXPECT_EQ(pane.log, (std::vector<std::string>{"clear"}));
    // Update rules of the pane's toolbar are answered along the same route.
    frame->m_bEnable6001 = false;
    // Runs the update rules at once instead of waiting for idle time. The frame's rule disables
    // 6001, while 6101, which the pane handles, stays enabled.
    CToolBar::IdleUpdateAll();
    EXPECT_FALSE(pane.m_wndToolBar.IsButtonEnabled(pane.m_wndToolBar.CommandToIndex(6001)));
    EXPECT_TRUE(pane.m_wndToolBar.IsButtonEnabled(pane.m_wndToolBar.CommandToIndex(6101)));
}

TEST_F(PaneWindowsTest, ToolbarOwnerHearsTheHotButtonAndTheBarHearsAButtonHeld)
{
    CJogPane pane;
    ASSERT_TRUE(pane.Create("Jog", frame, CRect(0, 0, 240, 120), TRUE, 3150, WS_CHILD | CBRS_BOTTOM));
    pane.GetDock()->setFloating(true);
    pane.GetDock()->resize(300, 160);
    Pump();
    QToolButton* jog = ButtonOf(pane.m_wndToolBar, 6101);
    QToolButton* other = ButtonOf(pane.m_wndToolBar, 6001);
    ASSERT_NE(jog, nullptr);
    ASSERT_NE(other, nullptr);
    pane.GetDock()->show();
    // The mouse moves below need the dock's native window, which has to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.GetDock()));
    // Drops whatever was logged while the window was being shown, since the final check compares
    // the whole sequence.
    pane.log.clear();

    // Moves go through the platform window, so Qt tells the buttons of enter and leave.
    QWindow* window = pane.GetDock()->windowHandle();
    ASSERT_NE(window, nullptr);
    // The moves are sent to the window, so a point inside a button is first mapped to the dock's
    // coordinates.
    const auto moveTo = [&](QWidget* w, QPoint p) { QTest::mouseMove(window, w->mapTo(pane.GetDock(), p)); };
    const QPoint onJog = jog->rect().center();
    moveTo(jog, onJog);
    Pump();
    EXPECT_EQ(pane.m_wndToolBar.GetHotItemID(), 6101u);
    // The bar finds the button under a point of its own.
    const QPoint inBar = jog->mapTo(pane.m_wndToolBar.GetToolBar(), onJog);
    // HitTest expects a point relative to the bar and returns a button index, not a command id;
    // outside every button it returns -1.
    EXPECT_EQ(pane.m_wndToolBar.HitTest(CPoint(inBar.x(), inBar.y())), pane.m_wndToolBar.CommandToIndex(6101));
    EXPECT_EQ(pane.m_wndToolBar.HitTest(CPoint(-5, -5)), -1);

    QTest::mousePress(jog, Qt::LeftButton, Qt::NoModifier, onJog);
    Pump();
    EXPECT_TRUE(jog->isDown()) << "the handler's Default() pressed the button";
    QTest::mouseRelease(jog, Qt::LeftButton, Qt::NoModifier, onJog);
    Pump();
    // Going straight from one button to the next gives a single change, 6101 to 6001, without
    // passing through 0.
    moveTo(other, other->rect().center());
    Pump();
    // Three pixels inside the lower right corner is still in the dock but off the toolbar, which
    // brings the change flagged as leaving.
    moveTo(pane.GetDock(), QPoint(pane.GetDock()->width() - 3, pane.GetDock()->height() - 3));
    Pump();
    EXPECT_EQ(pane.log, (std::vector<std::string>{"hot 0>6101", "down 6101", "up 6101", "command 6101", "hot 6101>6001",
                                                  "hot 6001>0 leaving"}));
    EXPECT_EQ(pane.m_wndToolBar.GetHotItemID(), 0u);
}

TEST_F(PaneWindowsTest, TasksPaneGroupsCollapseAndPagesChange)
{
    CCountingTasksPane tasks;
    ASSERT_TRUE(tasks.Create("Motion Panel", frame, CRect(0, 0, 220, 400), TRUE, 3200, WS_CHILD | CBRS_RIGHT));
    const int jog = tasks.AddGroup("Jog");
    const int moves = tasks.AddGroup("Moves");
    const int second = tasks.AddPage("Sequences");
    // Group indexes run on across pages: Jog and Moves on the first page are 0 and 1, so Steps on
    // the second is 2. Pages count separately, and page 0 exists before any AddPage.
    const int steps = tasks.AddGroup(second, "Steps");
    ASSERT_EQ(jog, 0);
    ASSERT_EQ(moves, 1);
    ASSERT_EQ(second, 1);
    ASSERT_EQ(steps, 2);
    EXPECT_EQ(tasks.AddGroup(5, "Nowhere"), -1);

    CDialog jogDlg;
    ASSERT_TRUE(jogDlg.CreateIndirect(kTaskTemplate, &tasks));
    // The last argument is the height the window gets in the group, 60 here whatever the template
    // says.
    ASSERT_EQ(tasks.AddWindow(jog, &jogDlg, 60), 0);
    Pump();
    EXPECT_EQ(jogDlg.GetWidget()->height(), 60);
    EXPECT_TRUE(jogDlg.IsWindowVisible());

    // The group's caption collapses and expands it.
    tasks.GetGroupCaption(jog)->click();
    EXPECT_TRUE(tasks.IsGroupCollapsed(jog));
    EXPECT_FALSE(jogDlg.IsWindowVisible());
    EXPECT_FALSE(tasks.IsGroupCollapsed(moves));
    tasks.GetGroupCaption(jog)->click();
    EXPECT_FALSE(tasks.IsGroupCollapsed(jog));
    EXPECT_TRUE(jogDlg.IsWindowVisible());

    tasks.SetActivePage(second);
    EXPECT_EQ(tasks.GetActivePage(), 1);
    EXPECT_EQ(tasks.activations, 1);
    EXPECT_FALSE(jogDlg.IsWindowVisible()) << "the first page is not shown";
    // Choosing the page already shown, or one that does not exist, notifies nobody, so the count
    // stays at 1.
    tasks.SetActivePage(second);
    tasks.SetActivePage(7);
    EXPECT_EQ(tasks.activations, 1);

    tasks.GetDock()->close();
    Pump();
    EXPECT_EQ(tasks.closes, 1);
    jogDlg.DestroyWindow();
}

TEST_F(PaneWindowsTest, AHeldButtonLosesTheMouseWhenItsWindowOrTheApplicationIsDeactivated)
{
    CHoldPane pane;
    ASSERT_TRUE(pane.Create("Hold", frame, CRect(0, 0, 240, 120), TRUE, 3160, WS_CHILD | CBRS_BOTTOM));
    pane.GetDock()->setFloating(true);
    pane.GetDock()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.GetDock()));
    QToolButton* button = ButtonOf(pane.m_bar, 6101);
    ASSERT_NE(button, nullptr);
    // Leaves the button held on purpose; each test step releases it later.
    const auto press = [&] {
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        Pump();
    };
    // Sends the state change directly to the application object, so the result does not depend on
    // the desktop's real focus.
    const auto deactivateApp = [](Qt::ApplicationState state) {
        QApplicationStateChangeEvent event(state);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    };

    // The window that holds the button goes inactive while it is held.
    press();
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(pane.GetDock()->window(), &deactivate);
    EXPECT_EQ(pane.m_bar.log, (std::vector<std::string>{"down 6101", "capture lost"}));
    // A deactivation with nothing held tells nobody.
    QCoreApplication::sendEvent(pane.GetDock()->window(), &deactivate);
    // The first deactivation ended the hold, so the second adds no further entry.
    EXPECT_EQ(pane.m_bar.log.size(), 2u);
    // Ends Qt's own press, so that the next one starts from a button that is up. What this logs is
    // cleared below.
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    Pump();

    // The application goes inactive while the button is held: the bar loses
    // the mouse first, then hears of the application like every window.
    pane.m_bar.log.clear();
    press();
    deactivateApp(Qt::ApplicationInactive);
    // The repeated inactive state must not be reported again; the expected log holds "app
    // inactive" once.
    deactivateApp(Qt::ApplicationInactive);
    deactivateApp(Qt::ApplicationActive);
    EXPECT_EQ(pane.m_bar.log, (std::vector<std::string>{"down 6101", "capture lost", "app inactive", "app active"}));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    Pump();

    // A window that takes the capture tells the one that had it.
    pane.m_bar.log.clear();
    pane.m_bar.SetCapture();
    pane.SetCapture();
    EXPECT_EQ(pane.m_bar.log, (std::vector<std::string>{"capture lost to a window"}));
    // The pane took the capture last and is about to go out of scope, so it is given up here.
    ReleaseCapture();
}

TEST_F(PaneWindowsTest, TasksPaneGroupsAreRemovedAndWindowsMoveToAnotherPage)
{
    CCountingTasksPane tasks;
    ASSERT_TRUE(tasks.Create("Motion Panel", frame, CRect(0, 0, 220, 400), TRUE, 3210, WS_CHILD | CBRS_RIGHT));
    // The tab bar is looked up by its Qt object name; it exists from the start and is only hidden
    // while there is one page.
    auto* tabs = tasks.GetContent()->findChild<QTabBar*>(QStringLiteral("TaskPageTabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(tabs->isHidden()) << "one page needs no tabs";
    const int first = tasks.AddGroup("Jog");
    const int status = tasks.AddGroup("Status");
    const int second = tasks.AddPage("PVT");
    EXPECT_TRUE(tasks.SetPageCaption(0, "Jog"));
    EXPECT_FALSE(tasks.SetPageCaption(4, "None"));
    EXPECT_EQ(tasks.GetPageLabel(0), "Jog");
    EXPECT_FALSE(tabs->isHidden());
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0).toStdString(), "Jog");

    CDialog jogDlg;
    CDialog statusDlg;
    ASSERT_TRUE(jogDlg.CreateIndirect(kTaskTemplate, &tasks));
    ASSERT_TRUE(statusDlg.CreateIndirect(kTaskTemplate, &tasks));
    ASSERT_GE(tasks.AddWindow(first, &jogDlg, 60), 0);
    ASSERT_GE(tasks.AddWindow(status, &statusDlg, 40), 0);
    EXPECT_EQ(tasks.GetWindowGroup(&statusDlg), status);

    // The status group goes; its window lives on outside every group.
    EXPECT_TRUE(tasks.RemoveGroup(status));
    EXPECT_FALSE(tasks.IsGroup(status));
    EXPECT_FALSE(tasks.RemoveGroup(status));
    EXPECT_EQ(tasks.GetGroupName(status), "");
    EXPECT_EQ(tasks.GetWindowGroup(&statusDlg), -1);
    ASSERT_NE(statusDlg.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(statusDlg.IsWindowVisible());

    // A new group on the second page takes it; indexes are not used again.
    const int moved = tasks.AddGroup(second, "Status");
    // The removed group had index 1 and the new one gets a higher number, so an index kept by a
    // caller cannot come to mean a different group.
    EXPECT_GT(moved, status);
    EXPECT_EQ(tasks.GetGroupPage(moved), second);
    ASSERT_GE(tasks.AddWindow(moved, &statusDlg, 40), 0);
    EXPECT_EQ(tasks.GetWindowGroup(&statusDlg), moved);
    // The dialog was hidden when its group was removed and shows again only once the page of its
    // new group is active.
    tasks.SetActivePage(second);
    Pump();
    EXPECT_TRUE(statusDlg.IsWindowVisible());
    EXPECT_EQ(statusDlg.GetWidget()->height(), 40);
    EXPECT_EQ(tabs->currentIndex(), second);

    // A window added to another group leaves its first one.
    ASSERT_GE(tasks.AddWindow(moved, &jogDlg, 60), 0);
    EXPECT_EQ(tasks.GetWindowGroup(&jogDlg), moved);

    // The tabs choose the page as the user clicks them.
    const int before = tasks.activations;
    // A click on the tab takes the same path as SetActivePage as far as callers can see: the page
    // changes and one activation is reported. The count is relative because the earlier switch was
    // counted too.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    EXPECT_EQ(tasks.GetActivePage(), 0);
    EXPECT_EQ(tasks.activations, before + 1);
    jogDlg.DestroyWindow();
    statusDlg.DestroyWindow();
}

TEST_F(PaneWindowsTest, RecalcLayoutPlacesTheViewsAtOnce)
{
    QWidget* area = frame->GetMDIClientArea().GetWidget();
    const int before = area->height();
    frame->m_wndStatusBar.GetStatusBar()->hide();
    // Without it, the frame's layout waits for the event loop.
    frame->RecalcLayout();
    // Nothing is pumped between hiding the status bar and this check, so the added height can only
    // come from RecalcLayout itself.
    EXPECT_GT(area->height(), before);
    frame->m_wndStatusBar.GetStatusBar()->show();
    frame->RecalcLayout();
    // Showing the bar again has to give back exactly the starting height, so repeated layouts do
    // not drift.
    EXPECT_EQ(area->height(), before);
}

}  // namespace
}  // namespace frame_test
