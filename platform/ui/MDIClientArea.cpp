/*
 * Shows windows as tabs in QTabWidgets that share one splitter; m_groups lists those groups in
 * splitter order and m_activeGroup is an index into it. Create has to run first, since it builds
 * the splitter and the first group. Signals, focus changes and public calls settle the active
 * group and its current tab, then reach NotifyActive, which compares the result with m_lastActive
 * before it calls the owner. Tabs are inserted through PlaceTab, which keeps pinned ones in front.
 * Removing or moving a tab may drop an emptied group and shift the indices, so a group index must
 * not be kept across such a call.
 */
#include "platform/ui/MDIClientArea.h"

#include <QApplication>
#include <QBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

#include "platform/ui/Cp1252.h"
#include "platform/ui/FaultReporter.h"

namespace {

// Watches a tab bar for a tab dragged off it with the left button.
class TabDragWatcher : public QObject {
public:
    // The tab bar is the QObject parent, so the watcher is deleted together with the bar it
    // filters.
    TabDragWatcher(QTabBar* bar, QTabWidget* group, CMDIClientArea& area)
        : QObject(bar),
          m_bar(bar),
          m_group(group),
          m_area(area)
    {
    }

    // Press records the tab and the start point, move decides whether this is a drag, and release
    // reports it. Events pass on to the bar, except the release that ends a drag.
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            // An index of -1, from another button or a press beside the tabs, keeps the move
            // branch from starting a drag.
            m_index = m->button() == Qt::LeftButton ? m_bar->tabAt(m->position().toPoint()) : -1;
            m_start = m->position().toPoint();
            m_dragging = false;
            break;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint p = m->position().toPoint();
            // A drag needs both conditions: the pointer is outside the bar and has gone far
            // enough. From (40,10) to (48,30) the Manhattan length is 8 + 20 = 28, well over Qt's
            // default distance of 10. Once set, m_dragging stays set until a release or a new
            // press.
            if (m_index >= 0 && (m->buttons() & Qt::LeftButton) && !m_bar->rect().contains(p) &&
                (p - m_start).manhattanLength() >= QApplication::startDragDistance()) {
                m_dragging = true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            // m_dragging implies m_index >= 0, so only the upper bound is tested; tabs may have
            // been removed since the press.
            if (m_dragging && m->button() == Qt::LeftButton && m_index < m_group->count()) {
                QWidget* window = m_group->widget(m_index);
                const QPoint global = m_bar->mapToGlobal(m->position().toPoint());
                // The state is cleared before the call because the drop handler runs the owner's
                // code, which may show a menu and let further mouse events in.
                m_index = -1;
                m_dragging = false;
                m_area.OnTabDropped(window, CPoint(global.x(), global.y()));
                return true;
            }
            m_index = -1;
            m_dragging = false;
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    QTabBar* m_bar;
    QTabWidget* m_group;
    CMDIClientArea& m_area;
    int m_index = -1;
    QPoint m_start;
    bool m_dragging = false;
};

// Makes the button for both uses; NewGroup renames its copy so that the two can be told apart by
// object name.
QToolButton* MakeCloseButton(QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("TabClose"));
    b->setAutoRaise(true);
    b->setText(QString(QChar(0x00D7)));
    b->setToolTip(QStringLiteral("Close"));
    b->setFixedSize(16, 16);
    return b;
}

}  // namespace

CMDIClientArea::CMDIClientArea() = default;

CMDIClientArea::~CMDIClientArea()
{
    // The focus lambda captures this, while its context object is the widget, which may live
    // longer than this object.
    QObject::disconnect(m_focusWatch);
    // A widget with a parent is left to Qt's parent ownership. The QPointer is null if the widget
    // is already gone, which avoids a second delete.
    if (m_widget && !m_widget->parent())
        delete m_widget.data();
}

// Works once: a second call returns FALSE and changes nothing while the widget exists.
BOOL CMDIClientArea::Create(QWidget* parent)
{
    if (m_widget)
        return FALSE;
    m_widget = new QWidget(parent);
    m_widget->setObjectName(QStringLiteral("MDIClientArea"));
    auto* layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, m_widget);
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter);
    NewGroup(0);
    // Moving the keyboard focus into a window of another group makes that group active, even when
    // no tab was clicked. A null widget means the application lost the focus, and the active group
    // is then kept.
    m_focusWatch = QObject::connect(qApp, &QApplication::focusChanged, m_widget, [this](QWidget*, QWidget* now) {
        if (!now)
            return;
        for (int g = 0; g < GetGroupCount(); ++g) {
            if (m_groups[g]->isAncestorOf(now)) {
                SetActiveGroup(g);
                NotifyActive();
                return;
            }
        }
    });
    return TRUE;
}

