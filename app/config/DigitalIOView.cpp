/*
 * Shows digital inputs or outputs as a list of points with their assigned functions, beside a tree
 * of functions that can be dragged onto them. Edits go to the edited model, while the live on/off
 * states come from the drive model by way of a timer. m_rows is the shared core: list item k
 * always stands for m_rows[k], and rows of one point lie next to each other. An edit changes
 * m_rows and the PDIO device together, then ShowAssignments redraws the list. The Kind passed to
 * the constructor and the virtual hooks adapt the class to a particular view.
 */
#include "app/config/DigitalIOView.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <string>

#include "app/events/IoFunctionCatalog.h"
#include "app/framework/editing/EditingServices.h"
#include "app/loops/CSConfigPane.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveModel.h"
#include "app/model/PDIO.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/DigitalIOResources.h"
#include "app/resources/PdoMappingResources.h"
#include "interfaces/IPellix.h"
#include "platform/com/ComError.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/VirtualKeys.h"

using namespace kv_resources;
using qvx_events::IoFunctionInfo;

namespace {

// Class numbers for the TransferManager. OnInitialUpdate ensures the two control board classes and
// the PDIO class, OnTimer and OnApply work on the PDIO class alone, and OnCloseView reverts the
// configuration, capture and PDIO classes.
constexpr int kControlBoardClass = 8;
constexpr int kControlBoardFirmwareClass = 9;
constexpr int kConfigurationClass = 13;
constexpr int kCaptureClass = 6;
constexpr int kPDIOClass = 28;
constexpr int kSharedList = 2;

// The list's state images: a grey ring (inactive) and a green disc (active),
// 14 x 14, from the resource table when it has them.
QImage StateImage(UINT id, bool active)
{
    QImage image = CResourceTable::Instance().FindImage(id);
    if (!image.isNull())
        return image.scaled(14, 14);
    image = QImage(14, 14, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(128, 128, 128), 1.5));
    painter.setBrush(active ? QBrush(QColor(0, 176, 0)) : Qt::NoBrush);
    // The 10 x 10 circle starts at 2, 2, so its 1.5 wide outline reaches from 1.25 to 12.75 and is
    // not cut off by the 14 x 14 image.
    painter.drawEllipse(QRectF(2, 2, 10, 10));
    return image;
}

// Line order: point, then a line without function, then kind, then number.
bool Before(const CDigitalIOView::Assignment& a, const CDigitalIOView::Assignment& b)
{
    if (a.point != b.point)
        return a.point < b.point;
    if ((a.function == nullptr) != (b.function == nullptr))
        return a.function == nullptr;
    // Two empty lines of one point are equal. Returning false here keeps the order strict and
    // protects the function accesses below.
    if (a.function == nullptr)
        return false;
    if (a.function->kind != b.function->kind)
        return a.function->kind < b.function->kind;
    return a.function->number < b.function->number;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDigitalIOView, CQVXSetupView)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_BN_CLICKED(IDC_DIO_ACTIVE_LOW, &CDigitalIOView::OnActiveLevelClicked)
ON_BN_CLICKED(IDC_DIO_ACTIVE_HIGH, &CDigitalIOView::OnActiveLevelClicked)
ON_BN_CLICKED(IDC_DIO_DELETE, &CDigitalIOView::DeleteSelectedAssignment)
END_MESSAGE_MAP()

CDigitalIOView::CDigitalIOView(const Kind& kind) : CQVXSetupView(kind.templateId, 0), m_kind(kind)
{
    const int enables[] = {kind.listId, IDC_DIO_ACTIVE_HIGH, IDC_DIO_ACTIVE_LOW, IDC_DIO_DELETE};
    AddEnableControls(enables, 4);
}

CDigitalIOView::~CDigitalIOView()
{
    // A view destroyed in the middle of a drag must still release the mouse capture and end the
    // image list's drag.
    if (m_dragging)
        EndDrag();
}

qvx_drive::TransferManager* CDigitalIOView::Manager() const
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr ? services->GetTransferManager() : nullptr;
}

