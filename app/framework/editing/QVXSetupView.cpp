/*
 * Keeps a page and its child panes in step, so that validating, applying, enabling and closing the
 * page reaches the listed panes too. Edits in the view's own controls go through an EditTracker
 * and make the page pending. m_panes lists the panes that take part, while m_owned only decides
 * which are deleted with the view. RefreshEnables can only switch the view's own controls off, so
 * bringing them back needs an enabling step before it.
 */
#include "app/framework/editing/QVXSetupView.h"

#include <algorithm>

#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/editing/QVXSetupPane.h"

namespace {

constexpr UINT kEditCopy = 57634;
constexpr UINT kEditCut = 57635;
constexpr UINT kEditPaste = 57637;
constexpr UINT kEditUndo = 57643;

}  // namespace

BEGIN_MESSAGE_MAP(CQVXSetupView, CQVXFormView)
ON_WM_DESTROY()
ON_COMMAND(kEditCopy, &CQVXSetupView::OnEditCopy)
ON_COMMAND(kEditCut, &CQVXSetupView::OnEditCut)
ON_COMMAND(kEditPaste, &CQVXSetupView::OnEditPaste)
ON_COMMAND(kEditUndo, &CQVXSetupView::OnEditUndo)
ON_MESSAGE(WM_REFRESH_ENABLES, &CQVXSetupView::OnRefreshEnablesMessage)
END_MESSAGE_MAP()

CQVXSetupView::CQVXSetupView(UINT templateId, int viewKind) : CQVXFormView(templateId, viewKind) {}

CQVXSetupView::~CQVXSetupView()
{
    // Owned panes whose windows still exist are destroyed before they go.
    for (std::unique_ptr<CQVXSetupPane>& pane : m_owned) {
        if (pane->GetSafeHwnd() != nullptr) {
            pane->DestroyWindow();
        }
    }
}

void CQVXSetupView::OnCloseView() {}

bool CQVXSetupView::IsControlEnabled(int)
{
    return true;
}

void CQVXSetupView::ApplyChanges()
{
    // With panes A, B and C, if A's Apply removes B, the copy still holds B but the check below
    // skips it; a pane that A adds is not in the copy and waits for the next pass.
    for (CQVXSetupPane* pane : PanesNow()) {
        if (!IsChildPane(pane)) {
            continue;
        }
        // A failed pane does not end the loop, so the panes after it and OnApply still run.
        if (!pane->Apply()) {
            // The apply rule keeps the page pending and tells the user.
            ReportApplyFailure({});
        }
    }
    OnApply();
}

bool CQVXSetupView::Validate()
{
    // Pending edits are committed first so that the checks below run on committed input.
    CommitFocusedEdit();
    for (CQVXSetupPane* pane : m_panes) {
        pane->CommitFocusedEdit();
    }
    bool valid = true;
    for (CQVXSetupPane* pane : PanesNow()) {
        if (!IsChildPane(pane)) {
            continue;
        }
        // The call stands left of && so that a pane is checked even after an earlier one failed;
        // false followed by true still gives false.
        valid = pane->Validate() && valid;
    }
    valid = IsDataValid() && valid;
    // The valid flag is the conjunction of the panes and the view.
    SetValidFlag(valid);
    return valid;
}

void CQVXSetupView::Refresh()
{
    CQVXFormView::Refresh();
    RefreshEnables();
}

void CQVXSetupView::OnConnectionChanged(bool connected)
{
    const bool editable = IsEditable();
    // RefreshEnables never enables a listed control, so those allowed now are switched on before
    // the base handler runs.
    for (int id : m_tracker.EnableList()) {
        CWnd* control = GetDlgItem(id);
        if (control != nullptr && editable && IsControlEnabled(id)) {
            control->EnableWindow(TRUE);
        }
    }
    CQVXFormView::OnConnectionChanged(connected);
}

BOOL CQVXSetupView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg != nullptr && m_tracker.PreTranslateKey(pMsg->message, pMsg->wParam)) {
        return TRUE;
    }
    return CQVXFormView::PreTranslateMessage(pMsg);
}

void CQVXSetupView::AddNumericEdits(const int* ids, int count)
{
    m_tracker.AddNumericEdits(ids, count);
}

void CQVXSetupView::AddEnableControls(const int* ids, int count)
{
    m_tracker.AddEnableControls(ids, count);
}

bool CQVXSetupView::IsNumericEdit(int controlId) const
{
    return m_tracker.IsNumericEdit(controlId);
}

void CQVXSetupView::OnEditSetFocus()
{
    m_tracker.OnEditSetFocus();
}

void CQVXSetupView::OnEditChange()
{
    if (m_tracker.FocusedEditChanged()) {
        SetApplyState(true, 0);
    }
}

