/*
 * Sets up the digital I/O page for outputs: the base class does the work, while this code gives it
 * a template, control ids, signal kind and title, and routes two list notifications to base
 * handlers.
 */
#include "app/config/IO_DigitalOutputsView.h"

#include "app/events/IoFunctionCatalog.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/ControlSignal.h"
#include "app/resources/DigitalIOResources.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {

CDigitalIOView::Kind OutputsKind()
{
    // Must come before the template id is returned, because the base constructor receives that id
    // as soon as this function ends.
    EnsureDigitalIOResources();
    return {IDD_DIGITAL_OUTPUTS_VIEW,
            IDC_DO_FUNCTIONS,
            IDC_DO_ASSIGNMENTS,
            qvx_drive::kSignalDigitalOutput,
            qvx_drive::ControlBoardSettings::kIoDigitalOutputs,
            qvx_events::kOutputFunction,
            "Digital Outputs",
            CIO_DigitalOutputsView::kHelpTopic};
}

}  // namespace

IMPLEMENT_DYNCREATE(CIO_DigitalOutputsView)

BEGIN_MESSAGE_MAP(CIO_DigitalOutputsView, CDigitalIOView)
ON_NOTIFY(TVN_BEGINDRAG, IDC_DO_FUNCTIONS, &CDigitalIOView::OnBeginDrag)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_DO_ASSIGNMENTS, &CDigitalIOView::OnAssignmentChanged)
END_MESSAGE_MAP()

CIO_DigitalOutputsView::CIO_DigitalOutputsView() : CDigitalIOView(OutputsKind()) {}

CIO_DigitalOutputsView::~CIO_DigitalOutputsView() = default;
