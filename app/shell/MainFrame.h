#pragma once
// The program's main window: the tabbed document area with the caption bar
// above it and the help bar ("Articles") beside it. Its menus, toolbars,
// other panes, status bar and timers come with the main frame's own work;
// until then its services to the application are the defaults of
// IMainFrameServices.

#include "app/shell/CaptionBar.h"
#include "app/shell/DynamicHelpViewBar.h"
#include "app/shell/MainFrameServices.h"
#include "platform/ui/MDIFrameWndEx.h"

class CMainFrame : public CMDIFrameWndEx, public IMainFrameServices {
  DECLARE_MESSAGE_MAP()

 public:
  // The frame's resource id (its caption string and icon).
  static constexpr UINT kResourceId = 128;
  // "Co&nnect\tCtrl+N": the connect flow.
  static constexpr UINT kConnectCommand = 32782;
  // The help bar's pane id.
  static constexpr UINT kHelpBarId = 32881;

  CMainFrame();
  ~CMainFrame() override;

  CCaptionBar* GetCaptionBar() { return m_wndCaptionBar.GetWidget() ? &m_wndCaptionBar : nullptr; }
  CDynamicHelpViewBar* GetHelpBar() override { return m_wndHelpBar.GetSafeHwnd() ? &m_wndHelpBar : nullptr; }

 protected:
  int OnCreate(LPCREATESTRUCT lpcs);
  // Reports from the drive model queued by other threads.
  LRESULT OnReportFromDrive(WPARAM, LPARAM);

 private:
  CCaptionBar m_wndCaptionBar;
  CDynamicHelpViewBar m_wndHelpBar;
};
