/*
 * Connects the dialog controls of an input test step to CTestEditPane. The constructor gives the
 * base the template, the combo and the two state buttons, and the message map routes those
 * controls to handlers the base already has.
 */
#include "app/motion/TestInputEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

// A control id changed here must be changed in the constructor call too, or the base would work on
// a different control from the one that sends the notification.
BEGIN_MESSAGE_MAP(CTestInputEditPane, CTestEditPane)
ON_CBN_SELCHANGE(IDC_STEP_INPUT, &CTestEditPane::OnBitChange)
ON_BN_CLICKED(IDC_STEP_INPUT_SET, &CTestEditPane::OnStateClicked)
ON_BN_CLICKED(IDC_STEP_INPUT_CLEAR, &CTestEditPane::OnStateClicked)
END_MESSAGE_MAP()

CTestInputEditPane::CTestInputEditPane(CWnd* parent)
    : CTestEditPane(IDD_TEST_INPUT_STEP, parent, IDC_STEP_INPUT, IDC_STEP_INPUT_SET, IDC_STEP_INPUT_CLEAR)
{
}
