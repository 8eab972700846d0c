/*
 * Connects one combo box to the target field of the step's editor. Initialization fills the combo
 * and then shows the current target; a user's choice goes to the editor at once and is read back.
 * The pane holds no target of its own.
 */
#include "app/motion/SeqStartEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

BEGIN_MESSAGE_MAP(CSeqStartEditPane, CActionEditPane)
ON_CBN_SELCHANGE(IDC_STEP_TARGET, &CSeqStartEditPane::OnTargetChange)
END_MESSAGE_MAP()

CSeqStartEditPane::CSeqStartEditPane(CWnd* parent) : CActionEditPane(IDD_SEQ_START_STEP, parent)
{
    static const int enabled[] = {IDC_STEP_TARGET};
    AddEnableControls(enabled, 1);
}

void CSeqStartEditPane::OnInitPane()
{
    // The entries have to exist before ShowData can select one of them.
    FillEnumCombo(kv_ii::SeqStartEditor::kFieldTarget, IDC_STEP_TARGET, kEntryOrder);
    ShowData();
}

void CSeqStartEditPane::ShowData()
{
    SelectEnumInCombo(kv_ii::SeqStartEditor::kFieldTarget, IDC_STEP_TARGET);
    CActionEditPane::ShowData();
}

void CSeqStartEditPane::OnTargetChange()
{
    ApplyComboSelection(kv_ii::SeqStartEditor::kFieldTarget, IDC_STEP_TARGET);
    // Selecting again from the editor makes the combo show what was really stored, even if the
    // choice was not accepted.
    SelectEnumInCombo(kv_ii::SeqStartEditor::kFieldTarget, IDC_STEP_TARGET);
}
