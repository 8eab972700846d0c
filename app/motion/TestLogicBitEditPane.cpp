/*
 * Connects the dialog controls of a logic bit test step to CTestEditPane. The template and control
 * ids go to the base through the constructor, and the message map sends the notifications of the
 * same controls to the base's handlers.
 */
#include "app/motion/TestLogicBitEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

// The combo and both buttons must have the same ids here and in the constructor call. The two
// buttons share one handler.
BEGIN_MESSAGE_MAP(CTestLogicBitEditPane, CTestEditPane)
ON_CBN_SELCHANGE(IDC_STEP_BIT, &CTestEditPane::OnBitChange)
ON_BN_CLICKED(IDC_STEP_BIT_SET, &CTestEditPane::OnStateClicked)
ON_BN_CLICKED(IDC_STEP_BIT_CLEAR, &CTestEditPane::OnStateClicked)
END_MESSAGE_MAP()

CTestLogicBitEditPane::CTestLogicBitEditPane(CWnd* parent)
    : CTestEditPane(IDD_TEST_LOGIC_BIT_STEP, parent, IDC_STEP_BIT, IDC_STEP_BIT_SET, IDC_STEP_BIT_CLEAR)
{
}
