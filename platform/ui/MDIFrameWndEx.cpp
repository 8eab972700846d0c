/*
 * Ties the document tabs, menus, accelerators, bars and command routing of the main frame to one
 * QMainWindow. CreateFrameWidget builds the window with the top bars above the tab area and
 * connects the area's handlers; OnAttached then gives the window the frame's handle. The area
 * deals in widgets and the frame in child frames, so its callbacks go through ChildOf and
 * m_children. Menu commands are posted and accelerators sent as WM_COMMAND, and OnCmdMsg offers
 * commands to the active child before the frame and the application.
 */
#include "platform/ui/MDIFrameWndEx.h"

#include <QCloseEvent>
#include <QDataStream>
#include <QGuiApplication>
#include <QMainWindow>
#include <QStatusTipEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/CmdUI.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/DockablePane.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/FrameResources.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/PopupMenuService.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"

namespace {

// The Qt window of the main frame: closing it asks the frame (WM_CLOSE), and
// status tips of menus and buttons go to the frame's message pane.
class MainFrameWidget : public QMainWindow {
public:
    explicit MainFrameWidget(QWidget* parent) : QMainWindow(parent) {}
    // Stays null until OnAttached sets it. Events look the frame up by this handle instead of
    // holding a pointer to it.
    HWND frame = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // The Qt close is always refused, so whether the window goes away depends on how the frame
        // handles WM_CLOSE. This is done before the message is sent, since handling it may destroy
        // the window.
        e->ignore();
        const HWND h = frame;
        SafeCall("main frame close", [&] {
            if (CWnd* w = CWnd::FromHandle(h))
                w->SendMessage(WM_CLOSE);
        });
    }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::StatusTip) {
            const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
            const HWND h = frame;
            SafeCall("status tip", [&] {
                if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(h)))
                    f->SetMessageText(QStringToCp1252(tip));
            });
            // Returning true ends the event here, so QMainWindow doesn't show the tip in a status
            // bar of its own.
            return true;
        }
        return QMainWindow::event(e);
    }
};

// Layout state: magic, version, shown top bars, then Qt's own state.
constexpr quint32 kStateMagic = 0x51565846;  // "QVXF"
// Serves both the header and Qt's saveState. Raising it makes LoadFrameState refuse states saved
// with the earlier number.
constexpr quint32 kStateVersion = 1;

}  // namespace

BEGIN_MESSAGE_MAP(CMDIFrameWndEx, CFrameWnd)
END_MESSAGE_MAP()

CMDIFrameWndEx::CMDIFrameWndEx() = default;

CMDIFrameWndEx::~CMDIFrameWndEx()
{
    if (m_ownMenu)
        m_ownMenu->SetOpenHandler({});
}

QMainWindow* CMDIFrameWndEx::GetMainWindow() const
{
    // Null as long as the frame has no widget, or if that widget is not a QMainWindow; callers
    // test for it.
    return qobject_cast<QMainWindow*>(GetWidget());
}

BOOL CMDIFrameWndEx::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    // The frame's own menu is loaded once and kept in m_ownMenu, so that SetMenu(nullptr) can
    // return to it later.
    if (!m_ownMenu && CFrameResources::Instance().FindMenu(nIDResource)) {
        m_ownMenu = std::make_unique<CMenu>();
        m_ownMenu->LoadMenu(nIDResource);
        m_pMenu = m_ownMenu.get();
    }
    if (CFrameResources::Instance().FindAccelerators(nIDResource))
        m_accel.LoadAccelerators(nIDResource);
    if (m_pMenu) {
        m_pMenu->SetOpenHandler([this](CMenu& popup) { OnMenuOpening(popup); });
        // The command is posted, so it runs from the message queue after the menu's callback has
        // returned.
        m_pMenu->SetCommandHandler([this](UINT id) { PostMessage(WM_COMMAND, id, 0); });
    }
    return CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