// Index 0 is the model of the drive, used for live states; any other index gives the edited model,
// which the user's changes go to. Null without a manager.
qvx_drive::DriveModel* CDigitalIOView::Model(int index) const
{
    qvx_drive::TransferManager* manager = Manager();
    if (manager == nullptr)
        return nullptr;
    return index == 0 ? manager->GetDriveModel() : manager->GetEditedModel();
}

// Goes from point number to control signal to the device that uses the signal. Null if any step
// finds nothing or the device is not a PDIO, so callers have to check the result.
qvx_drive::PDIO* CDigitalIOView::Point(qvx_drive::DriveModel* model, int point) const
{
    if (model == nullptr)
        return nullptr;
    const qvx_drive::ControlSignal* signal = model->GetControlBoard().GetBoard().FindSignal(m_kind.signalKind, point);
    return signal != nullptr ? dynamic_cast<qvx_drive::PDIO*>(
                                   model->GetPowerStage().GetDevices().FindDeviceUsingSignal(signal, kSharedList))
                             : nullptr;
}

int CDigitalIOView::PointCount() const
{
    qvx_drive::DriveModel* edited = Model(1);
    // No model means no points. BuildAssignmentList relies on this, since DescribePoint uses the
    // edited model without a check of its own.
    if (edited == nullptr)
        return 0;
    // Bounded: a count from the drive never makes more lines than a mask has bits.
    return std::clamp(edited->GetControlBoard().GetBoard().GetIoCount(m_kind.ioCount), 0, 32);
}

void CDigitalIOView::OnInitialUpdate()
{
    if (IEditingServices* services = GetEditingServices()) {
        if (qvx_drive::TransferManager* manager = services->GetTransferManager()) {
            // These classes are ensured before the base's initial update, so that the point count
            // and the devices are there when the view is first shown.
            for (int cls : {kControlBoardClass, kControlBoardFirmwareClass, kPDIOClass})
                manager->EnsureTransfer(cls);
        }
    }
    CQVXSetupView::OnInitialUpdate();
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(m_kind.title);
}

void CDigitalIOView::InitView()
{
    SetHelpContext(m_kind.helpTopic, 724);
}

void CDigitalIOView::Refresh()
{
    // Controls are attached, and columns and images added, only on the first refresh; a second
    // pass would insert the columns again. Later refreshes rebuild only the contents.
    if (!m_created) {
        m_tree.SubclassDlgItem(m_kind.treeId, this);
        m_list.SubclassDlgItem(m_kind.listId, this);
        m_delete.SubclassDlgItem(IDC_DIO_DELETE, this);
        m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
        InsertColumns();
        m_images.Create(14, 14, ILC_COLOR24 | ILC_MASK, 3, 0);
        // The order of adding fixes the image indexes: RefreshStates uses 0 for inactive and 1 for
        // active.
        m_images.Add(StateImage(275, false));
        m_images.Add(StateImage(278, true));
        m_images.Add(StateImage(585, false));
        m_list.SetImageList(&m_images, LVSIL_SMALL);
        m_created = true;
    }
    BuildFunctionTree();
    BuildAssignmentList();
    ShowAssignments();
    m_delete.SetBitmaps(m_delete.IsWindowEnabled() != FALSE, IDB_REMOVE, IDB_REMOVE_DISABLED);
    CQVXSetupView::Refresh();
    StartStatePolling();
}

void CDigitalIOView::BuildFunctionTree()
{
    m_tree.DeleteAllItems();
    for (int g = 0; g < qvx_events::kIoFunctionGroupCount; ++g) {
        const qvx_events::IoFunctionGroup& group = qvx_events::GetIoFunctionGroup(g);
        HTREEITEM node = nullptr;
        for (int i = 0; i < group.count; ++i) {
            const IoFunctionInfo& record = group.records[i];
            if (!ShowsRecord(g, record))
                continue;
            // The group's node is made at its first shown record, so a group with nothing to offer
            // does not appear as an empty branch.
            if (node == nullptr) {
                node = m_tree.InsertItem(group.name);
                m_tree.SetItemData(node, static_cast<DWORD_PTR>(g));
            }
            HTREEITEM item = m_tree.InsertItem(record.name, node);
            // A leaf holds the address of its catalog record, while a group node holds its index.
            // OnBeginDrag tells them apart by the parent before it reads the pointer, and the
            // records must stay in place as long as the tree does.
            m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(&record));
        }
    }
}