// Builds an empty group and puts it at the same index in the splitter and in m_groups; the two
// orders have to agree. m_activeGroup is not adjusted here, so a caller that inserts at or before
// it must do that itself.
QTabWidget* CMDIClientArea::NewGroup(int index)
{
    auto* group = new QTabWidget(m_splitter);
    group->setObjectName(QStringLiteral("TabGroup"));
    group->setDocumentMode(true);
    group->setMovable(false);
    group->setUsesScrollButtons(true);
    QTabBar* bar = group->tabBar();
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    bar->installEventFilter(new TabDragWatcher(bar, group, *this));
    bar->setElideMode(Qt::ElideRight);

    QToolButton* corner = MakeCloseButton(group);
    corner->setObjectName(QStringLiteral("TabAreaClose"));
    group->setCornerWidget(corner, Qt::TopRightCorner);
    QObject::connect(corner, &QToolButton::clicked, m_widget, [this, group] {
        QWidget* w = group->currentWidget();
        if (w && !IsTabPinned(w) && m_onClose)
            SafeCall("tab close", [&] { m_onClose(w); });
    });
    // Qt emits this during insertTab and removeTab too, so the activation handler can run in the
    // middle of those calls. A change in a group that is not active only refreshes its buttons.
    QObject::connect(group, &QTabWidget::currentChanged, m_widget, [this, group](int) {
        RefreshCloseButtons(group);
        if (IndexOfGroup(group) == m_activeGroup)
            NotifyActive();
    });
    // A click on the tab that is already current emits no currentChanged, so a switch to another
    // group has to be reported from here. The current index is set before NotifyActive so that the
    // clicked tab is reported and not the previous one.
    QObject::connect(bar, &QTabBar::tabBarClicked, m_widget, [this, group](int index) {
        if (index < 0)
            return;
        SetActiveGroup(IndexOfGroup(group));
        group->setCurrentIndex(index);
        NotifyActive();
    });
    QObject::connect(bar, &QTabBar::customContextMenuRequested, m_widget, [this, group, bar](const QPoint& pos) {
        const int index = bar->tabAt(pos);
        if (index < 0)
            return;
        QWidget* w = group->widget(index);
        // The tab is activated first because the menu's group commands and GetAllowedItems work on
        // the active tab.
        Activate(w);
        const QPoint global = bar->mapToGlobal(pos);
        if (m_onContextMenu)
            SafeCall("tab context menu", [&] { m_onContextMenu(w, CPoint(global.x(), global.y()), false); });
    });
    m_splitter->insertWidget(index, group);
    m_groups.insert(m_groups.begin() + index, group);
    return group;
}

int CMDIClientArea::IndexOfGroup(const QTabWidget* group) const
{
    auto it = std::find(m_groups.begin(), m_groups.end(), group);
    return it == m_groups.end() ? -1 : static_cast<int>(it - m_groups.begin());
}

// A pinned window goes behind the leading pinned tabs, any other window to the end. With tabs P1,
// P2, A, B a pinned window gets index 2 and an unpinned one index 4. The pin must therefore be
// recorded before this call.
void CMDIClientArea::PlaceTab(QTabWidget* group, QWidget* window, const QString& title, const QIcon& icon)
{
    int at = group->count();
    if (IsTabPinned(window)) {
        at = 0;
        while (at < group->count() && IsTabPinned(group->widget(at)))
            ++at;
    }
    group->insertTab(at, window, icon, title);
}

// A null window, a window that already has a tab, or a call before Create is ignored. The first
// tab of an empty group becomes current in Qt even when activate is false, so the activation
// handler may run here regardless.
void CMDIClientArea::AddTab(QWidget* window, const std::string& title, bool activate)
{
    if (!window || !m_widget || HasTab(window))
        return;
    if (m_activeGroup < 0 || m_activeGroup >= GetGroupCount())
        m_activeGroup = 0;
    QTabWidget* group = m_groups[m_activeGroup];
    PlaceTab(group, window, Cp1252ToQString(title), QIcon());
    RefreshCloseButtons(group);
    if (activate)
        Activate(window);
}