// Builds the widget tree: a central widget with the top bars above and the tab area below, which
// takes the remaining height. The area's handlers are connected before it has a tab, so no
// activation is missed.
QWidget* CMDIFrameWndEx::CreateFrameWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    auto* main = new MainFrameWidget(parent);
    main->setObjectName(QStringLiteral("MainFrame"));
    main->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
    auto* central = new QWidget(main);
    central->setObjectName(QStringLiteral("FrameClient"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_topBars = new QWidget(central);
    m_topBars->setObjectName(QStringLiteral("TopBars"));
    auto* topLayout = new QVBoxLayout(m_topBars);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    layout->addWidget(m_topBars);
    m_area.Create(central);
    layout->addWidget(m_area.GetWidget(), 1);
    main->setCentralWidget(central);
    // The size is used only if both extents are positive; otherwise Qt's own sizing applies.
    if (cs.cx > 0 && cs.cy > 0)
        main->resize(cs.cx, cs.cy);
    m_area.SetActivateHandler([this](QWidget* w) { OnTabActivated(w); });
    // The close button only asks the child to close, as its system menu would. The tab stays until
    // RemoveMDIChild is called.
    m_area.SetCloseHandler([this](QWidget* w) {
        if (CMDIChildWnd* child = ChildOf(w))
            child->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    });
    // The widget can be ignored because the area activates the tab before it calls this, so the
    // allowed items already refer to that tab.
    m_area.SetContextMenuHandler([this](QWidget*, CPoint pt, bool tabDrop) {
        OnShowMDITabContextMenu(pt, GetMDITabsContextMenuAllowedItems(), tabDrop ? TRUE : FALSE);
    });
    return main;
}

void CMDIFrameWndEx::OnAttached()
{
    if (auto* main = dynamic_cast<MainFrameWidget*>(GetWidget()))
        main->frame = GetSafeHwnd();
}

// ---- document frames ----

CMDIChildWnd* CMDIFrameWndEx::ChildOf(const QWidget* widget) const
{
    for (CMDIChildWnd* c : m_children) {
        if (c->GetWidget() == widget)
            return c;
    }
    return nullptr;
}

// A null child or one that is already listed is ignored.
void CMDIFrameWndEx::AddMDIChild(CMDIChildWnd* pChild)
{
    if (!pChild || std::find(m_children.begin(), m_children.end(), pChild) != m_children.end())
        return;
    // The child must be in the list before AddTab: the first tab of an empty group becomes current
    // at once, and OnTabActivated then looks the child up through ChildOf.
    m_children.push_back(pChild);
    // Shown when its frame is activated (InitialUpdateFrame).
    m_area.AddTab(pChild->GetWidget(), pChild->GetWindowText(), false);
}

// Takes the child off the list and its tab out of the area; a child that isn't listed is ignored.
void CMDIFrameWndEx::RemoveMDIChild(CMDIChildWnd* pChild)
{
    auto it = std::find(m_children.begin(), m_children.end(), pChild);
    if (it == m_children.end())
        return;
    m_children.erase(it);
    // Cleared before RemoveTab, which may activate another tab. OnTabActivated then sees no old
    // child and makes no call to the view of the one that is leaving.
    if (m_pActiveChild == pChild)
        m_pActiveChild = nullptr;
    m_area.RemoveTab(pChild->GetWidget());
}

void CMDIFrameWndEx::OnMDIChildTitleChanged(CMDIChildWnd* pChild)
{
    if (pChild && pChild->GetWidget())
        m_area.SetTabTitle(pChild->GetWidget(), pChild->GetWindowText());
}

// Asks the area for its current tab instead of using m_pActiveChild, which only records the child
// whose views were last told of an activation.
CMDIChildWnd* CMDIFrameWndEx::MDIGetActive() const
{
    return ChildOf(m_area.GetActiveTab());
}

void CMDIFrameWndEx::MDIActivate(CMDIChildWnd* pChild)
{
    if (pChild && pChild->GetWidget())
        m_area.Activate(pChild->GetWidget());
}

std::vector<CMDIChildWnd*> CMDIFrameWndEx::GetMDIChildren() const
{
    return m_children;
}

// Falls back to the main frame itself when no child is active, so the result is never null.
CFrameWnd* CMDIFrameWndEx::GetActiveFrame()
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

CDocument* CMDIFrameWndEx::GetActiveDocument()
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : nullptr;
}

