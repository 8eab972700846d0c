/*
 * Moves values between one editor's fields and a pane's controls. The Show functions read from the
 * editor into a control, while the edit and combo functions hand the editor and the pane's tracker
 * to field_glue, which is shared with CQVXEditView. The m_owned flag decides whether Validate,
 * Apply and the destructor act on the editor or leave it to its owner.
 */
#include "app/framework/editing/QVXEditPane.h"

#include "app/framework/editing/FieldGlue.h"
#include "app/framework/editing/PrivateMessages.h"
#include "platform/ui/ComboBox.h"

BEGIN_MESSAGE_MAP(CQVXEditPane, CQVXSetupPane)
ON_MESSAGE(WM_SHOW_NOTICE, &CQVXEditPane::OnShowNotice)
END_MESSAGE_MAP()

CQVXEditPane::CQVXEditPane(UINT templateId, CWnd* parent) : CQVXSetupPane(templateId, parent) {}

CQVXEditPane::~CQVXEditPane()
{
    if (m_owned) {
        delete m_editor;
    }
}

// The editor must come from new, because the pane's destructor deletes it.
void CQVXEditPane::AdoptEditor(QVXDataEditor* editor)
{
    m_editor = editor;
    m_owned = true;
}

QVXDataEditor* CQVXEditPane::SetEditor(QVXDataEditor* editor)
{
    m_editor = editor;
    m_owned = false;
    return editor;
}

bool CQVXEditPane::Validate()
{
    // A borrowed editor counts as valid here, so the pane does not hold up a commit that the
    // editor's owner has to judge.
    return m_owned && m_editor != nullptr ? m_editor->Validate() : true;
}

bool CQVXEditPane::Apply()
{
    if (!m_owned || m_editor == nullptr) {
        return true;
    }
    if (m_editor->Apply()) {
        return true;
    }
    field_glue::ShowApplyError(*m_editor);
    return false;
}

void CQVXEditPane::ShowFieldString(int field, int controlId)
{
    CWnd* control = GetDlgItem(controlId);
    std::string text;
    // When the read fails the control keeps its present text; the number versions below empty
    // theirs instead.
    if (control != nullptr && m_editor != nullptr && m_editor->GetString(field, text)) {
        control->SetWindowText(text);
    }
}

void CQVXEditPane::ShowFieldDouble(int field, int digits, const char* format, int controlId)
{
    double value = 0.0;
    const bool got = m_editor != nullptr && m_editor->GetDouble(field, value);
    // An empty control marks a value that could not be read, so it is not mistaken for a real 0.
    SetDlgItemText(controlId, got ? field_glue::FormatFieldDouble(value, digits, format) : std::string());
}

void CQVXEditPane::ShowFieldInt(int field, int controlId)
{
    int value = 0;
    const bool got = m_editor != nullptr && m_editor->GetInt(field, value);
    SetDlgItemText(controlId, got ? std::to_string(value) : std::string());
}

void CQVXEditPane::ApplyDoubleEdit(int field, int controlId)
{
    field_glue::ApplyDoubleEdit(m_editor, Tracker(), field, controlId);
}

void CQVXEditPane::ApplyIntEdit(int field, int controlId)
{
    field_glue::ApplyIntEdit(m_editor, Tracker(), field, controlId);
}

void CQVXEditPane::ApplyStringEdit(int field, int controlId)
{
    field_glue::ApplyStringEdit(m_editor, Tracker(), field, controlId);
}

// True means the value was accepted, perhaps with a notice to show. On false, the editor's error
// is shown at the control; without an error text the refusal stays silent.
bool CQVXEditPane::CheckFieldRange(int field, int controlId)
{
    if (m_editor == nullptr) {
        return false;
    }
    if (m_editor->CheckDoubleRange(field)) {
        ShowNotice(controlId);
        OnEditSetFocus();
        return true;
    }
    std::string error;
    // Taking the error also clears it in the editor, so a later check cannot show this text again.
    m_editor->TakeError(error);
    if (!error.empty()) {
        CWnd* control = GetDlgItem(controlId);
        // Focus moves only when it is elsewhere, which spares the control a needless round of
        // focus handling.
        if (control != nullptr && CWnd::GetFocus() != control) {
            control->SetFocus();
        }
        ShowInputError(controlId, error);
    }
    return false;
}

void CQVXEditPane::SelectEnumInCombo(int field, int comboId)
{
    auto* combo = GetDlgItemAs<CComboBox>(comboId);
    if (combo != nullptr && m_editor != nullptr) {
        field_glue::SelectEnum(*m_editor, field, *combo);
    }
}

void CQVXEditPane::ApplyComboSelection(int field, int comboId)
{
    // The final false applies the choice even when it equals the current value; the view passes
    // true to skip that case.
    field_glue::ApplyComboSelection(m_editor, Tracker(), field, comboId, false);
}

void CQVXEditPane::FillEnumCombo(int field, int comboId, int order)
{
    auto* combo = GetDlgItemAs<CComboBox>(comboId);
    if (combo != nullptr && m_editor != nullptr) {
        field_glue::FillEnum(*m_editor, field, *combo, order);
    }
}

void CQVXEditPane::ShowEditorError(const std::string& title, int controlId)
{
    field_glue::ShowEditorError(m_editor, Tracker(), title, controlId);
}

void CQVXEditPane::ShowNotice(int controlId)
{
    field_glue::ShowNotice(m_editor, Tracker(), controlId);
}

LRESULT CQVXEditPane::OnShowNotice(WPARAM wParam, LPARAM)
{
    // wParam carries the id of the control at which the notice appears.
    ShowNotice(static_cast<int>(wParam));
    return 1;
}
