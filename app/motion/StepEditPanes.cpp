/*
 * Maps a step editor's dialog template id to a newly made edit pane of the matching class. The one
 * function keeps no state: it hands the parent to the pane's constructor and returns the pane
 * through the common base type, so the caller can hold each kind in the same way.
 */
#include "app/motion/StepEditPanes.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

std::unique_ptr<CActionEditPane> CreateActionEditPane(int templateId, CWnd* parent)
{
    switch (templateId) {
    case IDD_WAIT_TIME_STEP:
        return std::make_unique<CWaitTimeEditPane>(parent);
    case IDD_WAIT_INPUT_STEP:
        return std::make_unique<CWaitInputEditPane>(parent);
    case IDD_CTRL_LOGIC_BIT_STEP:
        return std::make_unique<CCtrlLogicBitEditPane>(parent);
    case IDD_CTRL_OUTPUT_STEP:
        return std::make_unique<CCtrlOutputEditPane>(parent);
    case IDD_SEQ_START_STEP:
        return std::make_unique<CSeqStartEditPane>(parent);
    case IDD_ACTION_STEP:
        // The generic pane is the one class that is told its template id; the other constructors
        // take the parent alone.
        return std::make_unique<CActionEditPane>(IDD_ACTION_STEP, parent);
    case IDD_STEP_LABEL_STEP:
        return std::make_unique<CStepLabelEditPane>(parent);
    case IDD_STEP_JUMP_STEP:
        return std::make_unique<CStepJumpEditPane>(parent);
    case IDD_WAIT_USER_BIT_STEP:
        return std::make_unique<CWaitUserBitEditPane>(parent);
    case IDD_WAIT_EVENT_STEP:
        return std::make_unique<CWaitEventEditPane>(parent);
    case IDD_WAIT_VALUE_STEP:
        return std::make_unique<CWaitValueEditPane>(parent);
    case IDD_TEST_INPUT_STEP:
        return std::make_unique<CTestInputEditPane>(parent);
    case IDD_TEST_LOGIC_BIT_STEP:
        return std::make_unique<CTestLogicBitEditPane>(parent);
    case IDD_TEST_EVENT_STEP:
        return std::make_unique<CTestEventEditPane>(parent);
    default:
        // The caller has to test for null before it uses the pane, and a new step template gets a
        // pane only once it has a case here.
        return nullptr;
    }
}
