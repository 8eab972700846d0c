/*
 * Adapts the bit-wait pane to user bits: it supplies the dialog and the ids of the bit combo and
 * the two state buttons, and routes their messages to handlers inherited from CWaitBitEditPane,
 * one of them shared by both buttons.
 */
#include "app/motion/WaitUserBitEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

BEGIN_MESSAGE_MAP(CWaitUserBitEditPane, CWaitBitEditPane)
ON_CBN_SELCHANGE(IDC_STEP_BIT, &CWaitBitEditPane::OnBitChange)
ON_BN_CLICKED(IDC_STEP_BIT_SET, &CWaitBitEditPane::OnStateClicked)
ON_BN_CLICKED(IDC_STEP_BIT_CLEAR, &CWaitBitEditPane::OnStateClicked)
END_MESSAGE_MAP()

CWaitUserBitEditPane::CWaitUserBitEditPane(CWnd* parent)
    : CWaitBitEditPane(IDD_WAIT_USER_BIT_STEP, parent, IDC_STEP_BIT, IDC_STEP_BIT_SET, IDC_STEP_BIT_CLEAR)
{
}
