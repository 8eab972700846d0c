/*
 * Lists the digital inputs and outputs whose signals a device is about to take, and on OK strips
 * their functions so that the device can have them. SetConflict must be called before the dialog
 * opens, because OnInitDialog collects the points from that model and device and then fills the
 * list. OnOK clears the functions and writes the assignments to the drive; IDOK tells the caller
 * that the write succeeded, IDCANCEL that it must not take the signals. The points are borrowed
 * from the model's device lists, so the model must outlive the dialog.
 */
#include "app/loops/PDIOConflictDlg.h"

#include <algorithm>
#include <cstdio>

#include "app/events/IoFunctionCatalog.h"
#include "app/framework/editing/EditingServices.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveModel.h"
#include "app/model/PDIO.h"
#include "app/model/PowerStageSection.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/DigitalIOResources.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;
using namespace qvx_drive;

namespace {

// The transfer of the digital inputs' and outputs' function assignments.
constexpr int kPDIOClass = 28;
// The device list of the drive's shared devices, where the inputs and
// outputs live.
constexpr int kSharedList = 2;

// Builds a comma-separated list; a function without a catalogue entry still appears, as "Unknown",
// so the user sees that something is assigned.
void AppendName(std::string& text, const qvx_events::IoFunctionInfo* info)
{
    if (!text.empty())
        text += ", ";
    text += info != nullptr ? info->name : "Unknown";
}

}  // namespace

CPDIOConflictDlg::CPDIOConflictDlg(CWnd* parent) : CDialogEx(IDD_PDIO_CONFLICT, parent)
{
    EnsureDigitalIOResources();
}

void CPDIOConflictDlg::SetConflict(DriveModel* model, Device* device)
{
    m_model = model;
    m_device = device;
}

BOOL CPDIOConflictDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_list.SubclassDlgItem(IDC_PDIO_CONFLICT_LIST, this);
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, "Point", LVCFMT_LEFT, 40);
    m_list.InsertColumn(1, "Functions", LVCFMT_LEFT, 140);
    CollectConflicts();
    FillConflictList();
    return TRUE;
}

void CPDIOConflictDlg::CollectConflicts()
{
    m_conflicts.clear();
    if (m_model == nullptr || m_device == nullptr) {
        // With no model or device there is nothing to override, so OK is disabled; OnOK makes the
        // same check.
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->EnableWindow(FALSE);
        return;
    }
    // The signals the device is about to take: the same ones whose conflict
    // made the caller ask.
    std::vector<ControlSignal*> taken;
    m_device->GetUsedSignals(taken);
    const DeviceLists& lists = m_model->GetPowerStage().GetDevices();
    for (const ControlSignal* signal : taken) {
        if (signal == nullptr)
            continue;
        std::vector<ControlSignal*> users;
        m_model->CollectSignalConflicts(signal->GetKind(), signal->GetIndex(), users);
        for (const ControlSignal* user : users) {
            // Conflicting users of other signal kinds are skipped, since this dialog can only
            // release digital points.
            if (user == nullptr || (user->GetKind() != kSignalDigitalInput && user->GetKind() != kSignalDigitalOutput))
                continue;
            auto* point = dynamic_cast<PDIO*>(lists.FindDeviceUsingSignal(user, kSharedList));
            // Several signals can lead to the same point. Each point is kept once, so it gets one
            // row and is cleared and restored once.
            if (point != nullptr && std::find(m_conflicts.begin(), m_conflicts.end(), point) == m_conflicts.end())
                m_conflicts.push_back(point);
        }
    }
}

// Signal indexes count from 0 and the labels from 1: the input with index 0 reads "DI 1". The
// number 0 appears only for a point without a signal.
std::string CPDIOConflictDlg::PointText(const PDIO& device)
{
    const ControlSignal* signal = device.GetSignal();
    char text[32];
    std::snprintf(text, sizeof text, device.GetKind() == kDevicePDI ? "DI %d" : "DO %d",
                  signal != nullptr ? signal->GetIndex() + 1 : 0);
    return text;
}

std::string CPDIOConflictDlg::FunctionsText(const PDIO& device)
{
    std::string text;
    for (int32_t event : device.GetGroup0Functions())
        AppendName(text, qvx_events::GetEventInfo(event));
    const bool input = device.GetKind() == kDevicePDI;
    // Group 0 numbers are looked up as events for both kinds of point, but group 1 numbers have
    // separate catalogues for inputs and outputs, so the point's kind selects the lookup.
    for (int32_t function : device.GetGroup1Functions())
        AppendName(text,
                   input ? qvx_events::GetInputFunctionInfo(function) : qvx_events::GetOutputFunctionInfo(function));
    return text;
}

void CPDIOConflictDlg::FillConflictList()
{
    m_list.DeleteAllItems();
    for (std::size_t i = 0; i < m_conflicts.size(); ++i) {
        // Rows are inserted in the order of m_conflicts; the returned row number is used for the
        // second column.
        const int row = m_list.InsertItem(static_cast<int>(i), PointText(*m_conflicts[i]));
        m_list.SetItemText(row, 1, FunctionsText(*m_conflicts[i]));
    }
}

bool CPDIOConflictDlg::OverrideAssignments()
{
    // The functions are cleared in the model first, because the transfer below sends the model's
    // assignments.
    for (PDIO* point : m_conflicts) {
        point->ClearGroup0Functions();
        point->ClearGroup1Functions();
    }
    IEditingServices* services = GetEditingServices();
    TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
    if (manager != nullptr && manager->WriteTransfer(kPDIOClass, true, false)) {
        // A manager was found, so services cannot be null here.
        services->SetProjectModified();
        return true;
    }
    // The drive still holds (some of) the functions: those points show again
    // what the drive holds, and the caller must not take them. The user's
    // other edits of the digital I/O stay as they were.
    DriveModel* drive = manager != nullptr ? manager->GetDriveModel() : nullptr;
    for (PDIO* point : m_conflicts) {
        const ControlSignal* signal = point->GetSignal();
        // The edited model and the drive's model have their own signal objects, so the counterpart
        // is found by kind and index, and then the drive's point through that signal.
        const ControlSignal* driveSignal =
            drive != nullptr && signal != nullptr
                ? drive->GetControlBoard().GetBoard().FindSignal(signal->GetKind(), signal->GetIndex())
                : nullptr;
        const auto* held =
            driveSignal != nullptr
                ? dynamic_cast<const PDIO*>(drive->GetPowerStage().GetDevices().FindDeviceUsingSignal(driveSignal, 2))
                : nullptr;
        if (held == nullptr)
            continue;
        // Both groups were emptied above, so adding the drive's functions rebuilds its assignments
        // without duplicates.
        for (int32_t function : held->GetGroup0Functions())
            point->AddGroup0Function(function);
        for (int32_t function : held->GetGroup1Functions())
            point->AddGroup1Function(function);
    }
    AfxMessageBox("The digital I/O assignments could not be written to the drive; the conflicting functions are "
                  "still assigned.",
                  MB_OK | MB_ICONERROR);
    return false;
}

void CPDIOConflictDlg::OnOK()
{
    if (m_model == nullptr || m_device == nullptr)
        return;
    if (OverrideAssignments())
        CDialogEx::OnOK();
    else
        EndDialog(IDCANCEL);
}