void CQVXSetupView::CommitFocusedEdit()
{
    m_tracker.CommitFocusedEdit();
}

void CQVXSetupView::ShowBalloon(int controlId, const std::string& title, const std::string& text)
{
    m_tracker.ShowBalloon(controlId, title, text);
}

bool CQVXSetupView::CheckNumberEntered(int controlId)
{
    return m_tracker.CheckNumberEntered(controlId);
}

void CQVXSetupView::ShowInputError(int controlId, const std::string& text)
{
    m_tracker.ShowInputError(controlId, text);
}

void CQVXSetupView::EnableControl(int controlId, bool enable)
{
    if (CWnd* control = GetDlgItem(controlId)) {
        control->EnableWindow(enable && IsEditable() && IsControlEnabled(controlId) ? TRUE : FALSE);
    }
}

void CQVXSetupView::EnableListedControls()
{
    for (int id : m_tracker.EnableList()) {
        if (CWnd* control = GetDlgItem(id)) {
            control->EnableWindow(TRUE);
        }
    }
}

void CQVXSetupView::RefreshEnables()
{
    const bool editable = IsEditable();
    for (int id : m_tracker.EnableList()) {
        CWnd* control = GetDlgItem(id);
        if (control != nullptr && control->IsWindowEnabled() && (!editable || !IsControlEnabled(id))) {
            control->EnableWindow(FALSE);
        }
    }
    for (CQVXSetupPane* pane : PanesNow()) {
        if (!IsChildPane(pane)) {
            continue;
        }
        // The enable state is set before ShowData so that a pane can still adjust single controls
        // while showing its data.
        pane->SetControlsEnabled(editable && IsControlEnabled(0));
        pane->ShowData();
    }
}

LRESULT CQVXSetupView::OnRefreshEnablesMessage(WPARAM, LPARAM)
{
    // On an editable page with listed controls 10 and 11, where IsControlEnabled refuses 11, both
    // are switched on and then 11 is switched off, whatever their state was before.
    EnableListedControls();
    RefreshEnables();
    return 0;
}

std::vector<CQVXSetupPane*> CQVXSetupView::PanesNow() const
{
    return m_panes;
}

bool CQVXSetupView::IsChildPane(const CQVXSetupPane* pane) const
{
    // Compares addresses without touching the pane, so it may be asked about a pane that has left
    // the list and been deleted.
    return std::find(m_panes.begin(), m_panes.end(), pane) != m_panes.end();
}

void CQVXSetupView::AddChildPane(CQVXSetupPane* pane)
{
    if (pane == nullptr) {
        return;
    }
    m_panes.push_back(pane);
    pane->SetParent(this);
    pane->SetControlsEnabled(IsEditable() && IsControlEnabled(0));
}

void CQVXSetupView::AddOwnedChildPane(CQVXSetupPane* pane)
{
    if (pane == nullptr) {
        return;
    }
    m_owned.emplace_back(pane);
    AddChildPane(pane);
}

void CQVXSetupView::RemoveChildPane(CQVXSetupPane* pane)
{
    auto found = std::find(m_panes.begin(), m_panes.end(), pane);
    if (found == m_panes.end()) {
        return;
    }
    // Taken off the list before OnClosePane, so a running pass skips it. An owned pane is not
    // deleted here; it stays in m_owned until the view goes.
    m_panes.erase(found);
    pane->OnClosePane();
}

void CQVXSetupView::OnDestroy()
{
    for (CQVXSetupPane* pane : PanesNow()) {
        if (IsChildPane(pane)) {
            pane->OnClosePane();
        }
    }
    OnCloseView();
    // This class's message map entry takes WM_DESTROY, so the base handler runs only through this
    // call.
    CQVXFormView::OnDestroy();
}

void CQVXSetupView::OnEditCopy()
{
    if (CWnd* edit = m_tracker.FocusedTrackedEdit()) {
        edit->SendMessage(WM_COPY, 0, 0);
    }
}

void CQVXSetupView::OnEditCut()
{
    if (CWnd* edit = m_tracker.FocusedTrackedEdit()) {
        edit->SendMessage(WM_CUT, 0, 0);
        // The cut has already been handled by the edit; OnEditChange lets the tracker decide
        // whether the page becomes pending.
        OnEditChange();
    }
}

void CQVXSetupView::OnEditPaste()
{
    if (CWnd* edit = m_tracker.FocusedTrackedEdit()) {
        edit->SendMessage(WM_PASTE, 0, 0);
        OnEditChange();
    }
}

void CQVXSetupView::OnEditUndo()
{
    if (CWnd* edit = m_tracker.FocusedTrackedEdit()) {
        edit->SendMessage(EM_UNDO, 0, 0);
        OnEditChange();
    }
}
