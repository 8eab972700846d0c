/*
 * Lets the user pick the label a jump step goes to. The combo box is filled when the pane is set
 * up; showing the step and taking a new pick then both go through the editor's target field.
 */
#include "app/motion/StepJumpEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

BEGIN_MESSAGE_MAP(CStepJumpEditPane, CActionEditPane)
ON_CBN_SELCHANGE(IDC_STEP_TARGET, &CStepJumpEditPane::OnTargetChange)
END_MESSAGE_MAP()

CStepJumpEditPane::CStepJumpEditPane(CWnd* parent) : CActionEditPane(IDD_STEP_JUMP_STEP, parent)
{
    static const int enabled[] = {IDC_STEP_TARGET};
    AddEnableControls(enabled, 1);
}

void CStepJumpEditPane::OnInitPane()
{
    // Sorted by the label texts; the item data keep the list positions.
    FillEnumCombo(kv_ii::StepJumpEditor::kFieldTarget, IDC_STEP_TARGET, kTextOrder);
    // The entries must be in the box before the current target can be selected.
    ShowData();
}

void CStepJumpEditPane::ShowData()
{
    SelectEnumInCombo(kv_ii::StepJumpEditor::kFieldTarget, IDC_STEP_TARGET);
    CActionEditPane::ShowData();
}

void CStepJumpEditPane::OnTargetChange()
{
    ApplyComboSelection(kv_ii::StepJumpEditor::kFieldTarget, IDC_STEP_TARGET);
    // Selects again from the editor, so the box shows the target the step holds after the pick.
    SelectEnumInCombo(kv_ii::StepJumpEditor::kFieldTarget, IDC_STEP_TARGET);
}
