/*
 * Provides the common part of the step panes: the comment edit, the group title and helpers for a
 * pair of state buttons and for showing controls. Values pass between the controls and the current
 * editor by field number, and a derived pane calls ShowData here to have the comment shown after
 * its own fields.
 */
#include "app/motion/ActionEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

BEGIN_MESSAGE_MAP(CActionEditPane, CQVXEditPane)
ON_EN_SETFOCUS(IDC_STEP_COMMENT, &CQVXSetupPane::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_STEP_COMMENT, &CActionEditPane::OnKillFocusComment)
END_MESSAGE_MAP()

CActionEditPane::CActionEditPane(UINT templateId, CWnd* parent)
    : CQVXEditPane(templateId, parent),
      m_templateId(templateId)
{
    RegisterStepResources();
    static const int tracked[] = {IDC_STEP_COMMENT};
    AddNumericEdits(tracked, 1);
}

int CActionEditPane::GetTemplateId()
{
    return static_cast<int>(m_templateId);
}

void CActionEditPane::OnInitPane()
{
    ShowData();
}

void CActionEditPane::ShowData()
{
    ShowComment();
}

void CActionEditPane::ShowComment()
{
    // Without an editor the edit is emptied, so the comment of an earlier step does not stay on
    // show.
    if (GetEditor() == nullptr) {
        SetDlgItemText(IDC_STEP_COMMENT, std::string());
        return;
    }
    ShowFieldString(kv_ii::ActionEditor::kFieldComment, IDC_STEP_COMMENT);
}

void CActionEditPane::SetGroupTitle(const std::string& text)
{
    SetDlgItemText(IDC_STEP_GROUP, text);
}

// Null when there is no editor or when it is not an action editor, so callers must check.
kv_ii::ActionEditor* CActionEditPane::GetActionEditor() const
{
    return dynamic_cast<kv_ii::ActionEditor*>(GetEditor());
}

void CActionEditPane::OnKillFocusComment()
{
    ApplyStringEdit(kv_ii::ActionEditor::kFieldComment, IDC_STEP_COMMENT);
}

void CActionEditPane::ShowStateButtons(int field, int setId, int clearId)
{
    int value = 0;
    // No editor, an unreadable field and any value other than 1 all count as clear, so exactly one
    // button of the pair ends up checked.
    const bool set = GetEditor() != nullptr && GetEditor()->GetEnum(field, value) && value == 1;
    CheckDlgButton(setId, set ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(clearId, set ? BST_UNCHECKED : BST_CHECKED);
}

void CActionEditPane::ApplyStateButtons(int field, int setId, int clearId)
{
    QVXDataEditor* editor = GetEditor();
    if (editor == nullptr) {
        return;
    }
    const int wanted = IsDlgButtonChecked(setId) == BST_CHECKED ? 1 : 0;
    int shown = 0;
    // A field that cannot be read counts as different. With 1 stored, a click on the clear button
    // gives wanted 0 against shown 1 and changes the field; a click on the set button changes
    // nothing.
    if (!editor->GetEnum(field, shown) || shown != wanted) {
        editor->ChangeEnum(field, wanted);
    }
    // Reads the field again, so the buttons follow what the editor holds even if the change was
    // not taken.
    ShowStateButtons(field, setId, clearId);
}

void CActionEditPane::ShowControl(int controlId, bool shown)
{
    if (CWnd* control = GetDlgItem(controlId)) {
        control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        // A shown control still stays disabled while the pane is disabled.
        control->EnableWindow(shown && IsPaneEnabled());
    }
}
