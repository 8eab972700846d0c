/*
 * Ties a document frame to the main frame that shows it as a tab. LoadFrame finds and registers
 * with the main frame, activation, captions and unhandled commands then pass through that pointer,
 * and OnDestroy ends the link.
 */
#include "platform/ui/MDIChildWnd.h"

#include "platform/ui/MDIFrameWndEx.h"
#include "platform/ui/WinApp.h"

IMPLEMENT_DYNCREATE(CMDIChildWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    CWinApp* app = AfxGetApp();
    CWnd* parent = pParentWnd ? pParentWnd : (app ? app->m_pMainWnd : nullptr);
    m_pMDIFrame = dynamic_cast<CMDIFrameWndEx*>(parent);
    if (!m_pMDIFrame) {
        PostNcDestroy();
        return FALSE;
    }
    if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, m_pMDIFrame, pContext))
        return FALSE;
    // Registered only once the base class has loaded the frame, so a failed load adds no tab.
    m_pMDIFrame->AddMDIChild(this);
    return TRUE;
}

void CMDIChildWnd::MDIActivate()
{
    if (m_pMDIFrame)
        m_pMDIFrame->MDIActivate(this);
}

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    // Hiding must not make this the active tab, so it skips MDIActivate.
    if (nCmdShow == SW_HIDE) {
        CFrameWnd::ActivateFrame(nCmdShow);
        return;
    }
    if (QWidget* w = GetWidget())
        w->show();
    MDIActivate();
}

BOOL CMDIChildWnd::OnCmdMsg(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args)
{
    if (RouteToViewAndSelf(nID, nCode, kind, args))
        return TRUE;
    if (m_pMDIFrame)
        return m_pMDIFrame->RouteToSelfAndApp(nID, nCode, kind, args);
    return CFrameWnd::OnCmdMsg(nID, nCode, kind, args);
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class handles the text first, so the main frame is told after the caption is
    // processed.
    const LRESULT r = CFrameWnd::DefWindowProc(message, wParam, lParam);
    if (message == WM_SETTEXT && m_pMDIFrame)
        m_pMDIFrame->OnMDIChildTitleChanged(this);
    return r;
}

void CMDIChildWnd::OnDestroy()
{
    CFrameWnd::OnDestroy();
    if (m_pMDIFrame)
        m_pMDIFrame->RemoveMDIChild(this);
    // Cleared so that later calls no longer reach the main frame.
    m_pMDIFrame = nullptr;
}
