#include "app/shell/MainFrame.h"

#include "app/shell/Kavelin300App.h"

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWndEx)
  ON_WM_CREATE()
  ON_MESSAGE(CKavelin300App::kReportFromDriveMessage, &CMainFrame::OnReportFromDrive)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CMDIFrameWndEx::OnCreate(lpcs) == -1) return -1;
  CMDITabInfo tabs;
  tabs.m_bActiveTabCloseButton = true;
  EnableMDITabbedGroups(TRUE, tabs);
  if (!m_wndCaptionBar.Create(WS_CHILD | WS_VISIBLE, this, CCaptionBar::kId, -1)) return -1;
  if (!m_wndHelpBar.Create("Articles", this, CRect(0, 0, 240, 400), TRUE, kHelpBarId,
                           WS_CHILD | WS_VISIBLE | CBRS_RIGHT))
    return -1;
  if (CKavelin300App* app = GetApp()) app->ApplyPrivateLabelIcon(this);
  return 0;
}

LRESULT CMainFrame::OnReportFromDrive(WPARAM, LPARAM) {
  if (CKavelin300App* app = GetApp()) app->ShowPendingReports();
  return 0;
}
