/*
 * Builds a docking pane out of a hidden-until-needed tab bar and a stack of scrollable pages, and
 * keeps the groups of all pages in one list. A page has the same index in the tab bar, the stack
 * and m_pages, so the three must grow together. Groups are addressed by their place in m_groups;
 * removal only marks the entry, and callers pass through ValidGroup before touching its widgets.
 * Windows enter a group through AddWindow and leave it through TakeOutOfGroup, which keeps the
 * layout and the window lists in step.
 */
#include "platform/ui/MFCTasksPane.h"

#include <QFrame>
#include <QLayout>
#include <QMainWindow>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/Cp1252.h"
#include "platform/ui/FaultReporter.h"

#include <algorithm>

CMFCTasksPane::CMFCTasksPane() = default;

CMFCTasksPane::~CMFCTasksPane()
{
    // Removed groups are skipped because RemoveGroup has already destroyed their marked windows.
    // Only the window goes here, not the CWnd object, which must still exist since it is called
    // through its pointer.
    for (Group& g : m_groups) {
        if (g.removed)
            continue;
        for (CWnd* w : g.autoDestroy) {
            if (w->GetSafeHwnd())
                w->DestroyWindow();
        }
    }
}

BOOL CMFCTasksPane::Create(const std::string& title, CWnd* pParentWnd, const CRect& rect, BOOL bHasGripper, UINT nID,
                           DWORD dwStyle)
{
    // A null parent, or one whose widget is not a QMainWindow, goes on as a null frame.
    auto* frame = pParentWnd ? qobject_cast<QMainWindow*>(pParentWnd->GetWidget()) : nullptr;
    return Create(title, frame, rect, bHasGripper, nID, dwStyle);
}