// Passes a tab change on to the views: the old one is deactivated first, then the new one
// activated, and both calls name both views. Either may be null, for example when the last tab has
// gone.
void CMDIFrameWndEx::OnTabActivated(QWidget* widget)
{
    CMDIChildWnd* now = ChildOf(widget);
    CMDIChildWnd* old = m_pActiveChild;
    if (now == old)
        return;
    // Updated before the views are called, so that code they run finds the new child already
    // recorded.
    m_pActiveChild = now;
    CView* oldView = old ? old->GetActiveView() : nullptr;
    CView* newView = now ? now->GetActiveView() : nullptr;
    if (oldView)
        oldView->OnActivateView(FALSE, newView, oldView);
    if (newView)
        newView->OnActivateView(TRUE, newView, oldView);
}

// ---- tab groups ----

void CMDIFrameWndEx::EnableMDITabbedGroups(BOOL, const CMDITabInfo& params)
{
    m_area.SetCloseButtons(params.m_bActiveTabCloseButton, params.m_bTabCloseButton);
}

// TRUE puts the new group beside the active one, FALSE below it. The result is FALSE when the
// active group has fewer than two tabs, or when several groups already stand in the other
// direction.
BOOL CMDIFrameWndEx::MDITabNewGroup(BOOL bVert)
{
    return m_area.CreateNewGroup(bVert != FALSE);
}

BOOL CMDIFrameWndEx::MDITabMoveToNextGroup(BOOL bNext)
{
    return bNext ? m_area.MoveToNextGroup() : m_area.MoveToPreviousGroup();
}

int CMDIFrameWndEx::GetMDITabGroupCount() const
{
    return m_area.GetGroupCount();
}

// Lists the children in tab order. An index out of range gives an empty list, and a tab without a
// matching child is left out.
std::vector<CMDIChildWnd*> CMDIFrameWndEx::GetMDITabGroup(int group) const
{
    std::vector<CMDIChildWnd*> out;
    for (QWidget* w : m_area.GetGroupTabs(group)) {
        if (CMDIChildWnd* c = ChildOf(w))
            out.push_back(c);
    }
    return out;
}

DWORD CMDIFrameWndEx::GetMDITabsContextMenuAllowedItems() const
{
    return m_area.GetAllowedItems();
}

void CMDIFrameWndEx::SetMDITabIcon(CMDIChildWnd* pChild, const QIcon& icon)
{
    if (pChild && pChild->GetWidget())
        m_area.SetTabIcon(pChild->GetWidget(), icon);
}

void CMDIFrameWndEx::SetMDITabPinned(CMDIChildWnd* pChild, BOOL bPinned)
{
    if (pChild && pChild->GetWidget())
        m_area.SetTabPinned(pChild->GetWidget(), bPinned != FALSE);
}

BOOL CMDIFrameWndEx::IsMDITabPinned(const CMDIChildWnd* pChild) const
{
    return pChild && m_area.IsTabPinned(pChild->GetWidget());
}

// Shows no menu here, and the handler set in CreateFrameWidget doesn't look at the result.
BOOL CMDIFrameWndEx::OnShowMDITabContextMenu(CPoint, DWORD, BOOL)
{
    return FALSE;
}

// ---- menus ----

void CMDIFrameWndEx::SetMenu(CMenu* pMenu)
{
    // The handlers capture this frame, so the menu being replaced must lose them, or it would go
    // on driving a frame it no longer belongs to.
    if (m_pMenu && m_pMenu != pMenu) {
        m_pMenu->SetOpenHandler({});
        m_pMenu->SetCommandHandler({});
    }
    // Null brings back the menu that LoadFrame loaded, or leaves the frame without one if there
    // was none.
    m_pMenu = pMenu ? pMenu : m_ownMenu.get();
    if (m_pMenu) {
        m_pMenu->SetOpenHandler([this](CMenu& popup) { OnMenuOpening(popup); });
        m_pMenu->SetCommandHandler([this](UINT id) { PostMessage(WM_COMMAND, id, 0); });
    }
}

// TRUE lets ShowPopupMenu go on; FALSE makes it return 0 without showing the menu.
BOOL CMDIFrameWndEx::OnShowPopupMenu(CMenu*)
{
    return TRUE;
}

