/*
 * Creates a document together with its frame and view from run-time classes, and keeps the list of
 * documents that belong to a template. OpenDocumentFile drives the sequence: document, frame,
 * content loaded or started new, then the first update of the frame. The list and each document's
 * back pointer are changed together in AddDocument and RemoveDocument. Bulk operations walk a copy
 * of the list, since closing or saving can change it.
 */
#include "platform/ui/DocTemplate.h"

#include <algorithm>

#include "platform/ui/CreateContext.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/WinApp.h"

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                           const CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource),
      m_pDocClass(pDocClass),
      m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass)
{
}

CDocTemplate::~CDocTemplate()
{
    // Documents that outlive their template forget it.
    for (CDocument* d : m_docs)
        d->m_pDocTemplate = nullptr;
}

BOOL CDocTemplate::GetDocString(std::string& text, DocStringIndex index) const
{
    text.clear();
    const std::string full = AfxLoadString(m_nIDResource);
    size_t start = 0;
    // Each pass skips one separator. For "\nScope" and docName (1), start moves to 1 and the rest,
    // "Scope", is returned; windowTitle (0) finds an empty string there and gives FALSE. An index
    // beyond the last string also gives FALSE.
    for (int i = 0; i < index; ++i) {
        start = full.find('\n', start);
        if (start == std::string::npos)
            return FALSE;
        ++start;
    }
    const size_t end = full.find('\n', start);
    text = full.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return !text.empty();
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass)
        return nullptr;
    // The cast gives null when the class creates no object or one that is not a document; nothing
    // is listed then.
    auto* doc = dynamic_cast<CDocument*>(m_pDocClass->CreateObject());
    if (doc)
        AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    if (!m_pFrameClass)
        return nullptr;
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    // The context carries the view class and the document to the frame, which is loaded with it
    // below.
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    auto* frame = dynamic_cast<CFrameWnd*>(m_pFrameClass->CreateObject());
    if (!frame)
        return nullptr;
    CWinApp* app = AfxGetApp();
    if (!frame->LoadFrame(m_nIDResource, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                          app ? app->m_pMainWnd : nullptr, &context)) {
        return nullptr;  // a frame that fails to load deletes itself
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
    // A frame that does not take the document's title shows the document's name.
    if (pFrame->GetWindowText().empty() && pDoc)
        pFrame->SetWindowText(pDoc->GetTitle());
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    std::string name;
    if (!GetDocString(name, docName) || name.empty())
        name = "Untitled";
    pDocument->SetTitle(name);
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    // Adding a document twice has no effect, so the list holds it once and one removal is enough.
    if (!pDoc || std::find(m_docs.begin(), m_docs.end(), pDoc) != m_docs.end())
        return;
    m_docs.push_back(pDoc);
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    auto it = std::find(m_docs.begin(), m_docs.end(), pDoc);
    if (it == m_docs.end())
        return;
    m_docs.erase(it);
    pDoc->m_pDocTemplate = nullptr;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // Closing one document may close others; work from a copy and re-check.
    const std::vector<CDocument*> docs = m_docs;
    for (CDocument* d : docs) {
        // The test compares pointer values only, so a document that is already gone is not
        // dereferenced.
        if (std::find(m_docs.begin(), m_docs.end(), d) != m_docs.end())
            d->OnCloseDocument();
    }
}

BOOL CDocTemplate::SaveAllModified()
{
    const std::vector<CDocument*> docs = m_docs;
    for (CDocument* d : docs) {
        // The first refusal stops the walk; modified documents before it have already been through
        // SaveModified.
        if (d->IsModified() && !d->SaveModified())
            return FALSE;
    }
    return TRUE;
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    // The document must survive a frame that fails half-way.
    const BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    // The flag is restored before the failure paths below, which count on closing the frame to
    // dispose of the document as well.
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        delete doc;
        return nullptr;
    }
    if (lpszPathName) {
        // A refusal closes the new frame, which closes the document with it.
        if (!doc->OnOpenDocument(lpszPathName)) {
            frame->DestroyWindow();
            return nullptr;
        }
        // The path is set only once the file has opened, whereas a new document gets its default
        // title before OnNewDocument, which may therefore replace it.
        doc->SetPathName(lpszPathName);
    } else {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            frame->DestroyWindow();
            return nullptr;
        }
    }
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