// Takes the window out without deleting it, as removeTab leaves the page alive. Its pin is
// forgotten, so the window comes back unpinned if it is added again.
void CMDIClientArea::RemoveTab(QWidget* window)
{
    const int g = GroupOf(window);
    if (g < 0)
        return;
    QTabWidget* group = m_groups[g];
    group->removeTab(group->indexOf(window));
    m_pinned.erase(std::remove(m_pinned.begin(), m_pinned.end(), window), m_pinned.end());
    DropEmptyGroups();
    NotifyActive();
}

bool CMDIClientArea::HasTab(const QWidget* window) const
{
    return GroupOf(window) >= 0;
}

// Searches the groups in order; -1 also answers a null window, which lets callers use this as
// their validity check.
int CMDIClientArea::GroupOf(const QWidget* window) const
{
    if (!window)
        return -1;
    for (int g = 0; g < GetGroupCount(); ++g) {
        if (m_groups[g]->indexOf(const_cast<QWidget*>(window)) >= 0)
            return g;
    }
    return -1;
}

void CMDIClientArea::SetTabTitle(QWidget* window, const std::string& title)
{
    const int g = GroupOf(window);
    if (g < 0)
        return;
    m_groups[g]->setTabText(m_groups[g]->indexOf(window), Cp1252ToQString(title));
}

std::string CMDIClientArea::GetTabTitle(const QWidget* window) const
{
    const int g = GroupOf(window);
    if (g < 0)
        return {};
    return QStringToCp1252(m_groups[g]->tabText(m_groups[g]->indexOf(const_cast<QWidget*>(window))));
}

void CMDIClientArea::SetTabIcon(QWidget* window, const QIcon& icon)
{
    const int g = GroupOf(window);
    if (g >= 0)
        m_groups[g]->setTabIcon(m_groups[g]->indexOf(window), icon);
}

// The window is checked again, since it comes from a mouse event and need not be a tab by now.
void CMDIClientArea::OnTabDropped(QWidget* window, CPoint screenPoint)
{
    if (!HasTab(window))
        return;
    Activate(window);
    if (m_onContextMenu)
        SafeCall("tab drop", [&] { m_onContextMenu(window, screenPoint, true); });
}

// Before Create there are no groups, so only the flags are stored; later refreshes read them.
void CMDIClientArea::SetCloseButtons(bool onActiveTab, bool onTabArea)
{
    m_closeOnActiveTab = onActiveTab;
    m_closeOnTabArea = onTabArea;
    for (QTabWidget* g : m_groups)
        RefreshCloseButtons(g);
}

void CMDIClientArea::SetTabPinned(QWidget* window, bool pinned)
{
    if (IsTabPinned(window) == pinned)
        return;
    // The pin is recorded before the group is looked up, so a window can be pinned before AddTab
    // and is then placed among the pinned tabs.
    if (pinned)
        m_pinned.emplace_back(window);
    else
        m_pinned.erase(std::remove(m_pinned.begin(), m_pinned.end(), window), m_pinned.end());
    const int g = GroupOf(window);
    if (g < 0)
        return;
    QTabWidget* group = m_groups[g];
    const int index = group->indexOf(window);
    // Removing the current tab makes Qt choose another one, so this is remembered to restore the
    // selection after the move. Text and icon belong to the tab, not the window, and have to be
    // read before removeTab.
    const bool wasCurrent = group->currentIndex() == index;
    const QString title = group->tabText(index);
    const QIcon icon = group->tabIcon(index);
    group->removeTab(index);
    PlaceTab(group, window, title, icon);
    if (wasCurrent)
        group->setCurrentWidget(window);
    RefreshCloseButtons(group);
}

bool CMDIClientArea::IsTabPinned(const QWidget* window) const
{
    return std::any_of(m_pinned.begin(), m_pinned.end(), [&](const QPointer<QWidget>& p) { return p == window; });
}

