/*
 * Pane for a wait on an event. One combo covers the whole condition, because each WaitEventEditor
 * entry combines the event with its operator value, so there are no state buttons. The base calls
 * the fill and show steps, and a user's choice goes back through OnEventChange.
 */
#include "app/motion/WaitEventEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

BEGIN_MESSAGE_MAP(CWaitEventEditPane, CWaitLimiterEditPane)
ON_CBN_SELCHANGE(IDC_STEP_EVENT, &CWaitEventEditPane::OnEventChange)
END_MESSAGE_MAP()

CWaitEventEditPane::CWaitEventEditPane(CWnd* parent) : CWaitLimiterEditPane(IDD_WAIT_EVENT_STEP, parent)
{
    static const int enabled[] = {IDC_STEP_EVENT};
    AddEnableControls(enabled, 1);
}

void CWaitEventEditPane::FillConditionCombos()
{
    // Uses kTextOrder where the bit pane uses kEntryOrder, so do not rely on a combo row being
    // equal to an entry's value.
    FillEnumCombo(kv_ii::WaitEventEditor::kFieldEvent, IDC_STEP_EVENT, kTextOrder);
}

void CWaitEventEditPane::ShowCondition()
{
    SelectEnumInCombo(kv_ii::WaitEventEditor::kFieldEvent, IDC_STEP_EVENT);
}

void CWaitEventEditPane::OnEventChange()
{
    ApplyComboSelection(kv_ii::WaitEventEditor::kFieldEvent, IDC_STEP_EVENT);
}
