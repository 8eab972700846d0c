#pragma once
// The program's main window: the tabbed document area with the caption bar
// above it. Its menus, toolbars, panes, status bar and timers come with the
// main frame's own work; start-up needs the window and the caption bar.

#include "app/shell/CaptionBar.h"
#include "platform/ui/MDIFrameWndEx.h"

class CMainFrame : public CMDIFrameWndEx {
  DECLARE_MESSAGE_MAP()

 public:
  // The frame's resource id (its caption string and icon).
  static constexpr UINT kResourceId = 128;
  // "Co&nnect\tCtrl+N": the connect flow.
  static constexpr UINT kConnectCommand = 32782;

  CMainFrame();
  ~CMainFrame() override;

  CCaptionBar* GetCaptionBar() { return m_wndCaptionBar.GetWidget() ? &m_wndCaptionBar : nullptr; }

 protected:
  int OnCreate(LPCREATESTRUCT lpcs);

 private:
  CCaptionBar m_wndCaptionBar;
};
