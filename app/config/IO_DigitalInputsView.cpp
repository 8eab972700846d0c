/*
 * Adds high-speed capture to the general digital I/O page. Model(0) serves as the drive's state
 * and Model(1) as the edited one; assignments change only the edited model until OnApply writes
 * the transfers. A capture counts as assigned when its configuration flag is set and its device
 * exists. Selecting such a row opens the capture pane, and leaving the row closes it again,
 * provided its settings are valid. While a newly opened pane holds invalid settings, the tree and
 * the list stay disabled, and the pane's change handler enables them once the settings validate.
 */
#include "app/config/IO_DigitalInputsView.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/config/IO_ConfCapturePane.h"
#include "app/editors/CaptureEditor.h"
#include "app/events/IoFunctionCatalog.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/texts/SignalCategories.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/CSConfigPane.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DigitalSignal.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/HighSpeedCapture.h"
#include "app/model/PDIO.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/DigitalIOResources.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;
using qvx_events::IoFunctionInfo;

namespace {

constexpr int kCaptureChannels = 3;
// One past the last channel, so the range test in IsCaptureAssigned rejects it without a special
// case.
constexpr int kNoChannel = 3;
constexpr int kCaptureClass = 6;
constexpr int kConfigurationClass = 13;
constexpr int kPDIOClass = 28;
// The catalog's group of the capture function and its input functions.
constexpr int kCaptureGroup = 10;

// Evaluated as the base constructor's argument, which ensures the resources before the base class
// gets the template and control ids.
CDigitalIOView::Kind InputsKind()
{
    EnsureDigitalIOResources();
    return {IDD_DIGITAL_INPUTS_VIEW,
            IDC_DI_FUNCTIONS,
            IDC_DI_ASSIGNMENTS,
            qvx_drive::kSignalDigitalInput,
            qvx_drive::ControlBoardSettings::kIoDigitalInputs,
            qvx_events::kInputFunction,
            "Digital Inputs",
            CIO_DigitalInputsView::kHelpTopic};
}

}  // namespace

IMPLEMENT_DYNCREATE(CIO_DigitalInputsView)

BEGIN_MESSAGE_MAP(CIO_DigitalInputsView, CDigitalIOView)
ON_NOTIFY(TVN_BEGINDRAG, IDC_DI_FUNCTIONS, &CDigitalIOView::OnBeginDrag)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_DI_ASSIGNMENTS, &CDigitalIOView::OnAssignmentChanged)
END_MESSAGE_MAP()

CIO_DigitalInputsView::CIO_DigitalInputsView() : CDigitalIOView(InputsKind()) {}

// Defined here because the unique_ptr needs the complete pane class to delete it. The window is
// destroyed first, while the pane object still exists.
CIO_DigitalInputsView::~CIO_DigitalInputsView()
{
    if (m_pane)
        m_pane->DestroyWindow();
}

void CIO_DigitalInputsView::OnInitialUpdate()
{
    // Apply writes the capture settings with every assignment: their
    // transfer holds the drive's values from the start.
    if (qvx_drive::TransferManager* manager = Manager())
        manager->EnsureTransfer(kCaptureClass);
    CDigitalIOView::OnInitialUpdate();
}

void CIO_DigitalInputsView::InsertColumns()
{
    List().InsertColumn(0, "Input", LVCFMT_LEFT, 42);
    List().InsertColumn(1, "Type", LVCFMT_CENTER, 40);
    List().InsertColumn(2, "Active", LVCFMT_CENTER, 50);
    List().InsertColumn(3, "Function", LVCFMT_LEFT, 130);
    // ShowExtraColumns writes to this column by its index, 4, so the two must be changed together.
    List().InsertColumn(4, "Captured Signal", LVCFMT_LEFT, 120);
}

// One capture signal on any of the three channels is enough. ShowsRecord uses this to hide the
// whole capture group on a drive that has none.
bool CIO_DigitalInputsView::HasCaptureSignal() const
{
    qvx_drive::DriveModel* edited = Model(1);
    if (edited == nullptr)
        return false;
    for (int c = 0; c < kCaptureChannels; ++c) {
        if (edited->GetControlBoard().GetBoard().FindSignal(qvx_drive::kSignalCaptureInput, c) != nullptr)
            return true;
    }
    return false;
}

// Besides the capture test, a record must be available and assignable to an input to be offered in
// the tree.
bool CIO_DigitalInputsView::ShowsRecord(int group, const IoFunctionInfo& record) const
{
    if (group == kCaptureGroup && !HasCaptureSignal())
        return false;
    return record.available != 0 && record.inputAssignable != 0;
}