// Gives every point at least one row. The first known function fills that row and each further one
// adds a row: a point with events 3 and 7 and function 2 gets three rows, events first. A reserved
// point keeps its single row without functions, and so does a point without a device.
void CDigitalIOView::BuildAssignmentList()
{
    m_rows.clear();
    qvx_drive::DriveModel* edited = Model(1);
    for (int p = 0; p < PointCount(); ++p) {
        Assignment row;
        row.point = p;
        const bool fromLists = DescribePoint(row);
        // An index rather than a reference, since adding rows can move the vector's storage.
        const std::size_t first = m_rows.size();
        m_rows.push_back(row);
        const qvx_drive::PDIO* device = Point(edited, p);
        if (row.reserved || !fromLists || device == nullptr)
            continue;
        auto add = [&](const IoFunctionInfo* info) {
            // Numbers the catalog does not know are left out of the list, but they stay in the
            // device.
            if (info == nullptr)
                return;
            if (m_rows[first].function == nullptr) {
                m_rows[first].function = info;
            } else {
                Assignment more = row;
                more.function = info;
                m_rows.push_back(more);
            }
        };
        for (int32_t event : device->GetGroup0Functions())
            add(qvx_events::GetEventInfo(event));
        for (int32_t function : device->GetGroup1Functions())
            add(qvx_events::GetIoFunctionInfo(m_kind.functionKind, function));
    }
}

// Marks the point as reserved when another user of its signal is found, and takes the first user's
// name for display. The result tells BuildAssignmentList whether to add the functions from the
// device's two lists; an override that returns false keeps the row just as it filled it.
bool CDigitalIOView::DescribePoint(Assignment& row)
{
    std::vector<qvx_drive::ControlSignal*> users;
    Model(1)->CollectSignalConflicts(m_kind.signalKind, row.point, users);
    if (!users.empty() && users.front() != nullptr) {
        row.reserved = true;
        GetControlSignalName(*users.front(), row.reservedBy);
    }
    return true;
}

void CDigitalIOView::InsertColumns()
{
    m_list.InsertColumn(0, "Output", LVCFMT_LEFT, 50);
    m_list.InsertColumn(1, "Active", LVCFMT_CENTER, 50);
    m_list.InsertColumn(2, "Function", LVCFMT_LEFT, 130);
}

bool CDigitalIOView::ShowsRecord(int, const IoFunctionInfo& record) const
{
    return record.available != 0 && record.outputAssignable != 0;
}

void CDigitalIOView::ShowExtraColumns(int, const Assignment&) {}

// Decides about functions that are neither drive events nor of the view's own kind. As long as it
// returns false, DropFunction never gets as far as AssignOther.
bool CDigitalIOView::CanDropOther(const Assignment&, const IoFunctionInfo&) const
{
    return false;
}

void CDigitalIOView::AssignOther(const Assignment&, const IoFunctionInfo&) {}

void CDigitalIOView::DeleteOther(const Assignment&, bool) {}

// An override that returns false stops OnAssignmentChanged before the active level buttons and the
// enables are updated.
bool CDigitalIOView::BeforeSelectionChange(int)
{
    return true;
}

void CDigitalIOView::AfterSelected(int) {}

