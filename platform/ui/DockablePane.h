#pragma once
// A docking pane of the main frame: a titled area that docks on a side of the
// frame, shares a place with other panes as tabs (AttachToTabWnd), splits a
// place with another pane (DockToWindow), floats, and is hidden and shown. The
// pane's content is a widget of its own (GetContent) that the pane's windows
// are placed in.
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

class CDockablePane {
 public:
  CDockablePane();
  virtual ~CDockablePane();
  CDockablePane(const CDockablePane&) = delete;
  CDockablePane& operator=(const CDockablePane&) = delete;

  // Creates the pane in the frame, docked on the side named by dwStyle
  // (CBRS_LEFT ... CBRS_BOTTOM) with the size of rect.
  BOOL Create(const std::string& title, QMainWindow* frame, const CRect& rect, BOOL bHasGripper, UINT nID,
              DWORD dwStyle);
  // The same in a frame window.
  BOOL Create(const std::string& title, CWnd* pParentWnd, const CRect& rect, BOOL bHasGripper, UINT nID,
              DWORD dwStyle);
  QDockWidget* GetDock() const { return m_dock.data(); }
  QWidget* GetContent() const { return m_content.data(); }
  UINT GetDlgCtrlID() const { return m_nID; }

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

 private:
  QPointer<QDockWidget> m_dock;
  QPointer<QWidget> m_content;
  QPointer<QMainWindow> m_frame;
  UINT m_nID = 0;
  bool m_autoHide = false;
  bool m_lastShown = false;
  std::function<void(bool)> m_onShow;
};
