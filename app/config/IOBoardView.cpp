/*
 * Lets the user divide the I/O extension board among four kinds of input and output, one combo box
 * for each. OnInitialUpdate creates the IOBoardEditor that holds the choices, Refresh fills the
 * combos from it, and each selection handler stores its combo's choice back. Conflicts are not
 * handled at selection time: IsDataValid asks the editor, and if it objects, the conflict dialog
 * decides. OnCloseView cancels the editor.
 */
#include "app/config/IOBoardView.h"

#include "app/editors/IOBoardEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/loops/PDIOConflictDlg.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/DigitalIOResources.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {

constexpr const char* kTitle = "Extended I/O";
// The drive-configuration function whose device is the I/O board.
constexpr int kBoardFunction = 7;
using E = IOBoardEditor;

// Runs in the constructor's initializer list, which makes the resources available before the base
// class is given the template ID.
UINT EnsureTemplate()
{
    EnsureDigitalIOResources();
    return IDD_IO_BOARD_VIEW;
}

}  // namespace

IMPLEMENT_DYNCREATE(IOBoardView)

BEGIN_MESSAGE_MAP(IOBoardView, CQVXEditView)
ON_CBN_SELCHANGE(IDC_IOB_ANALOG_INPUTS, &IOBoardView::OnSelectAnalogInputs)
ON_CBN_SELCHANGE(IDC_IOB_ANALOG_OUTPUTS, &IOBoardView::OnSelectAnalogOutputs)
ON_CBN_SELCHANGE(IDC_IOB_DIGITAL_INPUTS, &IOBoardView::OnSelectDigitalInputs)
ON_CBN_SELCHANGE(IDC_IOB_DIGITAL_OUTPUTS, &IOBoardView::OnSelectDigitalOutputs)
END_MESSAGE_MAP()

IOBoardView::IOBoardView() : CQVXEditView(EnsureTemplate(), 0)
{
    static const int enables[] = {IDC_IOB_ANALOG_INPUTS, IDC_IOB_ANALOG_OUTPUTS, IDC_IOB_DIGITAL_INPUTS,
                                  IDC_IOB_DIGITAL_OUTPUTS};
    AddEnableControls(enables, 4);
}

IOBoardView::~IOBoardView() = default;

void IOBoardView::OnInitialUpdate()
{
    IEditingServices* services = GetEditingServices();
    // The editor is opened and set before the base call, so that a refresh started there finds it.
    // Null services give it a null adapter and manager.
    auto* editor = new IOBoardEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                     services != nullptr ? services->GetTransferManager() : nullptr);
    editor->Open();
    editor->SetWindow(this);
    SetEditor(editor);
    CQVXEditView::OnInitialUpdate();
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(kTitle);
    if (CDocument* document = GetDocument())
        document->SetTitle(kTitle);
}

void IOBoardView::InitView()
{
    SetHelpContext(kHelpTopic, kHelpId);
}

void IOBoardView::Refresh()
{
    const int combos[] = {IDC_IOB_ANALOG_INPUTS, IDC_IOB_ANALOG_OUTPUTS, IDC_IOB_DIGITAL_INPUTS,
                          IDC_IOB_DIGITAL_OUTPUTS};
    // The field number doubles as the index into combos, so the editor's four fields must be
    // consecutive, start at zero and keep the order of the array. Each list is filled before its
    // entry is selected.
    for (int field = E::kAnalogInputs; field <= E::kDigitalOutputs; ++field) {
        FillEnumCombo(field, combos[field], 0);
        SelectEnumInCombo(field, combos[field]);
    }
    CQVXSetupView::Refresh();
}

// A missing editor counts as valid, and so does one that passes its own check; only a failed check
// opens the dialog.
bool IOBoardView::IsDataValid()
{
    auto* editor = dynamic_cast<IOBoardEditor*>(GetEditor());
    if (editor == nullptr || editor->Validate())
        return true;
    IEditingServices* services = GetEditingServices();
    qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
    qvx_drive::DriveModel* edited = manager != nullptr ? manager->GetEditedModel() : nullptr;
    // Each step of the lookup depends on the one before, from services to manager to edited model.
    // If one is missing, the board stays null and the dialog is given that null.
    qvx_drive::Device* board =
        edited != nullptr ? edited->GetPowerStage().GetDevices().FindDeviceForFunction(kBoardFunction) : nullptr;
    CPDIOConflictDlg dialog(this);
    dialog.SetConflict(edited, board);
    // Any result other than IDOK, such as closing the dialog, leaves the data invalid.
    return dialog.DoModal() == IDOK;
}

void IOBoardView::OnCloseView()
{
    // The cast goes to TransferEditor, as Cancel is all that is needed here.
    if (auto* editor = dynamic_cast<TransferEditor*>(GetEditor()))
        editor->Cancel();
}

// Like the three handlers below, this only stores the choice; the check for lines already in use
// waits for IsDataValid.
void IOBoardView::OnSelectAnalogInputs()
{
    ApplyComboSelection(E::kAnalogInputs, IDC_IOB_ANALOG_INPUTS);
}

void IOBoardView::OnSelectAnalogOutputs()
{
    ApplyComboSelection(E::kAnalogOutputs, IDC_IOB_ANALOG_OUTPUTS);
}

void IOBoardView::OnSelectDigitalInputs()
{
    ApplyComboSelection(E::kDigitalInputs, IDC_IOB_DIGITAL_INPUTS);
}

void IOBoardView::OnSelectDigitalOutputs()
{
    ApplyComboSelection(E::kDigitalOutputs, IDC_IOB_DIGITAL_OUTPUTS);
}