// Rebuilds all list items from m_rows. The selection is lost with the old items, so callers that
// need one select a row again afterwards. Drawing is off until the states are in place, which
// avoids flicker.
void CDigitalIOView::ShowAssignments()
{
    m_list.SetRedraw(FALSE);
    m_list.DeleteAllItems();
    qvx_drive::DriveModel* edited = Model(1);
    // The inputs' list has a "Type" column before "Active".
    const bool typed = m_kind.signalKind == qvx_drive::kSignalDigitalInput;
    const int activeColumn = typed ? 2 : 1;
    for (std::size_t k = 0; k < m_rows.size(); ++k) {
        const Assignment& row = m_rows[k];
        // Number, type and active level appear only on a point's first row. Points count from 0
        // but are shown from 1, so point 0 reads "1".
        const bool first = k == 0 || m_rows[k - 1].point != row.point;
        const int item = m_list.InsertItem(static_cast<int>(k), first ? std::to_string(row.point + 1) : "");
        if (first) {
            if (typed)
                m_list.SetItemText(item, 1, row.type);
            const qvx_drive::PDIO* device = Point(edited, row.point);
            m_list.SetItemText(item, activeColumn, device != nullptr && device->GetActiveLevel() == 1 ? "High" : "Low");
        }
        std::string function;
        if (row.reserved) {
            function = row.reservedBy;
        } else if (row.function != nullptr) {
            const IoFunctionInfo* info = qvx_events::GetIoFunctionInfo(row.function->kind, row.function->number);
            function = info != nullptr ? info->name : "Unknown";
        }
        m_list.SetItemText(item, activeColumn + 1, function);
        ShowExtraColumns(item, row);
        m_list.SetItemData(item, static_cast<DWORD_PTR>(k));
    }
    RefreshStates();
    m_list.SetRedraw(TRUE);
}

void CDigitalIOView::RefreshStates()
{
    qvx_drive::DriveModel* drive = Model(0);
    qvx_drive::DriveModel* edited = Model(1);
    // The list may hold fewer items than m_rows, so both sizes bound the loop.
    for (std::size_t k = 0; k < m_rows.size() && static_cast<int>(k) < m_list.GetItemCount(); ++k) {
        if (k > 0 && m_rows[k - 1].point == m_rows[k].point)
            continue;
        const qvx_drive::PDIO* live = Point(drive, m_rows[k].point);
        qvx_drive::PDIO* shown = Point(edited, m_rows[k].point);
        const int state = live != nullptr ? live->GetState() : 0;
        // The live state is copied into the edited model as well, so both models agree on it. A
        // point without a live device counts as state 0.
        if (shown != nullptr)
            shown->SetState(state);
        m_list.SetItem(static_cast<int>(k), 0, LVIF_IMAGE, nullptr, state == 1 ? 1 : 0, 0, 0, 0);
    }
}

// Called by each refresh; m_polling keeps it to one timer. Without a connection no timer starts
// and the flag stays false, so a later refresh tries again.
void CDigitalIOView::StartStatePolling()
{
    if (m_polling)
        return;
    IEditingServices* services = GetEditingServices();
    CComPtr<IPellix> pellix;
    if (services != nullptr)
        services->GetPellix(pellix);
    if (!pellix)
        return;
    LONG status = 0;
    if (FAILED(pellix->GetConnectionStatus(&status)) || status != 1)
        return;
    SetTimer(kPollTimer, kPollPeriod);
    m_polling = true;
}

void CDigitalIOView::StopStatePolling()
{
    if (!m_polling)
        return;
    KillTimer(kPollTimer);
    m_polling = false;
}

void CDigitalIOView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kPollTimer)
        return;
    IEditingServices* services = GetEditingServices();
    qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
    if (manager == nullptr)
        return;
    try {
        // Only the PDIO class is read, and only the state images are updated. The rows are not
        // rebuilt, so a tick does not disturb the selection or a drag.
        if (manager->ReadFromDrive(kPDIOClass, false))
            RefreshStates();
    } catch (const _com_error& error) {
        // The next tick tries again; the user hears of it once.
        if (!m_pollFailureShown) {
            // Set before the box opens: timer messages can still arrive while it is up, and a
            // second failure must not open another one.
            m_pollFailureShown = true;
            AfxMessageBox("The digital I/O states could not be read: " + error.Description(), MB_OK | MB_ICONWARNING);
        }
    }
}

