/*
 * Edits the condition of a wait on a value: the source, the comparison and the value to compare
 * with, shown beside its units. It plugs into CWaitLimiterEditPane through two overrides, one
 * filling the combos and one showing the condition. The source determines the units and scaling of
 * the value, so a new source shows the value again, while a new comparison does not.
 */
#include "app/motion/WaitValueEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

BEGIN_MESSAGE_MAP(CWaitValueEditPane, CWaitLimiterEditPane)
ON_CBN_SELCHANGE(IDC_WAIT_VALUE_SOURCE, &CWaitValueEditPane::OnSourceChange)
ON_CBN_SELCHANGE(IDC_WAIT_VALUE_COMPARE, &CWaitValueEditPane::OnCompareChange)
ON_EN_SETFOCUS(IDC_WAIT_VALUE, &CQVXSetupPane::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_WAIT_VALUE, &CWaitValueEditPane::OnKillFocusValue)
END_MESSAGE_MAP()

CWaitValueEditPane::CWaitValueEditPane(CWnd* parent) : CWaitLimiterEditPane(IDD_WAIT_VALUE_STEP, parent)
{
    static const int enabled[] = {IDC_WAIT_VALUE_SOURCE, IDC_WAIT_VALUE_COMPARE};
    AddEnableControls(enabled, 2);
    static const int tracked[] = {IDC_WAIT_VALUE};
    AddNumericEdits(tracked, 1);
}

void CWaitValueEditPane::FillConditionCombos()
{
    FillEnumCombo(kv_ii::WaitValueEditor::kFieldSource, IDC_WAIT_VALUE_SOURCE, kTextOrder);
    FillEnumCombo(kv_ii::WaitValueEditor::kFieldCompare, IDC_WAIT_VALUE_COMPARE, kEntryOrder);
}

void CWaitValueEditPane::ShowCondition()
{
    SelectEnumInCombo(kv_ii::WaitValueEditor::kFieldSource, IDC_WAIT_VALUE_SOURCE);
    SelectEnumInCombo(kv_ii::WaitValueEditor::kFieldCompare, IDC_WAIT_VALUE_COMPARE);
    ShowValue();
}

void CWaitValueEditPane::ShowValue()
{
    // The format gives at most eight significant digits: 123.4567891 becomes 123.45679.
    ShowFieldDouble(kv_ii::WaitValueEditor::kFieldValue, 8, "%12.8g", IDC_WAIT_VALUE);
    std::string units;
    if (GetEditor() != nullptr) {
        GetEditor()->GetFieldUnits(kv_ii::WaitValueEditor::kFieldValue, units);
    }
    // Without an editor the string is still empty, which clears the label.
    SetDlgItemText(IDC_WAIT_VALUE_UNITS, units);
}

void CWaitValueEditPane::OnSourceChange()
{
    ApplyComboSelection(kv_ii::WaitValueEditor::kFieldSource, IDC_WAIT_VALUE_SOURCE);
    // Reading the source back returns the combo to the one in force if the change was refused.
    SelectEnumInCombo(kv_ii::WaitValueEditor::kFieldSource, IDC_WAIT_VALUE_SOURCE);
    ShowValue();
}

void CWaitValueEditPane::OnCompareChange()
{
    ApplyComboSelection(kv_ii::WaitValueEditor::kFieldCompare, IDC_WAIT_VALUE_COMPARE);
    SelectEnumInCombo(kv_ii::WaitValueEditor::kFieldCompare, IDC_WAIT_VALUE_COMPARE);
}

void CWaitValueEditPane::OnKillFocusValue()
{
    ApplyDoubleEdit(kv_ii::WaitValueEditor::kFieldValue, IDC_WAIT_VALUE);
    // A refusal keeps the typed text in the edit with its balloon.
    if (!GetDlgItem(IDC_WAIT_VALUE)->GetBalloonTip().visible) {
        // Showing the value again replaces the typed text with the stored value, which for a
        // position source has been rounded to the count grid.
        ShowValue();
    }
}
