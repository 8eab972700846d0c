/*
 * Connects the output combo box and the set and clear buttons of a step pane to the fields of its
 * editor. The combo is filled once when the pane opens, ShowData brings the controls in line with
 * the editor, and the two handlers carry the user's choices back.
 */
#include "app/motion/CtrlOutputEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

BEGIN_MESSAGE_MAP(CCtrlOutputEditPane, CActionEditPane)
ON_CBN_SELCHANGE(IDC_CTRL_OUTPUT, &CCtrlOutputEditPane::OnBitChange)
ON_BN_CLICKED(IDC_CTRL_OUTPUT_SET, &CCtrlOutputEditPane::OnStateClicked)
ON_BN_CLICKED(IDC_CTRL_OUTPUT_CLEAR, &CCtrlOutputEditPane::OnStateClicked)
END_MESSAGE_MAP()

CCtrlOutputEditPane::CCtrlOutputEditPane(CWnd* parent) : CActionEditPane(IDD_CTRL_OUTPUT_STEP, parent)
{
    static const int enabled[] = {IDC_CTRL_OUTPUT, IDC_CTRL_OUTPUT_SET, IDC_CTRL_OUTPUT_CLEAR};
    // The count must match the array above, so a control added there needs a higher number here.
    AddEnableControls(enabled, 3);
}

void CCtrlOutputEditPane::OnInitPane()
{
    // Filling comes before ShowData, which selects among the entries.
    FillEnumCombo(kv_ii::CtrlOutputEditor::kFieldBit, IDC_CTRL_OUTPUT, kEntryOrder);
    ShowData();
}

void CCtrlOutputEditPane::ShowData()
{
    SelectEnumInCombo(kv_ii::CtrlOutputEditor::kFieldBit, IDC_CTRL_OUTPUT);
    ShowStateButtons(kv_ii::CtrlOutputEditor::kFieldState, IDC_CTRL_OUTPUT_SET, IDC_CTRL_OUTPUT_CLEAR);
    // The base adds the comment, which it shows as empty when there is no editor.
    CActionEditPane::ShowData();
}

void CCtrlOutputEditPane::OnBitChange()
{
    ApplyComboSelection(kv_ii::CtrlOutputEditor::kFieldBit, IDC_CTRL_OUTPUT);
}

void CCtrlOutputEditPane::OnStateClicked()
{
    ApplyStateButtons(kv_ii::CtrlOutputEditor::kFieldState, IDC_CTRL_OUTPUT_SET, IDC_CTRL_OUTPUT_CLEAR);
}
