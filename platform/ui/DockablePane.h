#pragma once
// A docking pane of the main frame: a titled area that docks on a side of the
// frame, shares a place with other panes as tabs (AttachToTabWnd), splits a
// place with another pane (DockToWindow), floats, and is hidden and shown. The
// pane's content is a widget of its own (GetContent) that the pane's windows
// are placed in.
//
// The pane is a window: its content widget is the window's widget, so the
// pane has a message map, gets WM_CREATE (OnCreate, where it makes its
// controls and toolbar), WM_SIZE and WM_SETFOCUS, and finds its controls by id.
// Commands that reach the pane (from its own toolbar, whose owner it is) are
// handled by the pane's map first, then routed through the frame.
//
// There is no sliding auto-hide: a pane in auto-hide mode starts hidden and is
// shown docked when asked; Qt's own drop placeholders stand in for docking
// markers.

#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Rect.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/Wnd.h"

#include <QDockWidget>
#include <QMainWindow>
class CWnd;
class QIcon;
class QMainWindow;
class QWidget;

// Alignment and docking sides.
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_FLOAT_MULTI = 0x0040;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0400;
constexpr DWORD AFX_DEFAULT_DOCKING_PANE_STYLE = 0x07;  // can float, close, auto-hide

class CDockablePane : public CWnd {
    DECLARE_MESSAGE_MAP()

public:
    CDockablePane();
    ~CDockablePane() override;

    // Creates the pane in the frame, docked on the side named by dwStyle
    // (CBRS_LEFT ... CBRS_BOTTOM) with the size of rect. The pane gets
    // WM_CREATE first; an OnCreate that answers -1 fails the creation.
    BOOL Create(const std::string& title, QMainWindow* frame, const CRect& rect, BOOL bHasGripper, UINT nID,
                DWORD dwStyle);
    // The same in a frame window.
    BOOL Create(const std::string& title, CWnd* pParentWnd, const CRect& rect, BOOL bHasGripper, UINT nID,
                DWORD dwStyle);
    QDockWidget* GetDock() const { return m_dock.data(); }
    QWidget* GetContent() const { return m_content.data(); }

    void SetWindowText(const std::string& title);
    std::string GetWindowText() const;
    void SetIcon(const QIcon& icon);

    void EnableDocking(DWORD dwAlignment);
    // Docks the pane on a side of the frame (0 keeps its side).
    void DockToFrame(DWORD dwAlignment = 0);
    // Puts the pane into the place of target as a further tab.
    BOOL AttachToTabWnd(CDockablePane* target);
    // Splits target's place: the pane goes above, below, left or right of it.
    BOOL DockToWindow(CDockablePane* target, DWORD dwAlignment);
    BOOL FloatPane(const CRect& rect);
    bool IsFloating() const;
    DWORD GetCurrentAlignment() const;
    // The panes that share this pane's place as tabs (this one first; hidden
    // ones count, floating ones do not); just this pane when it stands alone.
    std::vector<CDockablePane*> GetTabbedPanes() const;

    void ShowPane(BOOL bShow, BOOL bDelay = FALSE, BOOL bActivate = TRUE);
    // Shown (possibly behind another tab of its place).
    bool IsVisible() const;
    // Shown and the front tab of its place.
    bool IsPaneOnTop() const;

    void SetAutoHideMode(BOOL bMode, DWORD dwAlignment = 0);
    bool IsAutoHideMode() const { return m_autoHide; }

    // Called when the pane is shown or hidden on purpose (by code or by its
    // close button), not when another tab covers it.
    void SetShowHandler(std::function<void(bool shown)> handler) { m_onShow = std::move(handler); }

    static CDockablePane* FromDock(const QDockWidget* dock);

    // The user pressed the pane's close button (the pane hides after this).
    virtual void OnPressCloseButton() {}

    // The pane's own map first; commands it does not handle (and their update
    // rules) go on through the frame's route.
    BOOL OnCmdMsg(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args) override;

private:
    void AbandonCreate();

    QPointer<QDockWidget> m_dock;
    QPointer<QWidget> m_content;
    QPointer<QMainWindow> m_frame;
    bool m_autoHide = false;
    bool m_lastShown = false;
    std::function<void(bool)> m_onShow;
};