// Checks whether a function may go on a row. Reserved points, rows holding a capture function and
// points without a device refuse everything. An event or function already on the point is refused
// whichever of its rows is under the mouse, because the test asks the device and not the row.
bool CDigitalIOView::CanDrop(int row, const IoFunctionInfo* function) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || function == nullptr)
        return false;
    const Assignment& target = m_rows[static_cast<std::size_t>(row)];
    if (target.reserved)
        return false;
    if (target.function != nullptr && target.function->kind == qvx_events::kCaptureFunction)
        return false;
    const qvx_drive::PDIO* device = Point(Model(1), target.point);
    if (device == nullptr)
        return false;
    if (function->kind == qvx_events::kDriveEvent)
        return !device->HasGroup0Function(function->number);
    if (function->kind == m_kind.functionKind)
        return !device->HasGroup1Function(function->number);
    return CanDropOther(target, *function);
}

bool CDigitalIOView::DropFunction(int row, const IoFunctionInfo* function)
{
    if (!CanDrop(row, function))
        return false;
    Assignment& target = m_rows[static_cast<std::size_t>(row)];
    // A copy is needed because InsertInOrder can move the vector's storage, after which target no
    // longer refers to the row.
    const Assignment before = target;
    // An empty row takes the function itself; an occupied one gets a further row for the same
    // point.
    if (target.function != nullptr) {
        Assignment copy = target;
        copy.function = function;
        InsertInOrder(copy);
    } else {
        target.function = function;
    }
    // Not null here: CanDrop has just found the device for the same point.
    qvx_drive::PDIO* device = Point(Model(1), before.point);
    if (function->kind == qvx_events::kDriveEvent)
        device->AddGroup0Function(function->number);
    else if (function->kind == m_kind.functionKind)
        device->AddGroup1Function(function->number);
    else
        AssignOther(before, *function);
    SetApplyState(true, 0);
    ShowAssignments();
    for (std::size_t k = 0; k < m_rows.size(); ++k) {
        // Comparing addresses is enough, as the new row holds the very pointer that was dropped.
        if (m_rows[k].point == before.point && m_rows[k].function == function)
            SelectRow(static_cast<int>(k));
    }
    return true;
}

// Puts the row in front of the first one that sorts after it, or at the end. With events 3 and 7
// on a point, event 5 goes in front of 7, and the point's rows stay together.
void CDigitalIOView::InsertInOrder(const Assignment& row)
{
    auto at = std::find_if(m_rows.begin(), m_rows.end(), [&](const Assignment& r) { return Before(row, r); });
    m_rows.insert(at, row);
}

int CDigitalIOView::SelectedRow() const
{
    // The list has no window until the first refresh attaches it; -1 stands for that case as well
    // as for no selection.
    return m_list.GetSafeHwnd() != nullptr ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
}

void CDigitalIOView::SelectRow(int row)
{
    if (row < 0 || row >= m_list.GetItemCount())
        return;
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(row, FALSE);
}

void CDigitalIOView::DeleteSelectedAssignment()
{
    const int row = SelectedRow();
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    const Assignment removed = m_rows[static_cast<std::size_t>(row)];
    if (removed.function == nullptr)
        return;
    const std::size_t r = static_cast<std::size_t>(row);
    // Looking only at the two neighbours is enough because the rows of a point are adjacent.
    const bool sameBefore = r > 0 && m_rows[r - 1].point == removed.point;
    const bool sameAfter = r + 1 < m_rows.size() && m_rows[r + 1].point == removed.point;
    const bool last = !sameBefore && !sameAfter;
    // The point's only row is emptied rather than erased, so the point stays in the list and can
    // take a new function. With two rows the chosen one is erased.
    if (last)
        m_rows[r].function = nullptr;
    else
        m_rows.erase(m_rows.begin() + row);
    if (qvx_drive::PDIO* device = Point(Model(1), removed.point)) {
        if (removed.function->kind == qvx_events::kDriveEvent)
            device->RemoveGroup0Function(removed.function->number);
        else if (removed.function->kind == m_kind.functionKind)
            device->RemoveGroup1Function(removed.function->number);
        else
            DeleteOther(removed, last);
    }
    SetApplyState(true, 0);
    ShowAssignments();
    if (m_rows.size() > 1)
        SelectRow(std::min(row, static_cast<int>(m_rows.size()) - 1));
    EnableListedControls();
    RefreshEnables();
}

