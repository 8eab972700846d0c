/*
 * Shows the drive's events as a tree with one node per event group, whose image stands for the
 * foremost state among the events below it. OnCreate builds the groups, and a timer runs Poll,
 * which fetches values and hands them to Show. Show rebuilds the children only when values changed
 * or a refresh is forced. Expand all, collapse all and the two show toggles only set flags that
 * the next Show acts on. Suspending and resuming drive data stops and starts the timer.
 */
#include "app/shell/Status.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QScrollBar>
#include <set>

#include "app/events/IoFunctionCatalog.h"
#include "app/framework/controls/DriveDataUserList.h"
#include "app/model/DriveModel.h"
#include "app/model/EventActionSettings.h"
#include "app/model/EventSettings.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/StatusPaneResources.h"
#include "app/shell/Kavelin300App.h"
#include "platform/com/ComError.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/ResourceTable.h"

namespace {

constexpr LONG kOperationalStatus = 0x200000;
constexpr int kMotionEngineError = 60;
// The process-wide first-refresh flag: the next refresh scrolls to the top.
bool g_firstRefresh = false;

// Asked both when the groups are built and when they are filled, so a group gets a node exactly
// when it has an event that could be listed.
bool IsShownHere(const qvx_events::IoFunctionInfo& info)
{
    return info.kind == qvx_events::kDriveEvent && info.available && info.statusList;
}

// The state image with white turned into the window colour.
QImage StateImage(UINT id)
{
    // Converted to 32 bits per pixel first, because the loop below reads each line as QRgb values.
    QImage image = CResourceTable::Instance().FindImage(id).convertToFormat(QImage::Format_ARGB32);
    const QRgb window = QApplication::palette().color(QPalette::Base).rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The mask leaves out the alpha byte, so white counts as white whatever its opacity.
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = window;
        }
    }
    return image;
}

// Null when the tree's widget is not a scroll area; Show then leaves the scroll position alone.
QScrollBar* VerticalScrollBar(CTreeCtrl& tree)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(tree.GetWidget());
    return area ? area->verticalScrollBar() : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CStatus, CDockablePane)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_SETFOCUS()
ON_COMMAND(57670, &CStatus::OnHelp)
ON_COMMAND(1069, &CStatus::OnExpand)
ON_COMMAND(1073, &CStatus::OnCollapse)
ON_COMMAND(1078, &CStatus::OnExpandAll)
ON_COMMAND(1082, &CStatus::OnCollapseAll)
ON_COMMAND(1086, &CStatus::OnResetEvents)
ON_COMMAND(1092, &CStatus::OnShowInactive)
ON_COMMAND(1095, &CStatus::OnShowHistory)
ON_UPDATE_COMMAND_UI(1069, &CStatus::OnUpdateAlways)
ON_UPDATE_COMMAND_UI(1073, &CStatus::OnUpdateAlways)
ON_UPDATE_COMMAND_UI(1078, &CStatus::OnUpdateAlways)
ON_UPDATE_COMMAND_UI(1082, &CStatus::OnUpdateAlways)
ON_UPDATE_COMMAND_UI(1086, &CStatus::OnUpdateResetEvents)
ON_UPDATE_COMMAND_UI(1092, &CStatus::OnUpdateShowInactive)
ON_UPDATE_COMMAND_UI(1095, &CStatus::OnUpdateShowHistory)
END_MESSAGE_MAP()

CStatus::CStatus() = default;

// Covers a pane that goes without OnDestroy having run. Exists is asked first, so that a list
// already gone at shut-down is left alone.
CStatus::~CStatus()
{
    if (m_registered && DriveDataUserList::Exists())
        DriveDataUserList::Instance()->Remove(this);
}

// Active comes before latched, and latched before inactive. 0 means that the event is not listed:
// a latched event with the history hidden gives 0 even when inactive events are shown. An event
// without an action entry counts as not disabling.
int CStatus::EventState(const qvx_drive::EventStatusEntry& event, const qvx_drive::EventActionEntry* action,
                        bool showHistory, bool showInactive)
{
    if (event.GetActive())
        return action && action->UsesResponseTime() ? kActiveDisabling : kActive;
    if (event.GetLatched())
        return showHistory ? kHistory : 0;
    return showInactive ? kInactive : 0;
}

// The results are positions in m_images, so they depend on the order in which OnCreate adds
// kStatusImageIds: kHistory gives 3, the fourth image added.
int CStatus::ImageOf(int state)
{
    switch (state) {
    case kInactive:
        return 0;
    case kActiveDisabling:
        return 1;
    case kActive:
        return 2;
    case kHistory:
        return 3;
    case 0:
        return 4;
    default:
        return 5;
    }
}

