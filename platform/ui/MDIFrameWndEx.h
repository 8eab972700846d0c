#pragma once
// The main frame: a Qt main window with a menu bar, toolbars, a status bar, a
// caption bar, docking panes and the document area, whose document frames
// (CMDIChildWnd) are tabs in one or more tab groups.
//
// Commands go to the active document frame (its view, the view's document,
// the frame), then to the main frame, then to the application. Menu items
// are updated by their rules when their popup opens (after WM_INITMENU to the
// frame for a popup of the menu bar); toolbar buttons and status panes when
// the program is idle. Keys of the accelerator table become commands in
// PreTranslateMessage, after the focus window had its chance.
//
// The layout of bars and panes is saved to and restored from bytes
// (SaveFrameState / LoadFrameState; the application keeps them in the
// profile).

#include <QPointer>
#include <memory>
#include <vector>

#include "platform/ui/AcceleratorTable.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MDIClientArea.h"
#include "platform/ui/Menu.h"

class CDockablePane;
class CMDIChildWnd;
class CStatusBar;
class CToolBar;
#include <QMainWindow>

struct CMDITabInfo {
    bool m_bActiveTabCloseButton = false;  // a close button on the active tab
    bool m_bTabCloseButton = true;         // a close button at the edge of the tab area
    bool m_bTabIcons = false;
    bool m_bAutoColor = false;
    bool m_bDocumentMenu = false;
    bool m_bEnableTabSwap = true;
};

// The window's place on the screen, as kept in the profile ("WP").

constexpr int DT_IMMEDIATE = 0;
constexpr int DT_STANDARD = 1;
constexpr int DT_SMART = 2;

class CMDIFrameWndEx : public CFrameWnd {
    DECLARE_MESSAGE_MAP()

public:
    CMDIFrameWndEx();
    ~CMDIFrameWndEx() override;

    // Loads the menu and accelerator table with the frame's resource id (when
    // they exist) before creating the window.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    QMainWindow* GetMainWindow() const;

    // ---- document frames ----
    CMDIChildWnd* MDIGetActive() const;
    void MDIActivate(CMDIChildWnd* pChild);
    std::vector<CMDIChildWnd*> GetMDIChildren() const;
    CFrameWnd* GetActiveFrame() override;
    CDocument* GetActiveDocument() override;
    void AddMDIChild(CMDIChildWnd* pChild);
    void RemoveMDIChild(CMDIChildWnd* pChild);
    void OnMDIChildTitleChanged(CMDIChildWnd* pChild);

    // ---- tab groups ----
    void EnableMDITabbedGroups(BOOL bEnable, const CMDITabInfo& params);
    BOOL MDITabNewGroup(BOOL bVert = TRUE);
    BOOL MDITabMoveToNextGroup(BOOL bNext = TRUE);
    int GetMDITabGroupCount() const;
    std::vector<CMDIChildWnd*> GetMDITabGroup(int group) const;
    DWORD GetMDITabsContextMenuAllowedItems() const;
    void SetMDITabIcon(CMDIChildWnd* pChild, const QIcon& icon);
    void SetMDITabPinned(CMDIChildWnd* pChild, BOOL bPinned);
    BOOL IsMDITabPinned(const CMDIChildWnd* pChild) const;
    CMDIClientArea& GetMDIClientArea() { return m_area; }
    // A tab's context menu was asked for at a screen point; the frame shows
    // what it likes (nothing by default). bTabDrop: a tab was dragged off its
    // bar and dropped there.
    virtual BOOL OnShowMDITabContextMenu(CPoint point, DWORD dwAllowedItems, BOOL bTabDrop);

    // ---- menus ----
    CMenu* GetMenu() const { return m_pMenu; }
    // Shows another menu in the menu bar (not owned; null returns to the
    // frame's own).
    void SetMenu(CMenu* pMenu);
    // Called before any popup of the frame opens (menu bar popups and
    // ShowPopupMenu); the frame may change its items. FALSE cancels a popup
    // shown by ShowPopupMenu.
    virtual BOOL OnShowPopupMenu(CMenu* pMenuPopup);
    // Runs the update rules of a popup's items.
    void UpdateMenuCmdUI(CMenu& popup);
    // A popup menu at a screen point: the hook, the rules, then the choice goes
    // to the frame as a command. Returns the chosen id (0 for none).
    UINT ShowPopupMenu(CMenu& menu, CPoint screenPoint);
    CAcceleratorTable& GetAccelerators() { return m_accel; }
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- bars and panes ----
    void EnableDocking(DWORD dwDockStyle);
    // Panes do not slide in from the frame's edges: a pane put into auto-hide
    // mode starts hidden and is shown docked in its place when asked (see
    // CDockablePane::SetAutoHideMode). The sides are accepted and not used.
    void EnableAutoHidePanes(DWORD) {}
    void SetDockingMode(int mode);
    void DockPane(CDockablePane* pPane, DWORD dwAlignment = 0);
    void DockPane(CToolBar* pBar);
    // Puts pBar on the row of pLeftOf, just before it.
    void DockPaneLeftOf(CToolBar* pBar, CToolBar* pLeftOf);
    void ShowPane(CDockablePane* pPane, BOOL bShow, BOOL bDelay, BOOL bActivate);
    void AddTopBar(QWidget* bar) override;

    std::vector<BYTE> SaveFrameState() const;
    BOOL LoadFrameState(const std::vector<BYTE>& state);

    // ---- routing ----
    BOOL OnCmdMsg(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args) override;
    // The main frame's part of the route: its own map, then the application.
    BOOL RouteToSelfAndApp(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args);

protected:
    QWidget* CreateFrameWidget(QWidget* parent, const CREATESTRUCT& cs) override;
    void AddViewWidget(QWidget*) override {}
    void OnAttached() override;

private:
    CMDIChildWnd* ChildOf(const QWidget* widget) const;
    void OnTabActivated(QWidget* widget);
    void OnMenuOpening(CMenu& popup);

    CMDIClientArea m_area;
    std::vector<CMDIChildWnd*> m_children;
    CMDIChildWnd* m_pActiveChild = nullptr;
    std::unique_ptr<CMenu> m_ownMenu;
    CMenu* m_pMenu = nullptr;
    CAcceleratorTable m_accel;
    QWidget* m_topBars = nullptr;
    std::vector<QPointer<QWidget>> m_topBarList;
};
