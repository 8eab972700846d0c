/*
 * Connects the dialog controls of an input wait step to CWaitBitEditPane. The constructor passes
 * the ids to the base, which stores them for filling, showing and applying, while the message map
 * sends the controls' notifications to the base's handlers.
 */
#include "app/motion/WaitInputEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

// These must be the ids the constructor passes on, since the handlers read the stored ids and not
// the sender.
BEGIN_MESSAGE_MAP(CWaitInputEditPane, CWaitBitEditPane)
ON_CBN_SELCHANGE(IDC_STEP_INPUT, &CWaitBitEditPane::OnBitChange)
ON_BN_CLICKED(IDC_STEP_INPUT_SET, &CWaitBitEditPane::OnStateClicked)
ON_BN_CLICKED(IDC_STEP_INPUT_CLEAR, &CWaitBitEditPane::OnStateClicked)
END_MESSAGE_MAP()

CWaitInputEditPane::CWaitInputEditPane(CWnd* parent)
    : CWaitBitEditPane(IDD_WAIT_INPUT_STEP, parent, IDC_STEP_INPUT, IDC_STEP_INPUT_SET, IDC_STEP_INPUT_CLEAR)
{
}