// Deleting needs a row with a function; the active level needs a row whose point is not reserved.
// Both depend on the selection, so the enables must be refreshed whenever it changes.
bool CDigitalIOView::IsControlEnabled(int controlId)
{
    const int row = SelectedRow();
    const bool selected = row >= 0 && row < static_cast<int>(m_rows.size());
    switch (controlId) {
    case IDC_DIO_DELETE:
        return selected && m_rows[static_cast<std::size_t>(row)].function != nullptr;
    case IDC_DIO_ACTIVE_LOW:
    case IDC_DIO_ACTIVE_HIGH:
        return selected && !m_rows[static_cast<std::size_t>(row)].reserved;
    default:
        return true;
    }
}

BOOL CDigitalIOView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg != nullptr && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE &&
        m_list.GetSafeHwnd() != nullptr && CWnd::GetFocus() == &m_list) {
        if (IsControlEnabled(IDC_DIO_DELETE))
            DeleteSelectedAssignment();
        // The key is used up even when there is nothing to delete, so that it goes no further
        // while the list has the focus.
        return TRUE;
    }
    return CQVXSetupView::PreTranslateMessage(pMsg);
}

void CDigitalIOView::OnAssignmentChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    auto* change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    // Only state changes of a single item matter here; a negative index does not name a row.
    if (change == nullptr || change->iItem < 0 || (change->uChanged & LVIF_STATE) == 0)
        return;
    if (!BeforeSelectionChange(change->iItem))
        return;
    if ((change->uNewState & LVIS_SELECTED) != 0 && change->iItem < static_cast<int>(m_rows.size())) {
        const qvx_drive::PDIO* device = Point(Model(1), m_rows[static_cast<std::size_t>(change->iItem)].point);
        // Remembered so that OnActiveLevelClicked can tell a real change from a click on the
        // button already checked.
        m_activeLevel = device != nullptr ? device->GetActiveLevel() : 0;
        CheckRadioButton(IDC_DIO_ACTIVE_LOW, IDC_DIO_ACTIVE_HIGH,
                         m_activeLevel == 1 ? IDC_DIO_ACTIVE_HIGH : IDC_DIO_ACTIVE_LOW);
        AfterSelected(change->iItem);
    }
    // Done for a deselection too, so the buttons are disabled when no row remains selected.
    EnableListedControls();
    RefreshEnables();
}