// Both the flag and the device are required, since DeleteOther clears the flag but leaves the
// device behind. The range test comes first so that kNoChannel does not reach the lookups.
bool CIO_DigitalInputsView::IsCaptureAssigned(int channel) const
{
    qvx_drive::DriveModel* edited = Model(1);
    return edited != nullptr && channel >= 0 && channel < kCaptureChannels &&
           edited->GetControl().GetDriveConfiguration().GetDeviceFlag(channel) &&
           edited->GetPowerStage().GetDevices().FindDeviceForFunction(channel) != nullptr;
}

// Works out the input's capture channel, type text and reservation. It returns false when it has
// set the row's function itself, which happens for an assigned capture, and true otherwise.
bool CIO_DigitalInputsView::DescribePoint(Assignment& row)
{
    qvx_drive::DriveModel* edited = Model(1);
    const qvx_drive::ControlBoardSettings& board = edited->GetControlBoard().GetBoard();
    row.channel = kNoChannel;
    if (row.point < board.GetIoCount(qvx_drive::ControlBoardSettings::kIoDigitalInputs)) {
        for (int c = 0; c < kCaptureChannels && row.channel == kNoChannel; ++c) {
            const auto* capture =
                dynamic_cast<const qvx_drive::DigitalSignal*>(board.FindSignal(qvx_drive::kSignalCaptureInput, c));
            // Each bit of the mask stands for one input: point 5 tests 1 << 5 = 0x20. The limit of
            // 32 keeps the shift within the width of the type. The loop ends at the first channel
            // that uses the input.
            if (capture != nullptr && row.point < 32 && (capture->GetUsedInputs() & (1u << row.point)) != 0)
                row.channel = c;
        }
    }
    if (row.channel == kNoChannel) {
        row.type = "GP";
    } else {
        // Channel 1 gives 'A' + 1 = 'B', so the type reads "HSC:B".
        row.type = std::string("HSC:") + static_cast<char>('A' + row.channel);
    }
    std::vector<qvx_drive::ControlSignal*> users;
    edited->CollectSignalConflicts(qvx_drive::kSignalDigitalInput, row.point, users);
    // Use by the capture input is the normal case for a capture-capable input and does not reserve
    // it. Another kind of first user does, and its name is kept for display.
    if (!users.empty() && users.front() != nullptr && users.front()->GetKind() != qvx_drive::kSignalCaptureInput) {
        row.reserved = true;
        GetControlSignalName(*users.front(), row.reservedBy);
    }
    // A channel whose capture is assigned shows it as the input's one function.
    if (!row.reserved && IsCaptureAssigned(row.channel)) {
        row.function = qvx_events::GetCaptureFunctionInfo();
        return false;
    }
    return true;
}

// Fills the captured signal for capture rows only. "Unassigned" remains when the device is
// missing, has no signal yet, or has one the catalog does not know.
void CIO_DigitalInputsView::ShowExtraColumns(int item, const Assignment& row)
{
    if (row.function == nullptr || row.function->kind != qvx_events::kCaptureFunction)
        return;
    std::string name = "Unassigned";
    qvx_drive::DriveModel* edited = Model(1);
    const auto* device = edited != nullptr
                             ? dynamic_cast<const qvx_drive::HighSpeedCapture*>(
                                   edited->GetPowerStage().GetDevices().FindDeviceForFunction(row.channel))
                             : nullptr;
    if (device != nullptr && device->GetCapturedSignal() != nullptr) {
        if (const SignalInfo* signal = SignalCategories::GetSignal(device->GetCapturedSignal()->signalNumber))
            name = signal->name;
    }
    List().SetItemText(item, 4, name);
}

// Accepts only the capture function, and only on a row that has a capture channel and no function
// yet. The checks go on to the input's own functions, the users of the capture signals and finally
// the channel's flag, which must still be clear.
bool CIO_DigitalInputsView::CanDropOther(const Assignment& target, const IoFunctionInfo& function) const
{
    if (function.kind != qvx_events::kCaptureFunction || target.channel == kNoChannel || target.function != nullptr)
        return false;
    qvx_drive::DriveModel* edited = Model(1);
    if (edited == nullptr)
        return false;
    // An input without a device in the edited model has no functions, so null passes this test.
    const qvx_drive::PDIO* input = Point(edited, target.point);
    if (input != nullptr && input->HasFunctions())
        return false;
    // A capture signal that something other than a digital input uses takes
    // no capture function.
    for (int c = 0; c < kCaptureChannels; ++c) {
        std::vector<qvx_drive::ControlSignal*> users;
        edited->CollectSignalConflicts(qvx_drive::kSignalCaptureInput, c, users);
        for (const qvx_drive::ControlSignal* user : users) {
            if (user != nullptr && user->GetKind() != qvx_drive::kSignalDigitalInput)
                return false;
        }
    }
    return !edited->GetControl().GetDriveConfiguration().GetDeviceFlag(target.channel);
}

