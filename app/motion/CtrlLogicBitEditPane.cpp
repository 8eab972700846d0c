/*
 * Connects the logic bit combo box and the set and clear buttons of a step pane to the fields of
 * its editor. Opening the pane fills the combo and shows the values; each change by the user is
 * applied to the editor and then read back into the controls.
 */
#include "app/motion/CtrlLogicBitEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

// Both buttons share one handler, since ApplyStateButtons works out the choice from the set button
// alone.
BEGIN_MESSAGE_MAP(CCtrlLogicBitEditPane, CActionEditPane)
ON_CBN_SELCHANGE(IDC_CTRL_LOGIC_BIT, &CCtrlLogicBitEditPane::OnBitChange)
ON_BN_CLICKED(IDC_CTRL_LOGIC_BIT_SET, &CCtrlLogicBitEditPane::OnStateClicked)
ON_BN_CLICKED(IDC_CTRL_LOGIC_BIT_CLEAR, &CCtrlLogicBitEditPane::OnStateClicked)
END_MESSAGE_MAP()

CCtrlLogicBitEditPane::CCtrlLogicBitEditPane(CWnd* parent) : CActionEditPane(IDD_CTRL_LOGIC_BIT_STEP, parent)
{
    static const int enabled[] = {IDC_CTRL_LOGIC_BIT, IDC_CTRL_LOGIC_BIT_SET, IDC_CTRL_LOGIC_BIT_CLEAR};
    AddEnableControls(enabled, 3);
}

void CCtrlLogicBitEditPane::OnInitPane()
{
    // The entries must be in the combo before ShowData can select one of them.
    FillEnumCombo(kv_ii::CtrlLogicBitEditor::kFieldBit, IDC_CTRL_LOGIC_BIT, kEntryOrder);
    ShowData();
}

void CCtrlLogicBitEditPane::ShowData()
{
    SelectEnumInCombo(kv_ii::CtrlLogicBitEditor::kFieldBit, IDC_CTRL_LOGIC_BIT);
    ShowStateButtons(kv_ii::CtrlLogicBitEditor::kFieldState, IDC_CTRL_LOGIC_BIT_SET, IDC_CTRL_LOGIC_BIT_CLEAR);
    CActionEditPane::ShowData();
}

void CCtrlLogicBitEditPane::OnBitChange()
{
    ApplyComboSelection(kv_ii::CtrlLogicBitEditor::kFieldBit, IDC_CTRL_LOGIC_BIT);
    // Selects the editor's value again, so the combo does not keep a choice the editor did not
    // take.
    SelectEnumInCombo(kv_ii::CtrlLogicBitEditor::kFieldBit, IDC_CTRL_LOGIC_BIT);
}

void CCtrlLogicBitEditPane::OnStateClicked()
{
    ApplyStateButtons(kv_ii::CtrlLogicBitEditor::kFieldState, IDC_CTRL_LOGIC_BIT_SET, IDC_CTRL_LOGIC_BIT_CLEAR);
}
