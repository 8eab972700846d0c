/*
 * Shows a label step's name in an edit box and writes it back when the box loses focus. Typing
 * alone does not change the step, since the text is applied in OnKillFocusLabel. Gaining focus is
 * left to the handler of CQVXSetupPane.
 */
#include "app/motion/StepLabelEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

BEGIN_MESSAGE_MAP(CStepLabelEditPane, CActionEditPane)
ON_EN_SETFOCUS(IDC_STEP_LABEL, &CQVXSetupPane::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_STEP_LABEL, &CStepLabelEditPane::OnKillFocusLabel)
END_MESSAGE_MAP()

CStepLabelEditPane::CStepLabelEditPane(CWnd* parent) : CActionEditPane(IDD_STEP_LABEL_STEP, parent)
{
    static const int tracked[] = {IDC_STEP_LABEL};
    AddNumericEdits(tracked, 1);
}

void CStepLabelEditPane::ShowData()
{
    ShowFieldString(kv_ii::StepLabelEditor::kFieldLabel, IDC_STEP_LABEL);
    CActionEditPane::ShowData();
}

void CStepLabelEditPane::OnKillFocusLabel()
{
    ApplyStringEdit(kv_ii::StepLabelEditor::kFieldLabel, IDC_STEP_LABEL);
}