int CStatus::OnCreate(LPCREATESTRUCT)
{
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_LINESATROOT | TVS_HASLINES | TVS_HASBUTTONS, CRect(0, 0, 100, 100),
                       this, kTreeId))
        return -1;
    CToolBarInfo images;
    images.m_uiColdResID = kv_resources::IDB_STATUS_BAR;
    images.m_uiHotResID = kv_resources::IDB_STATUS_BAR_HOT;
    if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, 0, AFX_IDW_TOOLBAR) ||
        !m_toolBar.LoadToolBarEx(kv_resources::IDR_STATUS_BAR, images, TRUE))
        return -1;
    m_toolBar.SetOwner(this);
    // Sized for six images, matching the positions 0 to 5 that ImageOf can return.
    m_images.Create(16, 16, 0, 6, 2);
    for (UINT id : kv_resources::kStatusImageIds)
        m_images.Add(StateImage(id));
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    for (int group = 0; group < qvx_events::kIoFunctionGroupCount; ++group) {
        const qvx_events::IoFunctionGroup& g = qvx_events::GetIoFunctionGroup(group);
        bool any = false;
        for (int i = 0; i < g.count; ++i)
            any = any || IsShownHere(g.records[i]);
        if (!any)
            continue;
        HTREEITEM item = m_tree.InsertItem(g.name, ImageOf(kEmptyGroup), ImageOf(kEmptyGroup));
        // A group node carries its group index, while the children that Show inserts carry their
        // event number.
        m_tree.SetItemData(item, static_cast<DWORD_PTR>(group));
        m_groups[group] = item;
    }
    // Both flags wait for the first Show, because the groups have no children to open before it.
    m_expandAllPending = true;
    g_firstRefresh = true;
    Layout();
    // A drive online now: polling starts at once. Without a server the pane
    // waits for the next resume.
    SafeCall("Drive Status", [this] {
        CKavelin300App* app = GetApp();
        CComPtr<IPellix> pellix;
        if (app)
            app->GetPellix(pellix);
        if (!pellix)
            return;
        LONG status = 0;
        PARAMETER_ERRORS error{};
        qvx::com::ThrowIfFailed(pellix->GetParameterValueInt(kOperationalStatus, &status, &error));
        if (status > 3)
            StartPolling();
    });
    // Registered last, when the tree and its groups are complete, since suspending works on them.
    // m_registered tells OnDestroy and the destructor whether there is anything to remove.
    DriveDataUserList::Instance()->Add(this);
    m_registered = true;
    return 0;
}

void CStatus::OnDestroy()
{
    StopPolling();
    if (m_registered && DriveDataUserList::Exists())
        DriveDataUserList::Instance()->Remove(this);
    // Keeps the destructor from removing the pane a second time.
    m_registered = false;
}

void CStatus::Layout()
{
    CRect client;
    GetClientRect(&client);
    const int height = m_toolBar.CalcFixedLayout(FALSE, TRUE).cy;
    m_toolBar.MoveWindow(0, 0, client.Width(), height);
    // The tree takes what the tool bar leaves. In a client area 20 high with a bar of 26 the
    // difference is -6, and the tree gets height 0.
    m_tree.MoveWindow(0, height, client.Width(), std::max(0, static_cast<int>(client.Height()) - height));
}

void CStatus::OnSize(UINT, int, int)
{
    Layout();
}

// May be called again while polling, as from OnCreate and then ResumeDriveData; the flag keeps the
// timer from being set anew.
void CStatus::StartPolling()
{
    if (m_polling)
        return;
    SetTimer(kPollTimer, kPollPeriod);
    m_polling = true;
}

void CStatus::StopPolling()
{
    if (!m_polling)
        return;
    KillTimer(kPollTimer);
    m_polling = false;
}

void CStatus::SuspendDriveData()
{
    StopPolling();
    for (const auto& [group, item] : m_groups) {
        // Takes the first child again each time, because a deleted item can no longer lead to its
        // sibling.
        while (HTREEITEM child = m_tree.GetChildItem(item))
            m_tree.DeleteItem(child);
        m_tree.SetItemImage(item, ImageOf(kEmptyGroup), ImageOf(kEmptyGroup));
    }
    // Without the remembered values the next Show fills the tree even if the drive reports the
    // same as before; otherwise the emptied groups would stay empty.
    m_eventsShown.reset();
    m_actionsShown.reset();
}

