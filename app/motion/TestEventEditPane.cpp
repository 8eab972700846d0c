/*
 * Connects the dialog controls of an event test step to CTestEditPane. The constructor hands the
 * base the dialog template and control ids, and the message map sends the notifications of those
 * same controls to the base's handlers.
 */
#include "app/motion/TestEventEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

// The ids here must be the ones passed to the constructor. Both state buttons share one handler,
// and messages without an entry go on to CTestEditPane's map.
BEGIN_MESSAGE_MAP(CTestEventEditPane, CTestEditPane)
ON_CBN_SELCHANGE(IDC_STEP_EVENT, &CTestEditPane::OnBitChange)
ON_BN_CLICKED(IDC_TEST_EVENT_SET, &CTestEditPane::OnStateClicked)
ON_BN_CLICKED(IDC_TEST_EVENT_CLEAR, &CTestEditPane::OnStateClicked)
END_MESSAGE_MAP()

CTestEventEditPane::CTestEventEditPane(CWnd* parent)
    : CTestEditPane(IDD_TEST_EVENT_STEP, parent, IDC_STEP_EVENT, IDC_TEST_EVENT_SET, IDC_TEST_EVENT_CLEAR)
{
}