// Leaves a close button on the current tab only, and on none if that tab is pinned or the option
// is off. It has to run after a change of current tab, pin state or option.
void CMDIClientArea::RefreshCloseButtons(QTabWidget* group)
{
    QTabBar* bar = group->tabBar();
    for (int i = 0; i < group->count(); ++i) {
        QWidget* old = bar->tabButton(i, QTabBar::RightSide);
        const bool wanted = m_closeOnActiveTab && i == group->currentIndex() && !IsTabPinned(group->widget(i));
        // The existing button can stay, because it belongs to this tab and was connected for this
        // tab's window.
        if (wanted && old)
            continue;
        if (old) {
            bar->setTabButton(i, QTabBar::RightSide, nullptr);
            // The refresh may run inside this button's own clicked signal, so deletion waits for
            // the event loop.
            old->deleteLater();
        }
        if (wanted) {
            QToolButton* b = MakeCloseButton(bar);
            // The QPointer turns null if the window is destroyed before the click, and the click
            // then does nothing.
            QPointer<QWidget> window = group->widget(i);
            QObject::connect(b, &QToolButton::clicked, m_widget, [this, window] {
                if (window && m_onClose)
                    SafeCall("tab close", [&] { m_onClose(window); });
            });
            bar->setTabButton(i, QTabBar::RightSide, b);
        }
    }
    if (QWidget* corner = group->cornerWidget(Qt::TopRightCorner)) {
        corner->setVisible(m_closeOnTabArea);
        // The corner button acts on the current tab, so it is disabled when the group is empty or
        // that tab is pinned.
        corner->setEnabled(group->currentWidget() && !IsTabPinned(group->currentWidget()));
    }
}

void CMDIClientArea::Activate(QWidget* window)
{
    const int g = GroupOf(window);
    if (g < 0)
        return;
    // The group is set before the tab, so that the currentChanged handler sees this group as
    // active. The final NotifyActive covers a window that was already current in its group.
    SetActiveGroup(g);
    m_groups[g]->setCurrentWidget(window);
    NotifyActive();
}

QWidget* CMDIClientArea::GetActiveTab() const
{
    if (m_activeGroup < 0 || m_activeGroup >= GetGroupCount())
        return nullptr;
    return m_groups[m_activeGroup]->currentWidget();
}

std::vector<QWidget*> CMDIClientArea::GetGroupTabs(int group) const
{
    std::vector<QWidget*> tabs;
    if (group < 0 || group >= GetGroupCount())
        return tabs;
    for (int i = 0; i < m_groups[group]->count(); ++i)
        tabs.push_back(m_groups[group]->widget(i));
    return tabs;
}

std::vector<QWidget*> CMDIClientArea::GetAllTabs() const
{
    std::vector<QWidget*> tabs;
    for (int g = 0; g < GetGroupCount(); ++g) {
        const auto t = GetGroupTabs(g);
        tabs.insert(tabs.end(), t.begin(), t.end());
    }
    return tabs;
}

// A new group needs two tabs in the active one, so that taking one away does not leave it empty. A
// single group may be split either way, several only in their present direction. With two vertical
// groups and three tabs in active group 0, the result is 0x01 | 0x08 = 0x09.
DWORD CMDIClientArea::GetAllowedItems() const
{
    DWORD allowed = 0;
    if (m_activeGroup < 0 || m_activeGroup >= GetGroupCount())
        return 0;
    if (m_groups[m_activeGroup]->count() >= 2) {
        if (GetGroupCount() == 1)
            allowed |= AFX_MDI_CREATE_VERT_GROUP | AFX_MDI_CREATE_HORZ_GROUP;
        else
            allowed |= m_vertical ? AFX_MDI_CREATE_VERT_GROUP : AFX_MDI_CREATE_HORZ_GROUP;
    }
    if (GetActiveTab()) {
        if (m_activeGroup > 0)
            allowed |= AFX_MDI_CAN_MOVE_PREV;
        if (m_activeGroup < GetGroupCount() - 1)
            allowed |= AFX_MDI_CAN_MOVE_NEXT;
    }
    return allowed;
}

bool CMDIClientArea::CreateNewGroup(bool vertical)
{
    if (!(GetAllowedItems() & (vertical ? AFX_MDI_CREATE_VERT_GROUP : AFX_MDI_CREATE_HORZ_GROUP)))
        return false;
    QWidget* window = GetActiveTab();
    if (GetGroupCount() == 1) {
        m_vertical = vertical;
        // Vertical groups stand side by side, which is what Qt calls a horizontal splitter.
        m_splitter->setOrientation(vertical ? Qt::Horizontal : Qt::Vertical);
    }
    // The new group goes right after the active one, and MoveTab must fill it at once, since
    // DropEmptyGroups removes an empty group.
    NewGroup(m_activeGroup + 1);
    MoveTab(window, m_activeGroup + 1);
    const int total = vertical ? m_splitter->width() : m_splitter->height();
    // Shares the room evenly: a width of 900 with three groups gives 300 each. The minimum of 1
    // keeps the sizes positive before the splitter has been laid out.
    m_splitter->setSizes(QList<int>(GetGroupCount(), std::max(1, total / GetGroupCount())));
    return true;
}