void CDigitalIOView::OnActiveLevelClicked()
{
    const int level = IsDlgButtonChecked(IDC_DIO_ACTIVE_HIGH) ? 1 : 0;
    const int row = SelectedRow();
    if (level == m_activeLevel || row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    m_activeLevel = level;
    // The level belongs to the point, so it holds for all of its rows. The redraw drops the
    // selection, which is why the row is selected again below.
    if (qvx_drive::PDIO* device = Point(Model(1), m_rows[static_cast<std::size_t>(row)].point))
        device->SetActiveLevel(level);
    SetApplyState(true, 0);
    ShowAssignments();
    SelectRow(row);
}

void CDigitalIOView::OnApply()
{
    if (!IsModified())
        return;
    IEditingServices* services = GetEditingServices();
    qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
    // The project is marked as modified and the pending state cleared only after a successful
    // write; otherwise the page stays pending.
    if (manager != nullptr && manager->WriteTransfer(kPDIOClass, true, false)) {
        services->SetProjectModified();
        SetApplyState(false, 0);
    }
}

void CDigitalIOView::OnCloseView()
{
    if (IEditingServices* services = GetEditingServices()) {
        if (qvx_drive::TransferManager* manager = services->GetTransferManager()) {
            for (int cls : {kConfigurationClass, kCaptureClass, kPDIOClass})
                manager->RevertTransfer(cls);
        }
    }
    // Ends the timer, so no tick reads the drive for a closed view.
    StopStatePolling();
}

void CDigitalIOView::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    // Group nodes have no parent and cannot be dragged; their item data is an index and must not
    // be read as a record pointer.
    if (nm == nullptr || nm->itemNew.hItem == nullptr || m_tree.GetParentItem(nm->itemNew.hItem) == nullptr)
        return;
    m_dragged = reinterpret_cast<const IoFunctionInfo*>(m_tree.GetItemData(nm->itemNew.hItem));
    m_dragImage.reset(m_tree.CreateDragImageEx(nm->itemNew.hItem));
    if (m_dragImage) {
        m_dragImage->BeginDrag(0, CPoint(8, 8));
        CPoint point = nm->ptDrag;
        // The start point is relative to the tree, while DragEnter without a window expects screen
        // coordinates.
        m_tree.ClientToScreen(&point);
        CImageList::DragEnter(nullptr, point);
    }
    m_dragging = true;
    m_dropRow = -1;
    // With the capture set, mouse moves and the button release reach this view even when the
    // pointer is over the list or outside the window.
    SetCapture();
}

void CDigitalIOView::OnMouseMove(UINT, CPoint point)
{
    if (!m_dragging) {
        Default();
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    CImageList::DragMove(screen);
    // The drag image is hidden while highlights change, since drawing beneath it would leave
    // traces; it is shown again at the end.
    CImageList::DragShowNolock(FALSE);
    int row = -1;
    CWnd* under = CWnd::WindowFromPoint(screen);
    // Climbs from the window under the pointer, so a child window of the list counts as the list
    // too. Anywhere else the row stays -1.
    for (CWnd* w = under; w != nullptr && w != this; w = w->GetParent()) {
        if (w == &m_list) {
            CPoint inList = screen;
            m_list.ScreenToClient(&inList);
            row = m_list.HitTest(inList);
            break;
        }
    }
    if (row != m_dropRow) {
        for (int i = 0; i < m_list.GetItemCount(); ++i)
            m_list.SetItemState(i, 0, LVIS_DROPHILITED);
        // m_dropRow holds only rows that accept the function. Over row 4, if it accepts, further
        // moves change nothing; over a refusing row it is -1 and the test is repeated at each
        // move.
        m_dropRow = row >= 0 && CanDrop(row, m_dragged) ? row : -1;
        if (m_dropRow >= 0)
            m_list.SetItemState(m_dropRow, LVIS_DROPHILITED, LVIS_DROPHILITED);
    }
    CImageList::DragShowNolock(TRUE);
}

void CDigitalIOView::OnLButtonUp(UINT, CPoint)
{
    if (!m_dragging) {
        Default();
        return;
    }
    // Both values are taken first because EndDrag clears them. The drag ends before the drop,
    // since DropFunction rebuilds the list and the highlighted index belongs to the old items.
    const int target = m_dropRow;
    const IoFunctionInfo* dragged = m_dragged;
    EndDrag();
    if (target >= 0)
        DropFunction(target, dragged);
}

// Undoes everything OnBeginDrag set up, and is also correct for a drag without an image. The
// highlight is removed only if its row still exists, and clearing m_dragging makes later mouse
// messages go to the default handling again.
void CDigitalIOView::EndDrag()
{
    CImageList::DragLeave(nullptr);
    CImageList::EndDrag();
    ReleaseCapture();
    if (m_dropRow >= 0 && m_dropRow < m_list.GetItemCount())
        m_list.SetItemState(m_dropRow, 0, LVIS_DROPHILITED);
    m_dragging = false;
    m_dragged = nullptr;
    m_dropRow = -1;
    m_dragImage.reset();
}
