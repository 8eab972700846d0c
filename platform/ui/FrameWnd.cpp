/*
 * Runs a frame window from creation to deletion and ties its views, their document and the
 * application together. LoadFrame makes the widget and sends WM_CREATE, whose handler creates the
 * context's view; InitialUpdateFrame then picks an active view, updates the frame's views and can
 * show the frame. Commands try the active view first, then the frame, then the application, so
 * m_pViewActive decides where they land and which document the title and closing refer to.
 * PostNcDestroy deletes the object, so a frame must live on the heap.
 */
#include "platform/ui/FrameWnd.h"

#include <QLayout>

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/ui/CmdUI.h"
#include "platform/ui/Document.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
}

CFrameWnd* AfxGetMainFrame()
{
    CWinApp* app = AfxGetApp();
    return app ? dynamic_cast<CFrameWnd*>(app->m_pMainWnd) : nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

QWidget* CFrameWnd::CreateFrameWidget(QWidget* parent, const CREATESTRUCT&)
{
    auto* w = new QWidget(parent);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return w;
}

void CFrameWnd::AddViewWidget(QWidget* viewWidget)
{
    if (QWidget* w = GetWidget(); w && w->layout() && viewWidget)
        w->layout()->addWidget(viewWidget);
}

void CFrameWnd::AddTopBar(QWidget* bar)
{
    // Index 0 puts a new bar above the views and above the bars added earlier.
    if (QWidget* w = GetWidget(); w && bar) {
        if (auto* layout = qobject_cast<QVBoxLayout*>(w->layout()))
            layout->insertWidget(0, bar);
    }
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (GetSafeHwnd())
        return FALSE;
    m_nIDResource = nIDResource;
    CREATESTRUCT cs;
    cs.style = dwDefaultStyle;
    cs.hwndParent = pParentWnd;
    cs.lpCreateParams = pContext;
    // A frame that cannot be made deletes itself, as it does with its window.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    QWidget* w = CreateFrameWidget(pParentWnd ? pParentWnd->GetWidget() : nullptr, cs);
    if (!w) {
        PostNcDestroy();
        return FALSE;
    }
    AttachWidget(w, true);
    m_dwStyle = cs.style;
    SetDlgCtrlID(static_cast<int>(nIDResource));
    const std::string full = AfxLoadString(nIDResource);
    // A string "Main\nDoc" gives the title "Main"; without a newline find returns npos and substr
    // keeps the whole text.
    const std::string title = full.substr(0, full.find('\n'));
    if (!title.empty())
        SetWindowText(title);
    // The handle is copied to a local because the window, and this object with it, may be gone
    // once WM_CREATE returns; from then on no member may be read unless IsWindow(self) holds.
    const HWND self = GetSafeHwnd();
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (IsWindow(self))
            DestroyWindow();
        return FALSE;
    }
    return IsWindow(self);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    // The -1 makes LoadFrame destroy the window and return FALSE.
    return OnCreateClient(lpcs, lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // A context without a view class is no error: the frame loads without a view.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext) != nullptr;
    return TRUE;
}

CView* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (!pContext || !pContext->m_pNewViewClass)
        return nullptr;
    auto* view = dynamic_cast<CView*>(pContext->m_pNewViewClass->CreateObject());
    if (!view)
        return nullptr;
    if (!view->Create(this, nID, pContext)) {
        if (view->GetSafeHwnd())
            view->DestroyWindow();  // deletes the view
        else
            delete view;
        return nullptr;
    }
    // The container can be an outer widget, as with a form view's scroll area, and it is this one
    // that the layout must hold.
    AddViewWidget(view->GetViewContainer());
    return view;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pViewActive;
    if (old == pViewNew)
        return;
    // Set before the notifications, so that both views' handlers already see the new active view.
    m_pViewActive = pViewNew;
    if (!bNotify)
        return;
    if (old)
        old->OnActivateView(FALSE, pViewNew, old);
    if (pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (QWidget* w = GetWidget()) {
        if (nCmdShow == SW_HIDE)
            w->hide();
        else
            w->show();
    }
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!bAddToTitle || !(m_dwStyle & FWS_ADDTOTITLE))
        return;
    if (CDocument* doc = GetActiveDocument())
        SetWindowText(doc->GetTitle());
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    if (pDoc) {
        // Looping over a copy keeps the iterators valid if a view's first update changes the
        // document's list.
        const std::vector<CView*> views = pDoc->GetViews();
        if (!m_pViewActive) {
            for (CView* v : views) {
                if (v->GetParentFrame() == this) {
                    // Activated silently, since the view has not had its first update; the
                    // notification follows below once the frame is shown.
                    SetActiveView(v, FALSE);
                    break;
                }
            }
        }
        for (CView* v : views) {
            if (v->GetParentFrame() == this)
                v->OnInitialUpdate();
        }
    }
    OnUpdateFrameTitle(TRUE);
    if (bMakeVisible) {
        ActivateFrame();
        if (m_pViewActive)
            m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
    }
}

void CFrameWnd::SetMessageText(const std::string& text)
{
    if (CStatusBar* bar = CStatusBar::FromOwner(this)) {
        bar->SetMessageText(text);
        return;
    }
    CFrameWnd* main = AfxGetMainFrame();
    // The test against this ends the search at the main frame, which would otherwise call itself
    // forever when it has no status bar.
    if (main && main != this)
        main->SetMessageText(text);
}

BOOL CFrameWnd::RouteToViewAndSelf(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args)
{
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, kind, args))
        return TRUE;
    return CWnd::OnCmdMsg(nID, nCode, kind, args);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args)
{
    if (RouteToViewAndSelf(nID, nCode, kind, args))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, kind, args);
}

// A disabled command returns TRUE, which counts as handled, so it is not tried elsewhere. Messages
// with a control or a notification code skip the check.
BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A command from a menu, a toolbar button or a key runs only while enabled.
    if (lParam == 0 && HIWORD(wParam) == 0 && !IsCommandEnabled(this, LOWORD(wParam)))
        return TRUE;
    return CWnd::OnCommand(wParam, lParam);
}

void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // With no active document CanCloseFrame was not asked, so the application asks about
        // unsaved changes here; a refusal leaves everything open.
        if (!doc && !app->SaveAllModified())
            return;
        app->CloseAllDocuments(FALSE);
        DestroyWindow();
        return;
    }
    // The last frame of a document closes the document (and with it the frame).
    if (doc && doc->m_bAutoDelete) {
        bool otherFrame = false;
        // With views in frames A and B, closing A finds B, so the document is only told through
        // PreCloseFrame and A alone is destroyed. With views in A only, the whole document closes,
        // and nothing here may touch the frame afterwards.
        for (CView* v : doc->GetViews())
            otherFrame = otherFrame || v->GetParentFrame() != this;
        if (!otherFrame) {
            doc->OnCloseDocument();
            return;
        }
        doc->PreCloseFrame(this);
    }
    DestroyWindow();
}

void CFrameWnd::PostNcDestroy()
{
    CWinApp* app = AfxGetApp();
    // Must be read before the delete: the destructor clears m_pMainWnd, and no member may be used
    // after it. Only the local decides whether the program quits.
    const bool main = app && app->m_pMainWnd == this;
    delete this;
    if (main)
        QCoreApplication::quit();
}

void CFrameWnd::RecalcLayout(BOOL)
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    // activate() redoes an invalidated layout at once instead of leaving it to the event loop.
    for (QLayout* layout : w->findChildren<QLayout*>())
        layout->activate();
    if (QLayout* layout = w->layout())
        layout->activate();
}