BOOL CMFCTasksPane::Create(const std::string& title, QMainWindow* frame, const CRect& rect, BOOL bHasGripper, UINT nID,
                           DWORD dwStyle)
{
    if (!CDockablePane::Create(title, frame, rect, bHasGripper, nID, dwStyle))
        return FALSE;
    QWidget* content = GetContent();
    m_tabs = new QTabBar(content);
    m_tabs->setObjectName(QStringLiteral("TaskPageTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_tabs->hide();
    QObject::connect(m_tabs, &QTabBar::tabBarClicked, m_tabs,
                     [this](int index) { SafeCall("task page", [&] { SetActivePage(index); }); });
    m_stack = new QStackedWidget(content);
    m_stack->setObjectName(QStringLiteral("TaskPages"));
    if (QLayout* layout = content->layout()) {
        layout->addWidget(m_tabs);
        layout->addWidget(m_stack);
    }
    // Must follow the creation of the stack, without which AddPage returns -1 and the pane would
    // have no page 0.
    AddPage(title);
    return TRUE;
}

int CMFCTasksPane::AddPage(const std::string& label)
{
    if (!m_stack)
        return -1;
    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);
    // The stretch takes the spare height and divides the page: top groups gather above it and
    // bottom groups below it. AddGroup looks for it to find the insertion point.
    layout->addStretch(1);
    scroll->setWidget(page);
    m_stack->addWidget(scroll);
    m_pages.push_back(Page{label, page, layout});
    if (m_tabs) {
        // Adding a tab can change the tab bar's current index, so signals are held back and the
        // index is set back to the active page. A new page therefore does not become the active
        // one.
        const QSignalBlocker quiet(m_tabs);
        m_tabs->addTab(Cp1252ToQString(label));
        m_tabs->setCurrentIndex(m_activePage);
        m_tabs->setVisible(GetPagesCount() > 1);
    }
    return GetPagesCount() - 1;
}

BOOL CMFCTasksPane::SetPageCaption(int nPageIdx, const std::string& label)
{
    if (nPageIdx < 0 || nPageIdx >= GetPagesCount())
        return FALSE;
    m_pages[static_cast<std::size_t>(nPageIdx)].label = label;
    if (m_tabs)
        m_tabs->setTabText(nPageIdx, Cp1252ToQString(label));
    return TRUE;
}

std::string CMFCTasksPane::GetPageLabel(int nPage) const
{
    return nPage >= 0 && nPage < GetPagesCount() ? m_pages[static_cast<std::size_t>(nPage)].label : std::string();
}

void CMFCTasksPane::SetActivePage(int nPageIdx)
{
    // Asking for the page already shown ends here, so the hook below runs only on a real change.
    if (!m_stack || nPageIdx < 0 || nPageIdx >= GetPagesCount() || nPageIdx == m_activePage)
        return;
    m_activePage = nPageIdx;
    m_stack->setCurrentIndex(nPageIdx);
    if (m_tabs) {
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(nPageIdx);
    }
    // Called last, when the index, the stack and the tabs agree, so an override can ask for the
    // active page.
    SafeCall("OnActivateTasksPanePage", [&] { OnActivateTasksPanePage(); });
}

int CMFCTasksPane::AddGroup(int nPageIdx, const std::string& name, BOOL bBottomLocation, BOOL bSpecial)
{
    if (nPageIdx < 0 || nPageIdx >= GetPagesCount())
        return -1;
    Page& page = m_pages[static_cast<std::size_t>(nPageIdx)];
    Group g;
    g.page = nPageIdx;
    g.name = name;
    g.caption = new QToolButton(page.widget);
    g.caption->setObjectName(QStringLiteral("TaskGroupCaption"));
    g.caption->setText(Cp1252ToQString(name));
    g.caption->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    g.caption->setArrowType(Qt::DownArrow);
    g.caption->setAutoRaise(true);
    g.caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (bSpecial) {
        QFont f = g.caption->font();
        f.setBold(true);
        g.caption->setFont(f);
    }
    g.body = new QFrame(page.widget);
    static_cast<QFrame*>(g.body)->setFrameShape(QFrame::StyledPanel);
    g.bodyLayout = new QVBoxLayout(g.body);
    g.bodyLayout->setContentsMargins(2, 2, 2, 2);
    // Top groups go above the stretch, bottom groups after it.
    const int stretchAt = page.layout->count() - 1;
    // Bottom groups push the stretch away from the last place, so it is searched for. With one top
    // and one bottom group the layout holds five items and the stretch is at 2: a new top group
    // takes places 2 and 3, a new bottom group 5 and 6.
    int at = bBottomLocation ? page.layout->count() : stretchAt;
    for (int i = 0; i < page.layout->count(); ++i) {
        if (page.layout->itemAt(i)->spacerItem()) {
            at = bBottomLocation ? page.layout->count() : i;
            break;
        }
    }
    page.layout->insertWidget(at, g.caption);
    page.layout->insertWidget(at + 1, g.body);
    // The click handler captures the index, not a pointer to the group, because m_groups may move
    // its elements as it grows. The index stays right since entries are never erased.
    const int index = GetGroupCount();
    QObject::connect(g.caption, &QToolButton::clicked, g.caption, [this, index] {
        SafeCall("task group", [&] { CollapseGroup(index, !IsGroupCollapsed(index)); });
    });
    m_groups.push_back(std::move(g));
    return index;
}

std::string CMFCTasksPane::GetGroupName(int nGroup) const
{
    return ValidGroup(nGroup) ? m_groups[static_cast<std::size_t>(nGroup)].name : std::string();
}

BOOL CMFCTasksPane::SetGroupName(int nGroup, const std::string& name)
{
    if (!ValidGroup(nGroup))
        return FALSE;
    Group& g = m_groups[static_cast<std::size_t>(nGroup)];
    g.name = name;
    g.caption->setText(Cp1252ToQString(name));
    return TRUE;
}

int CMFCTasksPane::AddWindow(int nGroup, CWnd* pWnd, int nWndHeight, BOOL bAutoDestroyWindow)
{
    if (!ValidGroup(nGroup) || !pWnd || !pWnd->GetWidget() || nWndHeight < 0)
        return -1;
    // Done before the window is added, so a window is never listed in two groups. It also drops an
    // earlier auto-destroy mark: moving a window with bAutoDestroyWindow left FALSE means the pane
    // no longer destroys it.
    TakeOutOfGroup(pWnd);
    Group& g = m_groups[static_cast<std::size_t>(nGroup)];
    QWidget* w = pWnd->GetWidget();
    w->setParent(g.body);
    w->setFixedHeight(nWndHeight);
    g.bodyLayout->addWidget(w);
    // Changing a widget's parent hides it in Qt, so it has to be shown again.
    w->show();
    g.windows.push_back(pWnd);
    if (bAutoDestroyWindow)
        g.autoDestroy.push_back(pWnd);
    return g.bodyLayout->count() - 1;
}

int CMFCTasksPane::GetWindowGroup(const CWnd* pWnd) const
{
    // Compares pointers only and does not call through pWnd; null or an unknown window gives -1.
    for (int i = 0; i < GetGroupCount(); ++i) {
        if (!ValidGroup(i))
            continue;
        const Group& g = m_groups[static_cast<std::size_t>(i)];
        if (std::find(g.windows.begin(), g.windows.end(), pWnd) != g.windows.end())
            return i;
    }
    return -1;
}

void CMFCTasksPane::TakeOutOfGroup(CWnd* pWnd)
{
    const int from = GetWindowGroup(pWnd);
    if (from < 0)
        return;
    Group& g = m_groups[static_cast<std::size_t>(from)];
    g.windows.erase(std::remove(g.windows.begin(), g.windows.end(), pWnd), g.windows.end());
    g.autoDestroy.erase(std::remove(g.autoDestroy.begin(), g.autoDestroy.end(), pWnd), g.autoDestroy.end());
    if (QWidget* w = pWnd->GetWidget()) {
        g.bodyLayout->removeWidget(w);
        w->hide();
        // Out of the group's body, which may go before the window does.
        w->setParent(GetContent());
        w->hide();
    }
}

int CMFCTasksPane::GetGroupPage(int nGroup) const
{
    return ValidGroup(nGroup) ? m_groups[static_cast<std::size_t>(nGroup)].page : -1;
}

BOOL CMFCTasksPane::RemoveGroup(int nGroup)
{
    if (!ValidGroup(nGroup))
        return FALSE;
    // Both lists are copied because TakeOutOfGroup erases from the originals, which would upset
    // the loops below.
    const std::vector<CWnd*> windows = m_groups[static_cast<std::size_t>(nGroup)].windows;
    const std::vector<CWnd*> destroy = m_groups[static_cast<std::size_t>(nGroup)].autoDestroy;
    // Every window leaves the body before the body is deleted, since deleting a Qt widget deletes
    // its children too.
    for (CWnd* w : windows)
        TakeOutOfGroup(w);
    for (CWnd* w : destroy) {
        if (w->GetSafeHwnd())
            w->DestroyWindow();
    }
    Group& g = m_groups[static_cast<std::size_t>(nGroup)];
    // The entry stays in the list as a marker, so the indexes of later groups, also those held by
    // their click handlers, do not shift.
    g.removed = true;
    Page& page = m_pages[static_cast<std::size_t>(g.page)];
    page.layout->removeWidget(g.caption);
    page.layout->removeWidget(g.body);
    delete g.caption;
    // The body owns its layout and deletes it, so bodyLayout is only set to null below.
    delete g.body;
    g.caption = nullptr;
    g.body = nullptr;
    g.bodyLayout = nullptr;
    return TRUE;
}

BOOL CMFCTasksPane::CollapseGroup(int nGroup, BOOL bCollapse)
{
    if (!ValidGroup(nGroup))
        return FALSE;
    Group& g = m_groups[static_cast<std::size_t>(nGroup)];
    g.collapsed = bCollapse != FALSE;
    g.body->setVisible(!g.collapsed);
    g.caption->setArrowType(g.collapsed ? Qt::RightArrow : Qt::DownArrow);
    return TRUE;
}

BOOL CMFCTasksPane::IsGroupCollapsed(int nGroup) const
{
    return ValidGroup(nGroup) && m_groups[static_cast<std::size_t>(nGroup)].collapsed;
}

void CMFCTasksPane::CollapseAllGroups(BOOL bCollapse)
{
    // Removed groups are passed over too, as CollapseGroup refuses them.
    for (int i = 0; i < GetGroupCount(); ++i)
        CollapseGroup(i, bCollapse);
}

QToolButton* CMFCTasksPane::GetGroupCaption(int nGroup) const
{
    return ValidGroup(nGroup) ? m_groups[static_cast<std::size_t>(nGroup)].caption : nullptr;
}