void CStatus::ResumeDriveData(bool online)
{
    if (online)
        StartPolling();
}

void CStatus::OnTimer(UINT_PTR id)
{
    if (id != kPollTimer)
        return;
    // The timer keeps running; a failed poll is reported once per run of
    // failures and the next tick tries again.
    try {
        Poll();
        m_pollFailing = false;
    } catch (const std::exception& e) {
        if (!m_pollFailing)
            ReportHandlerFault("Drive Status", e.what());
        m_pollFailing = true;
    }
}

void CStatus::Poll()
{
    CKavelin300App* app = GetApp();
    CComPtr<IPellix> pellix;
    if (app)
        app->GetPellix(pellix);
    LONG connected = 0;
    if (pellix)
        qvx::com::ThrowIfFailed(pellix->GetConnectionStatus(&connected));
    if (connected == 0) {
        // Without a connection the tree is left as it is, and the groups are opened again with the
        // first values after reconnecting.
        m_expandAllPending = true;
        return;
    }
    // app cannot be null here: connected is non-zero only when a server was obtained through it.
    qvx_drive::TransferManager* manager = app->GetTransferManager();
    qvx_drive::DriveModel* model = app->GetDriveValuesModel();
    if (!manager || !model)
        return;
    // The values of the read asked for one tick earlier, then a new read.
    manager->ReadTransfer(15, 0);
    manager->ReadFromDrive(15, false);
    Show(model->GetMonitoring().GetEvents(), model->GetMonitoring().GetEventActions());
}

void CStatus::Show(const qvx_drive::EventSettings& events, const qvx_drive::EventActionSettings& actions)
{
    // Unchanged values leave the tree alone, so a tick does not disturb the selection or cause
    // flicker. A null copy, as after SuspendDriveData, counts as changed.
    if (!m_forceRefresh && m_eventsShown && m_actionsShown && m_eventsShown->Equals(events) &&
        m_actionsShown->Equals(actions))
        return;
    m_forceRefresh = false;
    if (!m_eventsShown)
        m_eventsShown = std::make_unique<qvx_drive::EventSettings>();
    if (!m_actionsShown)
        m_actionsShown = std::make_unique<qvx_drive::EventActionSettings>();
    // Kept as own copies, because the arguments belong to the model, which later reads fill again;
    // a mere reference would always compare equal.
    m_eventsShown->CopyFrom(events);
    m_actionsShown->CopyFrom(actions);

    SetRedraw(FALSE);
    QScrollBar* scroll = VerticalScrollBar(m_tree);
    // Remembered before the children are deleted, since a shorter tree can move the scroll bar.
    const int position = scroll ? scroll->value() : 0;
    for (const auto& [group, item] : m_groups) {
        while (HTREEITEM child = m_tree.GetChildItem(item))
            m_tree.DeleteItem(child);
        std::set<int> states;
        const qvx_events::IoFunctionGroup& g = qvx_events::GetIoFunctionGroup(group);
        for (int i = 0; i < g.count; ++i) {
            const qvx_events::IoFunctionInfo& info = g.records[i];
            // Null both for an event not meant for this pane and for one without a status entry;
            // either is left out.
            const qvx_drive::EventStatusEntry* event = IsShownHere(info) ? events.GetEntry(info.number) : nullptr;
            if (!event)
                continue;
            const int state = EventState(*event, actions.GetEntry(info.number), m_showHistory, m_showInactive);
            if (state == 0)
                continue;
            HTREEITEM child = m_tree.InsertItem(info.name, ImageOf(state), ImageOf(state), item);
            m_tree.SetItemData(child, static_cast<DWORD_PTR>(info.number));
            states.insert(state);
        }
        int summary = kEmptyGroup;
        // Ordered by priority, the first state present wins: a group with one active and three
        // history events shows the active image. With no listed event the summary stays
        // kEmptyGroup.
        for (int state : {kActiveDisabling, kActive, kHistory, kInactive}) {
            if (states.count(state)) {
                summary = state;
                break;
            }
        }
        int image = 0;
        int selected = 0;
        m_tree.GetItemImage(item, image, selected);
        // Set only when it differs, which saves needless updates of the group nodes.
        if (image != ImageOf(summary))
            m_tree.SetItemImage(item, ImageOf(summary), ImageOf(summary));
    }
    bool toTop = false;
    // Done after the children are inserted, because a group without children has nothing to open.
    if (m_expandAllPending || m_collapseAllPending) {
        for (const auto& [group, item] : m_groups)
            m_tree.Expand(item, m_expandAllPending ? TVE_EXPAND : TVE_COLLAPSE);
        m_expandAllPending = m_collapseAllPending = false;
        toTop = true;
    }
    if (g_firstRefresh) {
        g_firstRefresh = false;
        toTop = true;
    }
    // The old position is put back only now, when the tree has its new length.
    if (scroll)
        scroll->setValue(toTop ? 0 : position);
    SetRedraw(TRUE);
}

