/*
 * Creates a view's widget inside a frame and keeps the links between view, frame and document.
 * Create lets the style hook veto first, then makes and attaches the widget, and joins the
 * document last, when the window already exists. Commands the view leaves unhandled pass to the
 * document, and destruction undoes the links.
 */
#include "platform/ui/View.h"

#include <QWidget>

#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"

BEGIN_MESSAGE_MAP(CView, CWnd)
END_MESSAGE_MAP()

CView::CView() = default;

// Leaves the document and then the frame; the frame's active view is cleared only if it is this
// one.
CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    if (m_pFrame && m_pFrame->GetActiveView() == this)
        m_pFrame->SetActiveView(nullptr, FALSE);
}

BOOL CView::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

QWidget* CView::CreateViewWidget(QWidget* parent)
{
    return new QWidget(parent);
}

QWidget* CView::GetViewContainer() const
{
    return GetWidget();
}

BOOL CView::Create(CFrameWnd* pFrame, UINT nID, CCreateContext* pContext)
{
    // A view that already has a window is refused, so Create succeeds at most once per window.
    if (!pFrame || GetSafeHwnd())
        return FALSE;
    CREATESTRUCT cs;
    cs.style = WS_CHILD | WS_VISIBLE;
    cs.hwndParent = pFrame;
    if (!PreCreateWindow(cs))
        return FALSE;
    QWidget* w = CreateViewWidget(pFrame->GetWidget());
    if (!w)
        return FALSE;
    AttachWidget(w, true);
    m_dwStyle = cs.style;
    SetDlgCtrlID(static_cast<int>(nID));
    return AttachToFrame(pFrame, pContext);
}

BOOL CView::AttachToFrame(CFrameWnd* pFrame, CCreateContext* pContext)
{
    m_pFrame = pFrame;
    if (pContext && pContext->m_pCurrentDoc)
        pContext->m_pCurrentDoc->AddView(this);
    return TRUE;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, void*)
{
    if (QWidget* w = GetWidget())
        w->update();
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*)
{
    // Focus moves only to a visible widget that does not have it yet.
    if (bActivate && pActivateView == this && GetWidget() && !GetWidget()->hasFocus()) {
        if (QWidget* w = GetWidget(); w->isVisible())
            w->setFocus(Qt::OtherFocusReason);
    }
}

BOOL CView::OnCmdMsg(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args)
{
    if (CWnd::OnCmdMsg(nID, nCode, kind, args))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, kind, args);
}

void CView::PostNcDestroy()
{
    // The view must therefore come from new, and nothing may touch it after this call.
    delete this;
}
