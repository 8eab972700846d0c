/*
 * Passes the document's open and save commands to the application object, which does the project
 * file work, and settles a form view's pending changes. Without an application the commands do
 * nothing and OnOpenDocument returns FALSE. SaveModified takes the answer from the main frame, has
 * the view validate, and then either keeps the changes in the project or applies them through
 * DoSave; FALSE means they are not settled.
 */
#include "app/shell/Kavelin300Doc.h"

#include "app/framework/editing/QVXFormView.h"
#include "app/shell/Kavelin300App.h"
#include "app/shell/MainFrame.h"

IMPLEMENT_DYNCREATE(CKavelin300Doc)

BEGIN_MESSAGE_MAP(CKavelin300Doc, CDocument)
ON_COMMAND(57601, &CKavelin300Doc::OnFileOpen)
ON_COMMAND(57603, &CKavelin300Doc::OnFileSave)
ON_COMMAND(57604, &CKavelin300Doc::OnFileSaveAs)
END_MESSAGE_MAP()

CKavelin300Doc::CKavelin300Doc() = default;

CKavelin300Doc::~CKavelin300Doc() = default;

BOOL CKavelin300Doc::OnOpenDocument(const char* lpszPathName)
{
    CKavelin300App* app = GetApp();
    if (!app || !lpszPathName)
        return FALSE;
    return app->OpenProjectFile(lpszPathName, false);
}

void CKavelin300Doc::OnFileOpen()
{
    if (CKavelin300App* app = GetApp())
        app->ShowOpenProjectDialog();
}

void CKavelin300Doc::OnFileSave()
{
    if (CKavelin300App* app = GetApp())
        app->SaveProjectFile(false);
}

void CKavelin300Doc::OnFileSaveAs()
{
    if (CKavelin300App* app = GetApp())
        app->SaveProjectFile(true);
}

BOOL CKavelin300Doc::DoSave(const std::string&, BOOL)
{
    // Both arguments are ignored: what gets saved is the first view's pending edits, not a file.
    // The cast gives null for a missing view as well as for one of another class.
    auto* view = dynamic_cast<CQVXFormView*>(GetFirstView());
    if (!view)
        return FALSE;
    // A write that fails is told by the view's apply and keeps it pending.
    return view->ApplyAndReport() && !view->IsModified();
}

BOOL CKavelin300Doc::SaveModified()
{
    auto* view = dynamic_cast<CQVXFormView*>(GetFirstView());
    if (!view)
        return CDocument::SaveModified();
    if (!IsModified())
        return TRUE;
    CKavelin300App* app = GetApp();
    CMainFrame* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;

    int answer = IDOK;
    bool keep = false;
    bool saveProject = false;
    bool store = false;
    if (!frame || frame->IsAutoApply()) {
        // Auto Apply answers Yes without a question.
        if (view->IsProjectOnly()) {
            // keep and saveProject both stay false on this path, so the method returns TRUE
            // further down without validating or applying.
            view->SetPendingFlag(false);
        } else {
            keep = true;
        }
    } else {
        answer = frame->RunSaveDialog(GetTitle(), true, false, false, m_saveAndStore != 0);
        keep = frame->GetKeepAnswer();
        saveProject = frame->GetSaveProjectAnswer();
        store = frame->GetStoreAnswer();
    }
    if (answer == IDNO)
        return view->RevertProjectOnly();
    // Any answer other than OK and No, such as Cancel, leaves the pending changes as they are.
    if (answer != IDOK)
        return FALSE;
    if (!keep && !saveProject)
        return TRUE;
    if (!view->Validate())
        return FALSE;
    // A project-only view keeps its changes in the project; the others apply
    // them. Either counts as done when the view is no longer pending.
    if (view->IsProjectOnly()) {
        view->ApplyOrKeep();
        if (view->IsModified())
            return FALSE;
    } else if (!DoSave(GetPathName())) {
        return FALSE;
    }
    // Reached only once the view is no longer pending, so a failed apply is not followed by a save
    // or store.
    if (m_saveAndStore && frame)
        frame->SaveAndStore(saveProject, store);
    return TRUE;
}