void CMDIFrameWndEx::OnMenuOpening(CMenu& popup)
{
    // Only a popup directly under the menu bar announces WM_INITMENU; one nested deeper doesn't
    // repeat it.
    if (m_pMenu && popup.GetParentMenu() == m_pMenu) {
        SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(m_pMenu->GetSafeHmenu()));
    }
    // Called before the update, so that items added or changed here get their state as well.
    OnShowPopupMenu(&popup);
    UpdateMenuCmdUI(popup);
}

// Runs the update rules for each item just before the popup is shown. The item count is read
// afresh in every round, because a rule may change it.
void CMDIFrameWndEx::UpdateMenuCmdUI(CMenu& popup)
{
    for (int i = 0; i < popup.GetMenuItemCount(); ++i) {
        CCmdUI ui;
        ui.m_pMenu = &popup;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_nIndexMax = static_cast<UINT>(popup.GetMenuItemCount());
        BOOL disableIfNoHandler = TRUE;
        if (CMenu* sub = popup.GetSubMenu(i)) {
            // A popup item follows the rule of its first item.
            const UINT first = sub->GetMenuItemID(0);
            // Neither value is a command ID that could be asked about, so the popup item keeps its
            // present state.
            if (first == 0 || first == UINT(-1))
                continue;
            ui.m_nID = first;
            ui.m_pSubMenu = sub;
            // A popup item is not disabled merely because its first command has no handler.
            disableIfNoHandler = FALSE;
        } else {
            ui.m_nID = popup.GetMenuItemID(i);
            if (ui.m_nID == 0)
                continue;  // separator
            ui.m_pAction = popup.FindAction(static_cast<UINT>(i), MF_BYPOSITION);
        }
        const int before = popup.GetMenuItemCount();
        ui.DoUpdate(this, disableIfNoHandler);
        // A rule may add or remove items of its own popup (the recent files).
        i += popup.GetMenuItemCount() - before;
    }
}

// Shows a context menu and returns the chosen command, or 0 if the menu was refused or dismissed.
// With TPM_RETURNCMD the choice comes back as the result, so it is posted to the frame here.
UINT CMDIFrameWndEx::ShowPopupMenu(CMenu& menu, CPoint screenPoint)
{
    if (!OnShowPopupMenu(&menu))
        return 0;
    UpdateMenuCmdUI(menu);
    const UINT id = menu.TrackPopupMenu(TPM_RETURNCMD, screenPoint.x, screenPoint.y);
    if (id != 0)
        PostMessage(WM_COMMAND, id, 0);
    return id;
}

BOOL CMDIFrameWndEx::PreTranslateMessage(MSG* pMsg)
{
    // Key combinations with Alt arrive as WM_SYSKEYDOWN, so both messages are checked against the
    // accelerator table.
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN)
        return FALSE;
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    const UINT cmd = m_accel.Translate(pMsg->message, pMsg->wParam, mods & Qt::ControlModifier,
                                       mods & Qt::ShiftModifier, mods & Qt::AltModifier);
    // A key whose command is disabled stays with the focus window.
    if (cmd == 0 || !IsCommandEnabled(this, cmd))
        return FALSE;
    // Sent and not posted, so the command has been handled before TRUE reports the key as used up.
    SendMessage(WM_COMMAND, cmd, 0);
    return TRUE;
}

// ---- bars and panes ----

void CMDIFrameWndEx::EnableDocking(DWORD) {}

void CMDIFrameWndEx::SetDockingMode(int mode)
{
    if (QMainWindow* main = GetMainWindow()) {
        // setDockOptions replaces the whole set, so tabbed and nested docking have to be named
        // again; the mode only decides about animation.
        QMainWindow::DockOptions options = QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks;
        if (mode != DT_IMMEDIATE)
            options |= QMainWindow::AnimatedDocks;
        main->setDockOptions(options);
    }
}

void CMDIFrameWndEx::DockPane(CDockablePane* pPane, DWORD dwAlignment)
{
    if (pPane)
        pPane->DockToFrame(dwAlignment);
}

