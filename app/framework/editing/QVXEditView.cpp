/*
 * Connects a setup view to the one editor it owns and passes validation, apply and revert on to
 * it. When the editor reports success, the view clears its own apply state. Field display and
 * input run through the same field_glue functions as in CQVXEditPane, but with the view's tracker.
 */
#include "app/framework/editing/QVXEditView.h"

#include "app/framework/editing/FieldGlue.h"
#include "app/framework/editing/PrivateMessages.h"
#include "platform/ui/ComboBox.h"

BEGIN_MESSAGE_MAP(CQVXEditView, CQVXSetupView)
ON_MESSAGE(WM_SHOW_NOTICE, &CQVXEditView::OnShowNotice)
END_MESSAGE_MAP()

CQVXEditView::CQVXEditView(UINT templateId, int viewKind) : CQVXSetupView(templateId, viewKind) {}

CQVXEditView::~CQVXEditView()
{
    if (m_owned) {
        delete m_editor;
    }
}

void CQVXEditView::SetEditor(QVXDataEditor* editor)
{
    // Binding the same editor again must not delete it, or m_editor would point to freed memory.
    // Passing null deletes the owned editor and leaves the view with none.
    if (m_owned && m_editor != editor) {
        delete m_editor;
    }
    m_editor = editor;
    m_owned = editor != nullptr;
}

bool CQVXEditView::IsDataValid()
{
    // A view without an editor has nothing to refuse and counts as valid.
    return m_owned && m_editor != nullptr ? m_editor->Validate() : true;
}

void CQVXEditView::OnApply()
{
    if (!m_owned || m_editor == nullptr) {
        return;
    }
    // The apply state is cleared only on success; after a refusal this function leaves it as it
    // was and shows the editor's reason.
    if (m_editor->Apply()) {
        SetApplyState(false, 0);
    } else {
        field_glue::ShowApplyError(*m_editor);
    }
}

void CQVXEditView::OnRevert()
{
    // A false answer leaves the state alone here. The default Revert answers false but sends
    // WM_DATA_CHANGED with 0 to its bound window, so the state is updated by that message instead.
    if (m_owned && m_editor != nullptr && m_editor->Revert()) {
        SetApplyState(false, 0);
    }
}

void CQVXEditView::ShowFieldDouble(int field, int digits, const char* format, int controlId)
{
    double value = 0.0;
    const bool got = m_editor != nullptr && m_editor->GetDouble(field, value);
    SetDlgItemText(controlId, got ? field_glue::FormatFieldDouble(value, digits, format) : std::string());
}

void CQVXEditView::ShowFieldInt(int field, int controlId)
{
    int value = 0;
    const bool got = m_editor != nullptr && m_editor->GetInt(field, value);
    // A stored 0 shows as "0", while a failed read or a missing editor empties the control.
    SetDlgItemText(controlId, got ? std::to_string(value) : std::string());
}

void CQVXEditView::ShowEditorError(const std::string& title, int controlId)
{
    field_glue::ShowEditorError(m_editor, Tracker(), title, controlId);
}

void CQVXEditView::ShowNotice(int controlId)
{
    field_glue::ShowNotice(m_editor, Tracker(), controlId);
}

void CQVXEditView::ApplyDoubleEdit(int field, int controlId)
{
    field_glue::ApplyDoubleEdit(m_editor, Tracker(), field, controlId);
}

void CQVXEditView::ApplyIntEdit(int field, int controlId)
{
    field_glue::ApplyIntEdit(m_editor, Tracker(), field, controlId);
}

void CQVXEditView::SelectEnumInCombo(int field, int comboId)
{
    auto* combo = GetDlgItemAs<CComboBox>(comboId);
    if (combo != nullptr && m_editor != nullptr) {
        field_glue::SelectEnum(*m_editor, field, *combo);
    }
}

void CQVXEditView::ApplyComboSelection(int field, int comboId)
{
    // The final true skips a choice that equals the field's value, so merely reselecting it does
    // not count as a change.
    field_glue::ApplyComboSelection(m_editor, Tracker(), field, comboId, true);
}

void CQVXEditView::FillEnumCombo(int field, int comboId, int order)
{
    auto* combo = GetDlgItemAs<CComboBox>(comboId);
    if (combo != nullptr && m_editor != nullptr) {
        field_glue::FillEnum(*m_editor, field, *combo, order);
    }
}

LRESULT CQVXEditView::OnShowNotice(WPARAM wParam, LPARAM)
{
    ShowNotice(static_cast<int>(wParam));
    // The answer is 1 whether or not the editor had a notice waiting.
    return 1;
}