void CStatus::OnSetFocus(CWnd*)
{
    if (CKavelin300App* app = GetApp())
        app->ShowHelpContext(kHelpTopic, kHelpTopic, FALSE);
}

void CStatus::OnHelp()
{
    if (CKavelin300App* app = GetApp())
        app->ShowHelpContext(kHelpTopic, kHelpTopic, TRUE);
}

// Works in two steps: a closed item is opened, and on an item already open the command opens its
// children.
void CStatus::OnExpand()
{
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item)
        return;
    if (!(m_tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED)) {
        m_tree.Expand(item, TVE_EXPAND);
        return;
    }
    for (HTREEITEM child = m_tree.GetChildItem(item); child; child = m_tree.GetNextSiblingItem(child))
        m_tree.Expand(child, TVE_EXPAND);
}

// The reverse of OnExpand: open children are closed first, and the item itself closes only when
// none of them was open.
void CStatus::OnCollapse()
{
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item)
        return;
    bool any = false;
    for (HTREEITEM child = m_tree.GetChildItem(item); child; child = m_tree.GetNextSiblingItem(child)) {
        // Read before the child is collapsed, since afterwards its state would no longer tell.
        any = any || (m_tree.GetItemState(child, TVIS_EXPANDED) & TVIS_EXPANDED);
        m_tree.Expand(child, TVE_COLLAPSE);
    }
    if (!any)
        m_tree.Expand(item, TVE_COLLAPSE);
}

void CStatus::OnExpandAll()
{
    m_expandAllPending = true;
    // Needed to get past the comparison in Show, which would otherwise return early on unchanged
    // values and leave the request pending.
    m_forceRefresh = true;
}

void CStatus::OnCollapseAll()
{
    m_collapseAllPending = true;
    m_forceRefresh = true;
}

void CStatus::OnShowInactive()
{
    // The filter is applied by EventState while the children are rebuilt, so the change appears
    // with the next successful poll.
    m_showInactive = !m_showInactive;
    m_forceRefresh = true;
}

void CStatus::OnShowHistory()
{
    m_showHistory = !m_showHistory;
    m_forceRefresh = true;
}

void CStatus::OnResetEvents()
{
    CKavelin300App* app = GetApp();
    qvx_drive::TransferManager* manager = app ? app->GetTransferManager() : nullptr;
    qvx_drive::DriveModel* model = app ? app->GetDriveValuesModel() : nullptr;
    qvx_drive::DriveModel* edited = app ? app->GetEditedModel() : nullptr;
    if (!manager || !model || !edited)
        return;
    qvx_drive::EventSettings& events = edited->GetMonitoring().GetEvents();
    // Starts from the values last read, so that what is written differs from them only in the
    // latched flags cleared below.
    events.CopyFrom(model->GetMonitoring().GetEvents());
    const bool engineError = events.GetEntry(kMotionEngineError)->GetActive();
    for (int i = 0; i < qvx_drive::EventSettings::kEventCount; ++i)
        events.GetEntry(i)->SetLatched(false);
    // When the motion engine error is still active, its sequence is stopped before the cleared
    // flags are written.
    if (engineError) {
        if (qvx_drive::MotionEngineCommander* commander = app->GetMotionEngineCommander())
            commander->StopSequence();
    }
    // Transfer 15 is the one Poll reads, so the result of the reset comes back with a later tick.
    manager->WriteTransfer(15, false, false);
}

void CStatus::OnUpdateAlways(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CStatus::OnUpdateResetEvents(CCmdUI* pCmdUI)
{
    CKavelin300App* app = GetApp();
    bool exclusive = false;
    // The access question can throw; the command is then disabled and nothing is reported, because
    // this handler only decides how the command looks.
    try {
        exclusive = app && app->HasExclusiveAccess();
    } catch (const std::exception&) {
        exclusive = false;
    }
    pCmdUI->Enable(exclusive);
}

void CStatus::OnUpdateShowInactive(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_showInactive ? 1 : 0);
}

void CStatus::OnUpdateShowHistory(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_showHistory ? 1 : 0);
}