void CMDIFrameWndEx::DockPane(CToolBar* pBar)
{
    if (QMainWindow* main = GetMainWindow(); main && pBar && pBar->GetToolBar()) {
        main->addToolBar(Qt::TopToolBarArea, pBar->GetToolBar());
    }
}

void CMDIFrameWndEx::DockPaneLeftOf(CToolBar* pBar, CToolBar* pLeftOf)
{
    QMainWindow* main = GetMainWindow();
    if (!main || !pBar || !pLeftOf || !pBar->GetToolBar() || !pLeftOf->GetToolBar())
        return;
    // Qt takes the reference bar first: pBar is placed before pLeftOf.
    main->insertToolBar(pLeftOf->GetToolBar(), pBar->GetToolBar());
}

void CMDIFrameWndEx::ShowPane(CDockablePane* pPane, BOOL bShow, BOOL bDelay, BOOL bActivate)
{
    if (pPane)
        pPane->ShowPane(bShow, bDelay, bActivate);
}

// The position in m_topBarList is the bar's bit number in the saved state. Bars must therefore be
// added in the same order in each run, and before LoadFrameState.
void CMDIFrameWndEx::AddTopBar(QWidget* bar)
{
    if (!m_topBars || !bar)
        return;
    m_topBars->layout()->addWidget(bar);
    m_topBarList.emplace_back(bar);
}

// The 32-bit mask has room for the first 32 top bars; later ones are not saved. With bars 0 and 2
// shown and bar 1 hidden it is 1 + 4 = 5.
std::vector<BYTE> CMDIFrameWndEx::SaveFrameState() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kStateMagic << kStateVersion;
    quint32 shown = 0;
    for (size_t i = 0; i < m_topBarList.size() && i < 32; ++i) {
        // isHidden tells whether the bar itself was hidden; isVisible would also be false for a
        // shown bar while the frame is not visible.
        if (m_topBarList[i] && !m_topBarList[i]->isHidden())
            shown |= 1u << i;
    }
    out << shown;
    out << (GetMainWindow() ? GetMainWindow()->saveState(static_cast<int>(kStateVersion)) : QByteArray());
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// Reads the fields in the order in which SaveFrameState writes them. An empty, truncated or
// foreign state returns FALSE before anything is changed.
BOOL CMDIFrameWndEx::LoadFrameState(const std::vector<BYTE>& state)
{
    QMainWindow* main = GetMainWindow();
    if (!main || state.empty())
        return FALSE;
    QByteArray bytes(reinterpret_cast<const char*>(state.data()), static_cast<qsizetype>(state.size()));
    QDataStream in(bytes);
    quint32 magic = 0, version = 0, shown = 0;
    QByteArray qtState;
    in >> magic >> version >> shown >> qtState;
    if (in.status() != QDataStream::Ok || magic != kStateMagic || version != kStateVersion)
        return FALSE;
    // The top bars follow only after Qt has accepted its part, so a state refused here leaves them
    // as they are.
    if (!main->restoreState(qtState, static_cast<int>(kStateVersion)))
        return FALSE;
    for (size_t i = 0; i < m_topBarList.size() && i < 32; ++i) {
        // Undoes the mask: 5 shows bars 0 and 2 and hides bar 1.
        if (m_topBarList[i])
            m_topBarList[i]->setVisible((shown >> i) & 1u);
    }
    return TRUE;
}

// ---- routing ----

BOOL CMDIFrameWndEx::RouteToSelfAndApp(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args)
{
    // The call names CWnd because this class's own OnCmdMsg ends in this method, and the two would
    // call each other without end.
    if (CWnd::OnCmdMsg(nID, nCode, kind, args))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, kind, args);
}

// The first handler that returns TRUE ends the search. The active child with its view comes first,
// so a document can answer a command that the frame or the application also handles.
BOOL CMDIFrameWndEx::OnCmdMsg(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args)
{
    if (CMDIChildWnd* child = MDIGetActive()) {
        if (child->RouteToViewAndSelf(nID, nCode, kind, args))
            return TRUE;
    }
    return RouteToSelfAndApp(nID, nCode, kind, args);
}
