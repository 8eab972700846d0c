#include "app/framework/editing/QVXEditPane.h"

#include "app/framework/editing/FieldGlue.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/units/NumberText.h"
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
    return m_owned && m_editor != nullptr ? m_editor->Validate() : true;
}

bool CQVXEditPane::Apply()
{
    return m_owned && m_editor != nullptr ? m_editor->Apply() : true;
}

void CQVXEditPane::ShowFieldString(int field, int controlId)
{
    CWnd* control = GetDlgItem(controlId);
    std::string text;
    if (control != nullptr && m_editor != nullptr && m_editor->GetString(field, text)) {
        control->SetWindowText(text);
    }
}

void CQVXEditPane::ShowFieldDouble(int field, int digits, const char* format, int controlId)
{
    double value = 0.0;
    const bool got = m_editor != nullptr && m_editor->GetDouble(field, value);
    SetDlgItemText(controlId, got ? field_glue::FormatFieldDouble(value, digits, format) : std::string());
}

void CQVXEditPane::ShowFieldInt(int field, int controlId)
{
    int value = 0;
    const bool got = m_editor != nullptr && m_editor->GetInt(field, value);
    SetDlgItemText(controlId, got ? std::to_string(value) : std::string());
}

void CQVXEditPane::AfterChange(bool accepted, int controlId)
{
    if (accepted) {
        ShowNotice(controlId);
        OnEditSetFocus();
        return;
    }
    std::string error;
    m_editor->TakeError(error);
    if (!error.empty()) {
        ShowInputError(controlId, error);
    }
}

void CQVXEditPane::ApplyDoubleEdit(int field, int controlId)
{
    if (m_editor == nullptr || GetDlgItem(controlId) == nullptr || !CheckNumberEntered(controlId)) {
        return;
    }
    double value = 0.0;
    EditTracker::ReadNumber(GetDlgItemText(controlId), value);
    AfterChange(m_editor->ChangeDouble(field, value), controlId);
}

void CQVXEditPane::ApplyIntEdit(int field, int controlId)
{
    if (m_editor == nullptr || GetDlgItem(controlId) == nullptr || !CheckNumberEntered(controlId)) {
        return;
    }
    int value = 0;
    if (!EditTracker::ReadInteger(GetDlgItemText(controlId), value)) {
        ShowInputError(controlId, "Please enter a valid number.");
        return;
    }
    AfterChange(m_editor->ChangeInt(field, value), controlId);
}

void CQVXEditPane::ApplyStringEdit(int field, int controlId)
{
    if (m_editor == nullptr || GetDlgItem(controlId) == nullptr) {
        return;
    }
    const std::string text = GetDlgItemText(controlId);
    std::string current;
    if (m_editor->GetString(field, current) && current == text) {
        return;
    }
    AfterChange(m_editor->ChangeString(field, text), controlId);
}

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
    m_editor->TakeError(error);
    if (!error.empty()) {
        CWnd* control = GetDlgItem(controlId);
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
    auto* combo = GetDlgItemAs<CComboBox>(comboId);
    if (combo == nullptr || m_editor == nullptr) {
        return;
    }
    const int index = combo->GetCurSel();
    if (index < 0) {
        return;
    }
    m_editor->ChangeEnum(field, static_cast<int>(combo->GetItemData(index)));
    ShowNotice(comboId);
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
    if (m_editor == nullptr) {
        return;
    }
    std::string error;
    m_editor->TakeError(error);
    ShowBalloon(controlId, title, error);
}

void CQVXEditPane::ShowNotice(int controlId)
{
    if (m_editor == nullptr || !m_editor->HasNotice()) {
        return;
    }
    m_editor->SetModified(true);
    std::string notice;
    m_editor->TakeNotice(notice);
    ShowBalloon(controlId, "Data Modified", notice);
}

LRESULT CQVXEditPane::OnShowNotice(WPARAM wParam, LPARAM)
{
    ShowNotice(static_cast<int>(wParam));
    return 1;
}
