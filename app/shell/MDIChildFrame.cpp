/*
 * Child frame that drops the system menu and title styles before the window is created and can ask
 * for confirmation before it closes.
 */
#include "app/shell/MDIChildFrame.h"

#include "platform/ui/MessageBoxService.h"

IMPLEMENT_DYNCREATE(CMDIChildFrame)

BEGIN_MESSAGE_MAP(CMDIChildFrame, CMDIChildWndEx)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CMDIChildFrame::CMDIChildFrame() = default;

CMDIChildFrame::~CMDIChildFrame() = default;

BOOL CMDIChildFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~(WS_SYSMENU | FWS_ADDTOTITLE);
    return CMDIChildWndEx::PreCreateWindow(cs);
}

BOOL CMDIChildFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    return CMDIChildWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

void CMDIChildFrame::OnClose()
{
    // The flag is tested first, so an unarmed frame closes without a box. Cancel returns before
    // the base handler runs, which keeps the window open.
    if (m_closeAlert && GetMessageBoxService().Show(this, m_closeAlertText, "Close Alert", MB_OKCANCEL) == IDCANCEL)
        return;
    CFrameWnd::OnClose();
}
