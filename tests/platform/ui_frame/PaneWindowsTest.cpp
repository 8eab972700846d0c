// Panes and toolbars as windows: a pane makes its controls and its own
// toolbar in OnCreate, lays them out in OnSize, handles the toolbar's
// commands before the frame does; a tasks pane's groups collapse.

#include <QAction>
#include <QDockWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "FrameFixture.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameResources.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MFCTasksPane.h"
#include "platform/ui/StatusBar.h"
#include <QStatusBar>

namespace frame_test {
namespace {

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
  int OnCreate(LPCREATESTRUCT) {
    log.push_back("create");
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, 0, 140)) return -1;
    CToolBarInfo info;
    info.m_uiColdResID = 9128;
    if (!m_wndToolBar.LoadToolBarEx(140, info)) return -1;
    if (!m_list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(0, 0, 10, 10), this, 301)) return -1;
    return 0;
  }
  void OnSize(UINT, int cx, int cy) {
    log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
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

class CCountingTasksPane : public CMFCTasksPane {
 public:
  int activations = 0;
  int closes = 0;
  void OnActivateTasksPanePage() override { ++activations; }
  void OnPressCloseButton() override { ++closes; }
};

constexpr DlgControl kTaskControls[] = {dlg::PUSHBUTTON("Jog", 1, 2, 2, 40, 14)};
constexpr DlgTemplate kTaskTemplate{145, "", 0, 0, 80, 20, WS_CHILD, "MS Shell Dlg", 8, kTaskControls};

class PaneWindowsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    CFrameResources::Instance().AddToolBar(kPaneBar);
  }
  static QToolButton* ButtonOf(CToolBar& bar, UINT id) {
    QAction* action = bar.GetButtonAction(bar.CommandToIndex(id));
    return action ? qobject_cast<QToolButton*>(bar.GetToolBar()->widgetForAction(action)) : nullptr;
  }
};

TEST_F(PaneWindowsTest, PaneMakesItsControlsAndHandlesItsOwnToolbarFirst) {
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
  pane.GetDock()->setFloating(true);
  pane.GetDock()->resize(300, 260);
  Pump();
  ASSERT_FALSE(pane.log.empty());
  CRect client;
  pane.GetClientRect(&client);
  EXPECT_EQ(pane.log.back(), "size " + std::to_string(client.Width()) + "x" + std::to_string(client.Height()));
  CRect list;
  pane.m_list.GetWindowRect(&list);
  pane.ScreenToClient(&list);
  EXPECT_EQ(list.top, pane.m_wndToolBar.CalcFixedLayout(FALSE, TRUE).cy);
  EXPECT_EQ(list.Width(), client.Width());

  // The pane's own command stops at the pane; another goes on to the frame.
  pane.log.clear();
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
  EXPECT_EQ(Log().handled, (std::vector<UINT>{6001}));
  EXPECT_EQ(pane.log, (std::vector<std::string>{"clear"}));
  // Update rules of the pane's toolbar are answered along the same route.
  frame->m_bEnable6001 = false;
  CToolBar::IdleUpdateAll();
  EXPECT_FALSE(pane.m_wndToolBar.IsButtonEnabled(pane.m_wndToolBar.CommandToIndex(6001)));
  EXPECT_TRUE(pane.m_wndToolBar.IsButtonEnabled(pane.m_wndToolBar.CommandToIndex(6101)));
}

TEST_F(PaneWindowsTest, TasksPaneGroupsCollapseAndPagesChange) {
  CCountingTasksPane tasks;
  ASSERT_TRUE(tasks.Create("Motion Panel", frame, CRect(0, 0, 220, 400), TRUE, 3200, WS_CHILD | CBRS_RIGHT));
  const int jog = tasks.AddGroup("Jog");
  const int moves = tasks.AddGroup("Moves");
  const int second = tasks.AddPage("Sequences");
  const int steps = tasks.AddGroup(second, "Steps");
  ASSERT_EQ(jog, 0);
  ASSERT_EQ(moves, 1);
  ASSERT_EQ(second, 1);
  ASSERT_EQ(steps, 2);
  EXPECT_EQ(tasks.AddGroup(5, "Nowhere"), -1);

  CDialog jogDlg;
  ASSERT_TRUE(jogDlg.CreateIndirect(kTaskTemplate, &tasks));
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
  tasks.SetActivePage(second);
  tasks.SetActivePage(7);
  EXPECT_EQ(tasks.activations, 1);

  tasks.GetDock()->close();
  Pump();
  EXPECT_EQ(tasks.closes, 1);
  jogDlg.DestroyWindow();
}

TEST_F(PaneWindowsTest, RecalcLayoutPlacesTheViewsAtOnce) {
  QWidget* area = frame->GetMDIClientArea().GetWidget();
  const int before = area->height();
  frame->m_wndStatusBar.GetStatusBar()->hide();
  // Without it, the frame's layout waits for the event loop.
  frame->RecalcLayout();
  EXPECT_GT(area->height(), before);
  frame->m_wndStatusBar.GetStatusBar()->show();
  frame->RecalcLayout();
  EXPECT_EQ(area->height(), before);
}

}  // namespace
}  // namespace frame_test
