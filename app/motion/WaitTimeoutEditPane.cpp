/*
 * Lets the user switch a wait's time-out on, set its duration and choose an outcome and, where the
 * editor offers one, a target. The check box and outcome handlers apply the change to the editor
 * and then read the editor back, so the controls follow what it holds rather than what was
 * clicked. Whether a control is enabled or visible comes from the editor's IsFieldEnabled and is
 * worked out again after such changes.
 */
#include "app/motion/WaitTimeoutEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

BEGIN_MESSAGE_MAP(CWaitTimeoutEditPane, CQVXEditPane)
ON_BN_CLICKED(IDC_TIMEOUT_USED, &CWaitTimeoutEditPane::OnUsedClicked)
ON_EN_SETFOCUS(IDC_TIMEOUT_DURATION, &CQVXSetupPane::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_TIMEOUT_DURATION, &CWaitTimeoutEditPane::OnKillFocusDuration)
ON_CBN_SELCHANGE(IDC_TIMEOUT_ACTION, &CWaitTimeoutEditPane::OnOutcomeChange)
ON_CBN_SELCHANGE(IDC_TIMEOUT_TARGET, &CWaitTimeoutEditPane::OnTargetChange)
END_MESSAGE_MAP()

CWaitTimeoutEditPane::CWaitTimeoutEditPane(CWnd* parent) : CQVXEditPane(IDD_WAIT_TIMEOUT, parent)
{
    RegisterStepResources();
    static const int enabled[] = {IDC_TIMEOUT_USED, IDC_TIMEOUT_ACTION, IDC_TIMEOUT_TARGET};
    AddEnableControls(enabled, 3);
    static const int tracked[] = {IDC_TIMEOUT_DURATION};
    AddNumericEdits(tracked, 1);
}

int CWaitTimeoutEditPane::GetTemplateId()
{
    return static_cast<int>(IDD_WAIT_TIMEOUT);
}

void CWaitTimeoutEditPane::OnInitPane()
{
    // ShowData selects among these entries, so the combos have to be filled before it runs.
    FillEnumCombo(kv_ii::WaitLimiterEditor::kFieldOutcome, IDC_TIMEOUT_ACTION, kEntryOrder);
    FillEnumCombo(kv_ii::WaitLimiterEditor::kFieldTarget, IDC_TIMEOUT_TARGET, kEntryOrder);
}

void CWaitTimeoutEditPane::ShowData()
{
    int used = 0;
    // Without an editor, or when it cannot deliver the field, the box is shown unchecked.
    const bool checked =
        GetEditor() != nullptr && GetEditor()->GetEnum(kv_ii::WaitLimiterEditor::kFieldTimeoutUsed, used) && used == 1;
    CheckDlgButton(IDC_TIMEOUT_USED, checked ? BST_CHECKED : BST_UNCHECKED);
    ShowFieldInt(kv_ii::WaitLimiterEditor::kFieldTimeout, IDC_TIMEOUT_DURATION);
    SelectEnumInCombo(kv_ii::WaitLimiterEditor::kFieldOutcome, IDC_TIMEOUT_ACTION);
    SelectEnumInCombo(kv_ii::WaitLimiterEditor::kFieldTarget, IDC_TIMEOUT_TARGET);
    ShowStates();
}

void CWaitTimeoutEditPane::ShowStates()
{
    QVXDataEditor* editor = GetEditor();
    const bool paneEnabled = IsPaneEnabled();
    // A control is enabled only if both the pane and the editor's field are; without an editor it
    // is disabled.
    EnableControl(IDC_TIMEOUT_DURATION,
                  paneEnabled && editor != nullptr && editor->IsFieldEnabled(kv_ii::WaitLimiterEditor::kFieldTimeout));
    EnableControl(IDC_TIMEOUT_ACTION,
                  paneEnabled && editor != nullptr && editor->IsFieldEnabled(kv_ii::WaitLimiterEditor::kFieldOutcome));
    ShowTarget();
}

// A target that does not apply is hidden together with its label instead of greyed. In a disabled
// pane an applicable target stays visible but cannot be used.
void CWaitTimeoutEditPane::ShowTarget()
{
    QVXDataEditor* editor = GetEditor();
    const bool shown = editor != nullptr && editor->IsFieldEnabled(kv_ii::WaitLimiterEditor::kFieldTarget);
    for (int id : {IDC_TIMEOUT_TARGET_LABEL, IDC_TIMEOUT_TARGET}) {
        if (CWnd* control = GetDlgItem(id)) {
            control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
            control->EnableWindow(shown && IsPaneEnabled());
        }
    }
}

void CWaitTimeoutEditPane::OnUsedClicked()
{
    QVXDataEditor* editor = GetEditor();
    if (editor == nullptr) {
        return;
    }
    const int wanted = IsDlgButtonChecked(IDC_TIMEOUT_USED) == BST_CHECKED ? 1 : 0;
    int used = 0;
    // The editor is changed only if its state differs from the box or cannot be read, so a click
    // that alters nothing makes no edit.
    if (!editor->GetEnum(kv_ii::WaitLimiterEditor::kFieldTimeoutUsed, used) || used != wanted) {
        editor->ChangeEnum(kv_ii::WaitLimiterEditor::kFieldTimeoutUsed, wanted);
    }
    ShowFieldInt(kv_ii::WaitLimiterEditor::kFieldTimeout, IDC_TIMEOUT_DURATION);
    ShowStates();
}

void CWaitTimeoutEditPane::OnKillFocusDuration()
{
    ApplyIntEdit(kv_ii::WaitLimiterEditor::kFieldTimeout, IDC_TIMEOUT_DURATION);
}

void CWaitTimeoutEditPane::OnOutcomeChange()
{
    ApplyComboSelection(kv_ii::WaitLimiterEditor::kFieldOutcome, IDC_TIMEOUT_ACTION);
    // Selecting from the editor again puts the combo back on the outcome in force if the new one
    // was not taken.
    SelectEnumInCombo(kv_ii::WaitLimiterEditor::kFieldOutcome, IDC_TIMEOUT_ACTION);
    ShowStates();
    // The target entries come from the editor and may depend on the outcome, so they are rebuilt
    // after it is applied; the selection is then made in the new list.
    FillEnumCombo(kv_ii::WaitLimiterEditor::kFieldTarget, IDC_TIMEOUT_TARGET, kEntryOrder);
    SelectEnumInCombo(kv_ii::WaitLimiterEditor::kFieldTarget, IDC_TIMEOUT_TARGET);
    ShowTarget();
}

void CWaitTimeoutEditPane::OnTargetChange()
{
    ApplyComboSelection(kv_ii::WaitLimiterEditor::kFieldTarget, IDC_TIMEOUT_TARGET);
    ShowTarget();
}