// Sets the flag and adds the device, the two things IsCaptureAssigned asks for before the row
// shows the capture. The change stays in the edited model until it is applied.
void CIO_DigitalInputsView::AssignOther(const Assignment& target, const IoFunctionInfo& function)
{
    qvx_drive::DriveModel* edited = Model(1);
    if (function.kind != qvx_events::kCaptureFunction || edited == nullptr)
        return;
    edited->GetControl().GetDriveConfiguration().SetDeviceFlag(target.channel, true);
    if (std::unique_ptr<qvx_drive::Device> device =
            qvx_drive::CreateDevice(qvx_drive::kDeviceHighSpeedCapture, 0, target.channel, *edited))
        edited->GetPowerStage().GetDevices().AddDevice(std::move(device), 2);
}

void CIO_DigitalInputsView::DeleteOther(const Assignment& removed, bool)
{
    qvx_drive::DriveModel* edited = Model(1);
    if (removed.function->kind != qvx_events::kCaptureFunction || edited == nullptr)
        return;
    // The device stays in the model; the flag says the channel is unused.
    edited->GetControl().GetDriveConfiguration().SetDeviceFlag(removed.channel, false);
    // Closing follows the flag change, so if the pane was modified, the list it rebuilds already
    // shows the channel as unassigned.
    CloseCapturePane();
}

// Returning false refuses the change. That happens while the open pane's settings are invalid, and
// the selection is then moved back to the pane's row. With valid settings the pane is closed, and
// AfterSelected may open one for the new row.
bool CIO_DigitalInputsView::BeforeSelectionChange(int item)
{
    if (!m_pane)
        return true;
    QVXDataEditor* editor = m_pane->GetEditor();
    if (editor != nullptr && !editor->Validate()) {
        const auto& rows = GetAssignments();
        const int channel = item >= 0 && item < static_cast<int>(rows.size())
                                ? rows[static_cast<std::size_t>(item)].channel
                                : kNoChannel;
        // The row is selected again only if the new item belongs to another channel. An item
        // outside the list counts as kNoChannel and so also leads back to the pane's row.
        if (channel != m_pane->GetChannel())
            SelectCaptureRow(m_pane->GetChannel());
        return false;
    }
    CloseCapturePane();
    return true;
}

void CIO_DigitalInputsView::AfterSelected(int row)
{
    const auto& rows = GetAssignments();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    const Assignment& selected = rows[static_cast<std::size_t>(row)];
    if (selected.function != nullptr && selected.function->kind == qvx_events::kCaptureFunction)
        OpenCapturePane(selected.channel);
}

// The function must be checked as well as the channel, because several inputs can share a channel
// and DescribePoint sets it on rows without a capture too. If no row matches, the selection stays
// as it is.
void CIO_DigitalInputsView::SelectCaptureRow(int channel)
{
    const auto& rows = GetAssignments();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (rows[k].channel == channel && rows[k].function != nullptr &&
            rows[k].function->kind == qvx_events::kCaptureFunction) {
            SelectRow(static_cast<int>(k));
            return;
        }
    }
}

void CIO_DigitalInputsView::EnableTreeAndList(bool enable)
{
    if (Tree().GetSafeHwnd() != nullptr)
        Tree().EnableWindow(enable ? TRUE : FALSE);
    if (List().GetSafeHwnd() != nullptr)
        List().EnableWindow(enable ? TRUE : FALSE);
}

// Replaces an open pane with one for the given channel. The editor is opened and adopted, and the
// channel set, before CreatePane, because the pane reads both while it initialises.
void CIO_DigitalInputsView::OpenCapturePane(int channel)
{
    if (m_pane)
        CloseCapturePane();
    IEditingServices* services = GetEditingServices();
    auto* editor = new CaptureEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                     services != nullptr ? services->GetTransferManager() : nullptr, channel);
    editor->Open();
    editor->SetWindow(this);
    editor->SetUserUnitsTranslation(GetUserUnitsTranslation());
    m_pane = std::make_unique<CIO_ConfCapturePane>(this);
    m_pane->SetChannel(channel);
    m_pane->AdoptEditor(editor);
    m_pane->SetChangeHandler([this] { OnCaptureSettingsChanged(); });
    m_pane->CreatePane(this);
    AddChildPane(m_pane.get());
    // The placeholder only marks the position. Its screen rectangle is converted to the view's
    // client coordinates before the pane is moved there.
    if (CWnd* place = GetDlgItem(IDC_DI_CAPTURE_PLACE)) {
        CRect rect;
        place->GetWindowRect(&rect);
        ScreenToClient(&rect);
        place->ShowWindow(SW_HIDE);
        m_pane->MoveWindow(rect);
    }
    m_pane->ShowWindow(SW_SHOW);
    // A capture just assigned has no signal yet: its settings come first.
    if (!editor->Validate())
        EnableTreeAndList(false);
}

