/*
 * Runs the input side of a settings pane by passing edit, number and balloon work to an
 * EditTracker and keeping the group's enable state itself. Its enable methods switch a control on
 * only when the pane flag and IsControlEnabled both agree. A real edit is not stored here but
 * reported to the parent window, while derived panes supply showing, validating and applying.
 */
#include "app/framework/editing/QVXSetupPane.h"

#include "app/framework/editing/PrivateMessages.h"

BEGIN_MESSAGE_MAP(CQVXSetupPane, CDialogEx)
END_MESSAGE_MAP()

CQVXSetupPane::CQVXSetupPane(UINT templateId, CWnd* parent) : CDialogEx(templateId, parent), m_templateId(templateId) {}

BOOL CQVXSetupPane::CreatePane(CWnd* parent)
{
    return Create(m_templateId, parent);
}

void CQVXSetupPane::OnInitPane() {}

void CQVXSetupPane::OnClosePane() {}

bool CQVXSetupPane::IsControlEnabled(int)
{
    return true;
}

void CQVXSetupPane::AddNumericEdits(const int* ids, int count)
{
    m_tracker.AddNumericEdits(ids, count);
}

void CQVXSetupPane::AddEnableControls(const int* ids, int count)
{
    m_tracker.AddEnableControls(ids, count);
}

void CQVXSetupPane::SetControlsEnabled(bool enable)
{
    // Kept in the member so that a later EnableControl cannot switch a control on while the pane
    // is off.
    m_paneEnabled = enable;
    for (int id : m_tracker.EnableList()) {
        if (CWnd* control = GetDlgItem(id)) {
            control->EnableWindow(m_paneEnabled && IsControlEnabled(id) ? TRUE : FALSE);
        }
    }
}

void CQVXSetupPane::EnableControl(int controlId, bool enable)
{
    if (CWnd* control = GetDlgItem(controlId)) {
        control->EnableWindow(enable && m_paneEnabled && IsControlEnabled(controlId) ? TRUE : FALSE);
    }
}

bool CQVXSetupPane::IsNumericEdit(int controlId) const
{
    return m_tracker.IsNumericEdit(controlId);
}

void CQVXSetupPane::OnEditSetFocus()
{
    m_tracker.OnEditSetFocus();
}

void CQVXSetupPane::OnEditChange()
{
    if (!m_tracker.FocusedEditChanged()) {
        return;
    }
    if (CWnd* parent = GetParent()) {
        // The parent has handled the change by the time this call returns.
        parent->SendMessage(WM_DATA_CHANGED, 1, 0);
    }
}

bool CQVXSetupPane::CheckNumberEntered(int controlId)
{
    return m_tracker.CheckNumberEntered(controlId);
}

void CQVXSetupPane::CommitFocusedEdit()
{
    m_tracker.CommitFocusedEdit();
}

void CQVXSetupPane::ShowBalloon(int controlId, const std::string& title, const std::string& text)
{
    m_tracker.ShowBalloon(controlId, title, text);
}

void CQVXSetupPane::ShowInputError(int controlId, const std::string& text)
{
    m_tracker.ShowInputError(controlId, text);
}

BOOL CQVXSetupPane::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg != nullptr && m_tracker.PreTranslateKey(pMsg->message, pMsg->wParam)) {
        return TRUE;
    }
    return CDialogEx::PreTranslateMessage(pMsg);
}

BOOL CQVXSetupPane::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    // Comes after the base call and still inside window creation, so OnInitPane can reach the
    // controls before CreatePane returns.
    OnInitPane();
    return result;
}
