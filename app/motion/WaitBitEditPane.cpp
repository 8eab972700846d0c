/*
 * Shared behaviour for wait panes that choose one bit and its state. The control ids arrive
 * through the constructor, and the fill, show and apply steps pass them on with the matching
 * WaitBitEditor field.
 */
#include "app/motion/WaitBitEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

// Empty because the control ids are known only at run time here, while map entries are fixed. A
// derived pane lists its own ids and names OnBitChange and OnStateClicked, which must stay public
// for that.
BEGIN_MESSAGE_MAP(CWaitBitEditPane, CWaitLimiterEditPane)
END_MESSAGE_MAP()

CWaitBitEditPane::CWaitBitEditPane(UINT templateId, CWnd* parent, int bitId, int setId, int clearId)
    : CWaitLimiterEditPane(templateId, parent),
      m_bitId(bitId),
      m_setId(setId),
      m_clearId(clearId)
{
    const int enabled[] = {bitId, setId, clearId};
    AddEnableControls(enabled, 3);
}

void CWaitBitEditPane::FillConditionCombos()
{
    FillEnumCombo(kv_ii::WaitBitEditor::kFieldBit, m_bitId, kEntryOrder);
}

void CWaitBitEditPane::ShowCondition()
{
    SelectEnumInCombo(kv_ii::WaitBitEditor::kFieldBit, m_bitId);
    ShowStateButtons(kv_ii::WaitBitEditor::kFieldState, m_setId, m_clearId);
}

void CWaitBitEditPane::OnBitChange()
{
    ApplyComboSelection(kv_ii::WaitBitEditor::kFieldBit, m_bitId);
}

// Serves both radio buttons: it passes both ids on, so it need not know which one was clicked.
void CWaitBitEditPane::OnStateClicked()
{
    ApplyStateButtons(kv_ii::WaitBitEditor::kFieldState, m_setId, m_clearId);
}