int CMDIClientArea::GetGroupsExtent() const
{
    if (!m_splitter)
        return 0;
    const int total = m_vertical ? m_splitter->width() : m_splitter->height();
    // Three groups on a width of 1000 with handles of 5 share 1000 - 2 * 5 = 990.
    return std::max(0, total - (GetGroupCount() - 1) * m_splitter->handleWidth());
}

void CMDIClientArea::SetGroupSizes(const std::vector<int>& sizes)
{
    // A list that doesn't have one size per group is ignored as a whole.
    if (!m_splitter || static_cast<int>(sizes.size()) != GetGroupCount())
        return;
    m_splitter->setSizes(QList<int>(sizes.begin(), sizes.end()));
}

bool CMDIClientArea::MoveToNextGroup()
{
    if (!(GetAllowedItems() & AFX_MDI_CAN_MOVE_NEXT))
        return false;
    MoveTab(GetActiveTab(), m_activeGroup + 1);
    return true;
}

bool CMDIClientArea::MoveToPreviousGroup()
{
    if (!(GetAllowedItems() & AFX_MDI_CAN_MOVE_PREV))
        return false;
    MoveTab(GetActiveTab(), m_activeGroup - 1);
    return true;
}

// Reinserts the tab with its text and icon in the target group and makes it the active one.
// Nothing happens if the window has no tab, the target is out of range or it is already there.
void CMDIClientArea::MoveTab(QWidget* window, int toGroup)
{
    const int from = GroupOf(window);
    if (from < 0 || toGroup < 0 || toGroup >= GetGroupCount() || from == toGroup)
        return;
    QTabWidget* source = m_groups[from];
    const int index = source->indexOf(window);
    const QString title = source->tabText(index);
    const QIcon icon = source->tabIcon(index);
    source->removeTab(index);
    QTabWidget* target = m_groups[toGroup];
    PlaceTab(target, window, title, icon);
    target->setCurrentWidget(window);
    RefreshCloseButtons(source);
    RefreshCloseButtons(target);
    DropEmptyGroups();
    // The index is looked up again because toGroup may be stale: when the only tab of group 0
    // moves to group 1, group 0 is dropped and the target becomes group 0.
    SetActiveGroup(GroupOf(window));
    window->show();
    NotifyActive();
}

// Removes groups without tabs but keeps at least one, so that AddTab has a place to insert. Going
// from the last to the first keeps the indices still to be visited valid when an entry is erased.
void CMDIClientArea::DropEmptyGroups()
{
    QWidget* active = GetActiveTab();
    for (int g = GetGroupCount() - 1; g >= 0 && GetGroupCount() > 1; --g) {
        if (m_groups[g]->count() == 0) {
            // This can run inside a signal of the same group, so the widget is hidden now and
            // deleted later.
            m_groups[g]->deleteLater();
            m_groups[g]->hide();
            m_groups.erase(m_groups.begin() + g);
            // With groups 0, 1, 2 and group 2 active, dropping group 1 lowers the index to 1,
            // which is the same group as before.
            if (m_activeGroup >= g && m_activeGroup > 0)
                --m_activeGroup;
        }
    }
    // The active window decides where it still has a tab; without one, the index adjusted above
    // stands.
    const int g = GroupOf(active);
    if (g >= 0)
        m_activeGroup = g;
    if (m_activeGroup >= GetGroupCount())
        m_activeGroup = GetGroupCount() - 1;
}

// Only stores the index and ignores one out of range, including the -1 of a failed lookup. Callers
// follow it with NotifyActive.
void CMDIClientArea::SetActiveGroup(int group)
{
    if (group >= 0 && group < GetGroupCount())
        m_activeGroup = group;
}

void CMDIClientArea::NotifyActive()
{
    QWidget* now = GetActiveTab();
    if (now == m_lastActive)
        return;
    // Stored before the handler runs, so that a nested call for the same tab returns early instead
    // of reporting twice.
    m_lastActive = now;
    if (m_onActivate)
        SafeCall("tab activation", [&] { m_onActivate(now); });
}