// Handler the pane calls after each user change. It only enables; settings that become invalid
// again are caught by BeforeSelectionChange and IsDataValid.
void CIO_DigitalInputsView::OnCaptureSettingsChanged()
{
    // The tree and the list come back as soon as the settings are complete.
    if (m_pane && m_pane->GetEditor() != nullptr && m_pane->GetEditor()->Validate())
        EnableTreeAndList(true);
}

// The modified state is read first, because the editor is out of reach once the pane is gone. The
// pane leaves the child list before its window and object are destroyed, so the view keeps no
// dangling pointer to it.
void CIO_DigitalInputsView::CloseCapturePane()
{
    if (!m_pane)
        return;
    EnableTreeAndList(true);
    const bool modified = m_pane->GetEditor() != nullptr && m_pane->GetEditor()->IsModified();
    RemoveChildPane(m_pane.get());
    m_pane->OnClosePane();
    m_pane->DestroyWindow();
    m_pane.reset();
    // Runs after the reset, so a selection change caused by the rebuild finds no pane and passes
    // BeforeSelectionChange at once. The rebuild brings a newly chosen signal into the list.
    if (modified)
        ShowAssignments();
}

void CIO_DigitalInputsView::OnUpdate(CView* pSender, LPARAM lHint, void* pHint)
{
    if (m_pane)
        m_pane->ShowData();
    CDigitalIOView::OnUpdate(pSender, lHint, pHint);
}

// Compares the three channel flags of the drive's model and the edited one. A missing model counts
// as unchanged, so neither an approval nor a configuration write follows from it.
bool CIO_DigitalInputsView::CaptureFlagsChanged() const
{
    qvx_drive::DriveModel* drive = Model(0);
    qvx_drive::DriveModel* edited = Model(1);
    if (drive == nullptr || edited == nullptr)
        return false;
    for (int c = 0; c < kCaptureChannels; ++c) {
        if (drive->GetControl().GetDriveConfiguration().GetDeviceFlag(c) !=
            edited->GetControl().GetDriveConfiguration().GetDeviceFlag(c))
            return true;
    }
    return false;
}

// Approval for the configuration is asked only when a capture flag differs, and a refusal stops
// the apply before anything is written. Invalid settings in an open pane stop it too, with a
// message.
bool CIO_DigitalInputsView::IsDataValid()
{
    qvx_drive::TransferManager* manager = Manager();
    if (CaptureFlagsChanged() && (manager == nullptr || !manager->ApproveChange(kConfigurationClass)))
        return false;
    if (m_pane && m_pane->GetEditor() != nullptr && !m_pane->GetEditor()->Validate()) {
        AfxMessageBox("Capture settings are invalid.", MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// Writes in a fixed order: the configuration that enables the channels, then the capture settings,
// then the input functions. With unchanged flags the configuration is skipped and counts as
// written.
void CIO_DigitalInputsView::OnApply()
{
    if (!IsModified())
        return;
    IEditingServices* services = GetEditingServices();
    qvx_drive::TransferManager* manager = Manager();
    if (manager == nullptr)
        return;
    // Every write must succeed: one that fails leaves the view pending.
    bool written = !CaptureFlagsChanged() || manager->WriteTransfer(kConfigurationClass, true, false);
    // The && chain skips the remaining writes after the first failure. Earlier writes are not
    // undone, and the view stays modified so that the user can apply again.
    written = written && manager->WriteTransfer(kCaptureClass, true, false);
    written = written && manager->WriteTransfer(kPDIOClass, true, false);
    if (written) {
        services->SetProjectModified();
        SetApplyState(false, 0);
    }
}

void CIO_DigitalInputsView::OnCloseView()
{
    // The pane is closed while the base view is still intact, since closing may rebuild the
    // assignment list.
    CloseCapturePane();
    CDigitalIOView::OnCloseView();
}
