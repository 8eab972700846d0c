/*
 * Ties views to a document and decides when the document goes away. Adding or removing a view
 * keeps the list and the view's back pointer in step, then OnChangedViewList closes an auto-delete
 * document that has no views left. Closing destroys the views' frames one after another, with
 * m_bClosing held so that the emptying list does not start a second close, and can end in delete
 * this.
 */
#include "platform/ui/Document.h"

#include <algorithm>

#include "platform/ui/DocTemplate.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"

IMPLEMENT_DYNCREATE(CDocument)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Views that are still attached forget the document.
    for (CView* v : m_views)
        v->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const std::string& title)
{
    m_strTitle = title;
    for (CView* v : m_views) {
        if (CFrameWnd* f = v->GetParentFrame())
            f->OnUpdateFrameTitle(TRUE);
    }
}

void CDocument::SetPathName(const std::string& path, BOOL bAddToMRU)
{
    m_strPathName = path;
    // The title is what follows the last '/': "/data/a.txt" gives "a.txt", and a path without a
    // slash is used whole.
    const auto slash = path.find_last_of('/');
    SetTitle(slash == std::string::npos ? path : path.substr(slash + 1));
    if (bAddToMRU) {
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(path);
    }
}

void CDocument::AddView(CView* pView)
{
    if (!pView || std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
        return;
    // A view has one document at a time. Leaving the old one can delete that document if this was
    // its last view.
    if (pView->m_pDocument && pView->m_pDocument != this)
        pView->m_pDocument->RemoveView(pView);
    m_views.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    if (m_views.empty() && m_bAutoDelete && !m_bClosing)
        OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, void* pHint)
{
    // A view's OnUpdate may close frames: views and even this document can go.
    const std::weak_ptr<int> life = m_life;
    // OnUpdate may change m_views and invalidate its iterators, so the loop walks a copy. The copy
    // can hold views that have left, hence the search below; that search reads a member, so the
    // life check must come first.
    const std::vector<CView*> views = m_views;
    for (CView* v : views) {
        if (life.expired())
            return;
        if (v == pSender || std::find(m_views.begin(), m_views.end(), v) == m_views.end())
            continue;
        v->OnUpdate(pSender, lHint, pHint);
    }
}

BOOL CDocument::OnOpenDocument(const char*)
{
    return TRUE;
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    if (m_bClosing)
        return;
    m_bClosing = true;
    // Each frame's destruction takes its views off the list.
    while (!m_views.empty()) {
        CView* v = m_views.front();
        CFrameWnd* f = v->GetParentFrame();
        if (f && f->GetSafeHwnd()) {
            PreCloseFrame(f);
            f->DestroyWindow();
        }
        // Covers a view without a frame window, which would otherwise stay at the front and keep
        // the loop running. The pointer is compared before it is used, as the view may have gone
        // with its frame.
        if (!m_views.empty() && m_views.front() == v)
            RemoveView(v);
    }
    DeleteContents();
    m_bClosing = false;
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame)
{
    for (CView* v : m_views) {
        if (v->GetParentFrame() != pFrame)
            return TRUE;  // another frame still shows the document
    }
    return SaveModified();
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    std::string name = m_strPathName.empty() ? m_strTitle : m_strPathName;
    if (name.empty())
        name = "Untitled";
    switch (AfxMessageBox("Save changes to " + name + "?", MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        return DoFileSave();
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CDocument::DoFileSave()
{
    // A failed save leaves the modified flag set, and the FALSE passes through SaveModified and
    // CanCloseFrame to keep the frame open.
    if (!OnSaveDocument(m_strPathName))
        return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const std::string&)
{
    return FALSE;
}

void CDocument::PreCloseFrame(CFrameWnd*) {}
