/*
 * Shows and edits the single duration of a wait step: the edit box is filled from the editor's
 * time field and written back to it when the box loses the focus.
 */
#include "app/motion/WaitTimeEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

BEGIN_MESSAGE_MAP(CWaitTimeEditPane, CActionEditPane)
ON_EN_SETFOCUS(IDC_WAIT_TIME, &CQVXSetupPane::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_WAIT_TIME, &CWaitTimeEditPane::OnKillFocusTime)
END_MESSAGE_MAP()

CWaitTimeEditPane::CWaitTimeEditPane(CWnd* parent) : CActionEditPane(IDD_WAIT_TIME_STEP, parent)
{
    static const int tracked[] = {IDC_WAIT_TIME};
    // The second argument is the number of ids in the array, so the two have to change together.
    AddNumericEdits(tracked, 1);
}

void CWaitTimeEditPane::ShowData()
{
    ShowFieldInt(kv_ii::WaitTimeEditor::kFieldTime, IDC_WAIT_TIME);
    CActionEditPane::ShowData();
}

void CWaitTimeEditPane::OnKillFocusTime()
{
    ApplyIntEdit(kv_ii::WaitTimeEditor::kFieldTime, IDC_WAIT_TIME);
}
