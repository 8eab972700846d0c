/*
 * Runs what the If/Then test panes share: the tested bit, its state, the outcome and the outcome's
 * target. The ids of the bit and state controls come from the constructor, while outcome and
 * target use fixed ones. Picks go through the editor, and a new outcome also refills the target
 * box and shows or hides it.
 */
#include "app/motion/TestEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

BEGIN_MESSAGE_MAP(CTestEditPane, CActionEditPane)
ON_CBN_SELCHANGE(IDC_TEST_OUTCOME, &CTestEditPane::OnOutcomeChange)
ON_CBN_SELCHANGE(IDC_STEP_TARGET, &CTestEditPane::OnTargetChange)
END_MESSAGE_MAP()

CTestEditPane::CTestEditPane(UINT templateId, CWnd* parent, int bitId, int setId, int clearId)
    : CActionEditPane(templateId, parent),
      m_bitId(bitId),
      m_setId(setId),
      m_clearId(clearId)
{
    // Not static, because the ids are constructor arguments; a static array would keep those of
    // the first pane built.
    const int enabled[] = {bitId, setId, clearId, IDC_TEST_OUTCOME, IDC_STEP_TARGET};
    AddEnableControls(enabled, 5);
}

void CTestEditPane::OnInitPane()
{
    FillEnumCombo(kv_ii::TestEditor::kFieldBit, m_bitId, kEntryOrder);
    FillEnumCombo(kv_ii::TestEditor::kFieldOutcome, IDC_TEST_OUTCOME, kEntryOrder);
    FillEnumCombo(kv_ii::TestEditor::kFieldTarget, IDC_STEP_TARGET, kEntryOrder);
    ShowData();
}

void CTestEditPane::ShowData()
{
    SelectEnumInCombo(kv_ii::TestEditor::kFieldBit, m_bitId);
    ShowStateButtons(kv_ii::TestEditor::kFieldState, m_setId, m_clearId);
    SelectEnumInCombo(kv_ii::TestEditor::kFieldOutcome, IDC_TEST_OUTCOME);
    SelectEnumInCombo(kv_ii::TestEditor::kFieldTarget, IDC_STEP_TARGET);
    ShowTarget();
    CActionEditPane::ShowData();
}

void CTestEditPane::ShowTarget()
{
    // Without an editor the box is hidden; a TestEditor enables the field for the start-sequence
    // and jump outcomes.
    QVXDataEditor* editor = GetEditor();
    ShowControl(IDC_STEP_TARGET, editor != nullptr && editor->IsFieldEnabled(kv_ii::TestEditor::kFieldTarget));
}

void CTestEditPane::OnOutcomeChange()
{
    ApplyComboSelection(kv_ii::TestEditor::kFieldOutcome, IDC_TEST_OUTCOME);
    SelectEnumInCombo(kv_ii::TestEditor::kFieldOutcome, IDC_TEST_OUTCOME);
    // TestEditor resets the target when the outcome is set, so list and selection are read again
    // only after the new outcome is applied.
    FillEnumCombo(kv_ii::TestEditor::kFieldTarget, IDC_STEP_TARGET, kEntryOrder);
    SelectEnumInCombo(kv_ii::TestEditor::kFieldTarget, IDC_STEP_TARGET);
    ShowTarget();
}

void CTestEditPane::OnTargetChange()
{
    ApplyComboSelection(kv_ii::TestEditor::kFieldTarget, IDC_STEP_TARGET);
    ShowTarget();
}

// The message map above names neither the bit nor the state controls, so this handler and
// OnStateClicked need entries in a map that knows their ids.
void CTestEditPane::OnBitChange()
{
    ApplyComboSelection(kv_ii::TestEditor::kFieldBit, m_bitId);
}

void CTestEditPane::OnStateClicked()
{
    ApplyStateButtons(kv_ii::TestEditor::kFieldState, m_setId, m_clearId);
}
