// Tab groups of the document area and docking panes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "QtTestApp.h"
#include "platform/ui/DockablePane.h"
#include "platform/ui/MDIClientArea.h"
#include "platform/ui/NavigationBar.h"

namespace {

// Exercises tab groups in a document area and docking panes in a plain QMainWindow, without the
// application's frame. The fixture fills one group with labelled tabs and records what the area
// reports through its activate and close handlers, so the tests can compare those lists with the
// state the area returns. Group indices run in display order and shift when a group is inserted or
// removed, so each step of a test depends on the steps before it. The docking test builds its own
// window and follows panes through tabbing, splitting, hiding and floating.
struct AreaFixture {
    QMainWindow window;
    CMDIClientArea area;
    std::vector<QLabel*> tabs;
    std::vector<QWidget*> activations;
    std::vector<QWidget*> closeRequests;

    explicit AreaFixture(int count)
    {
        area.Create(&window);
        window.setCentralWidget(area.GetWidget());
        // The handlers are set before the first AddTab, so activations caused by adding tabs are
        // recorded too.
        area.SetActivateHandler([this](QWidget* w) { activations.push_back(w); });
        area.SetCloseHandler([this](QWidget* w) { closeRequests.push_back(w); });
        for (int i = 0; i < count; ++i) {
            tabs.push_back(new QLabel(QStringLiteral("view %1").arg(i)));
            area.AddTab(tabs.back(), "View " + std::to_string(i));
        }
        window.resize(900, 600);
        window.show();
    }
    std::vector<QWidget*> Group(int g) const { return area.GetGroupTabs(g); }
};

TEST(TabGroupsTest, NewGroupsTakeTheActiveTabAndTabsMoveBetweenGroups)
{
    AreaFixture f(4);
    ASSERT_EQ(f.area.GetGroupCount(), 1);
    EXPECT_EQ(f.area.GetActiveTab(), f.tabs[3]);
    EXPECT_EQ(f.activations.back(), f.tabs[3]);
    EXPECT_EQ(f.area.GetTabTitle(f.tabs[2]), "View 2");
    // With one group there is no neighbour to move to, so only the two ways of splitting are
    // offered.
    EXPECT_EQ(f.area.GetAllowedItems(), AFX_MDI_CREATE_VERT_GROUP | AFX_MDI_CREATE_HORZ_GROUP);

    // A vertical group: groups stand side by side; the other orientation is no
    // longer offered.
    ASSERT_TRUE(f.area.CreateNewGroup(true));
    ASSERT_EQ(f.area.GetGroupCount(), 2);
    EXPECT_TRUE(f.area.IsVerticalGroups());
    EXPECT_EQ(f.Group(1), std::vector<QWidget*>{f.tabs[3]});
    EXPECT_EQ(f.area.GetActiveGroup(), 1);
    EXPECT_EQ(f.area.GetActiveTab(), f.tabs[3]);
    // The active group is the last one and holds a single tab, so neither a further split nor a
    // move forward is offered.
    EXPECT_EQ(f.area.GetAllowedItems(), AFX_MDI_CAN_MOVE_PREV);
    EXPECT_FALSE(f.area.CreateNewGroup(false));
    EXPECT_FALSE(f.area.MoveToNextGroup());

    // Back in the first group: a further vertical group goes right of it.
    f.area.Activate(f.tabs[0]);
    EXPECT_EQ(f.area.GetAllowedItems(), AFX_MDI_CREATE_VERT_GROUP | AFX_MDI_CAN_MOVE_NEXT);
    ASSERT_TRUE(f.area.CreateNewGroup(true));
    ASSERT_EQ(f.area.GetGroupCount(), 3);
    // The new group is inserted directly after the active group 0, which pushes the group of tab 3
    // from index 1 to index 2.
    EXPECT_EQ(f.Group(1), std::vector<QWidget*>{f.tabs[0]});
    EXPECT_EQ(f.Group(2), std::vector<QWidget*>{f.tabs[3]});

    // Moving the only tab of a group out of it removes the group.
    ASSERT_TRUE(f.area.MoveToNextGroup());
    ASSERT_EQ(f.area.GetGroupCount(), 2);
    // Tab 0 was alone in group 1. That group disappears, the group of tab 3 takes index 1 again,
    // and the moved tab is appended behind tab 3.
    EXPECT_EQ(f.Group(1), (std::vector<QWidget*>{f.tabs[3], f.tabs[0]}));
    EXPECT_EQ(f.area.GetActiveTab(), f.tabs[0]);
    ASSERT_TRUE(f.area.MoveToPreviousGroup());
    // Tab 0 was first in this group at the start; coming back it goes to the end and does not
    // regain its old place.
    EXPECT_EQ(f.Group(0), (std::vector<QWidget*>{f.tabs[1], f.tabs[2], f.tabs[0]}));
    EXPECT_EQ(f.activations.back(), f.tabs[0]);

    // Removing the last tab of the second group leaves one group.
    f.area.RemoveTab(f.tabs[3]);
    EXPECT_EQ(f.area.GetGroupCount(), 1);
    EXPECT_EQ(f.area.GetAllTabs().size(), 3u);
    EXPECT_FALSE(f.area.HasTab(f.tabs[3]));
    // RemoveTab hands the widget back without destroying it, so the test deletes it.
    delete f.tabs[3];

    // Horizontal groups are possible again.
    ASSERT_TRUE(f.area.CreateNewGroup(false));
    EXPECT_FALSE(f.area.IsVerticalGroups());
    auto* splitter = f.area.GetWidget()->findChild<QSplitter*>();
    ASSERT_NE(splitter, nullptr);
    // Qt names the direction in which a splitter lines up its children: horizontal groups lie one
    // above the other, which is Qt::Vertical.
    EXPECT_EQ(splitter->orientation(), Qt::Vertical);
}

TEST(TabGroupsTest, CloseButtonsAndPinnedTabs)
{
    AreaFixture f(3);
    auto* group = f.area.GetWidget()->findChild<QTabWidget*>(QStringLiteral("TabGroup"));
    ASSERT_NE(group, nullptr);
    QTabBar* bar = group->tabBar();
    // Only the active tab carries a close button; it asks the frame to close.
    EXPECT_EQ(bar->tabButton(0, QTabBar::RightSide), nullptr);
    // The tab added last is the active one, so with three tabs the button is at index 2.
    auto* close = qobject_cast<QToolButton*>(bar->tabButton(2, QTabBar::RightSide));
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_EQ(f.closeRequests, std::vector<QWidget*>{f.tabs[2]});
    EXPECT_TRUE(f.area.HasTab(f.tabs[2]));  // the area never closes a window itself
    f.area.Activate(f.tabs[0]);
    EXPECT_NE(bar->tabButton(0, QTabBar::RightSide), nullptr);
    EXPECT_EQ(bar->tabButton(2, QTabBar::RightSide), nullptr);

    // A pinned tab moves before the others and has no close button, also not
    // through the tab area's button.
    f.area.SetTabPinned(f.tabs[2], true);
    // Pinning changes the bar's indices: tab 2 is now at index 0, while tabs 0 and 1 keep their
    // order behind it.
    EXPECT_EQ(f.Group(0), (std::vector<QWidget*>{f.tabs[2], f.tabs[0], f.tabs[1]}));
    f.area.Activate(f.tabs[2]);
    EXPECT_EQ(bar->tabButton(0, QTabBar::RightSide), nullptr);
    auto* areaClose = group->findChild<QToolButton*>(QStringLiteral("TabAreaClose"));
    ASSERT_NE(areaClose, nullptr);
    // The area's button acts on the active tab, so it is disabled while a pinned tab is active.
    EXPECT_FALSE(areaClose->isEnabled());
    f.area.Activate(f.tabs[1]);
    EXPECT_TRUE(areaClose->isEnabled());
    areaClose->click();
    EXPECT_EQ(f.closeRequests.back(), f.tabs[1]);
    // A new tab still goes after the pinned one.
    auto* extra = new QLabel("extra");
    // The pin is set before the area holds the widget and must still count in AddTab. The order
    // becomes tab 2, extra, tab 0, tab 1.
    f.area.SetTabPinned(extra, true);
    f.area.AddTab(extra, "Scope");
    EXPECT_EQ(f.Group(0).front(), f.tabs[2]);
    EXPECT_EQ(f.Group(0)[1], extra);
}

TEST(DockingTest, PanesTabifySplitFloatAndReportHiding)
{
    QMainWindow frame;
    frame.setCentralWidget(new QLabel("documents"));
    frame.setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
    // Declared after the window, the panes are destroyed before it.
    CDockablePane status, events, counters, help;
    const CRect r(0, 0, 200, 200);
    ASSERT_TRUE(status.Create("Drive Status", &frame, r, TRUE, 32887, CBRS_RIGHT));
    ASSERT_TRUE(events.Create("Critical Event Activity", &frame, r, TRUE, 32888, CBRS_RIGHT));
    ASSERT_TRUE(counters.Create("Event Counters", &frame, r, TRUE, 32889, CBRS_RIGHT));
    ASSERT_TRUE(help.Create("Help Browser", &frame, r, TRUE, 32886, CBRS_RIGHT));
    CNavigationBar nav;
    ASSERT_TRUE(nav.Create("", &frame, CRect(0, 0, 160, 32000), 32842, CBRS_LEFT));
    EXPECT_EQ(nav.AddTab(new QLabel("tree"), "System Browser"), 0);
    EXPECT_EQ(nav.GetTabCount(), 1);
    EXPECT_EQ(nav.GetTabLabel(0), "System Browser");
    frame.resize(1000, 700);
    frame.show();

    ASSERT_TRUE(events.AttachToTabWnd(&status));
    ASSERT_TRUE(counters.AttachToTabWnd(&status));
    // A pane cannot become its own tab partner.
    EXPECT_FALSE(status.AttachToTabWnd(&status));
    ASSERT_TRUE(help.DockToWindow(&status, CBRS_ALIGN_BOTTOM));
    // The geometry compared below is settled only once the pending layout events have run.
    QApplication::processEvents();
    EXPECT_EQ(status.GetTabbedPanes().size(), 3u);
    EXPECT_EQ(help.GetTabbedPanes().size(), 1u);
    EXPECT_EQ(help.GetCurrentAlignment(), CBRS_ALIGN_RIGHT);
    EXPECT_EQ(nav.GetCurrentAlignment(), CBRS_ALIGN_LEFT);
    EXPECT_GT(help.GetDock()->geometry().top(), status.GetDock()->geometry().top());
    EXPECT_EQ(CDockablePane::FromDock(events.GetDock()), &events);

    // Hiding on purpose is reported, covering by another tab is not.
    std::vector<bool> shows;
    // Set after the layout has settled, so the list holds only the changes made from here on.
    events.SetShowHandler([&](bool shown) { shows.push_back(shown); });
    status.ShowPane(TRUE, FALSE, TRUE);
    QApplication::processEvents();
    // A pane covered by another tab of its group still counts as visible; only a hidden one does
    // not.
    EXPECT_TRUE(events.IsVisible());
    EXPECT_TRUE(shows.empty());
    events.GetDock()->close();
    EXPECT_EQ(shows, std::vector<bool>{false});
    EXPECT_FALSE(events.IsVisible());
    events.ShowPane(TRUE, FALSE, TRUE);
    EXPECT_EQ(shows, (std::vector<bool>{false, true}));

    help.SetAutoHideMode(TRUE);
    EXPECT_TRUE(help.IsAutoHideMode());
    // An auto-hidden pane reports itself as not visible, although nobody closed it.
    EXPECT_FALSE(help.IsVisible());

    ASSERT_TRUE(counters.FloatPane(CRect(50, 50, 300, 300)));
    EXPECT_TRUE(counters.IsFloating());
    counters.DockToFrame(CBRS_ALIGN_LEFT);
    EXPECT_FALSE(counters.IsFloating());
    EXPECT_EQ(counters.GetCurrentAlignment(), CBRS_ALIGN_LEFT);
}

}  // namespace
