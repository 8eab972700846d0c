/*
 * Fills, sorts and exports the two fault log lists, each a toolbar over a two-column list. The
 * activity pane fetches the drive's log page by page through the COM server, decodes the groups
 * and turns them into rows; the counter pane has the transfer manager read a class and then takes
 * the counts from the drive model. Both keep their rows in m_rows, sort that vector in place and
 * rebuild the list from it, so rows and list share one order. Focus set on a pane passes to its
 * list, whose focus notification starts a fresh read.
 */
#include "app/config/FaultLogForms.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "app/events/IoFunctionCatalog.h"
#include "app/framework/controls/DriveDataUserList.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/files/ExportFile.h"
#include "app/model/DriveModel.h"
#include "app/model/EventSettings.h"
#include "app/model/MonitoringSection.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/EventResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FileDialogService.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WaitCursor.h"

using namespace kv_resources;

namespace {

constexpr UINT kHelpCommand = 57670;
constexpr int kCountersClass = 17;
constexpr ULONG kForceNewRead = 0x10000000;
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
constexpr char kExportFilter[] = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
constexpr char kActivityExportFailed[] = "Failed to open event activity export file.";
constexpr char kCounterExportFailed[] = "Failed to open event counter export file.";
constexpr char kLogReadFailed[] = "The drive did not answer the read of the event activity log.";

// Indexed by column, so a column number has to pass ValidColumn before it is used here. Being
// outside the classes, a direction outlives the pane that set it.
bool g_activityDescending[2] = {false, false};
bool g_counterDescending[2] = {false, false};

bool ValidColumn(int column)
{
    return column == 0 || column == 1;
}

void ReportComError(const _com_error& error)
{
    AfxMessageBox(error.Description(), MB_OK | MB_ICONERROR);
}

// Both panes come here: with show 0 when one takes the focus, with 1 on the help command. Nothing
// happens while there are no editing services.
void ShowHelp(int show)
{
    if (IEditingServices* services = GetEditingServices())
        services->ShowHelpContext(CFaultLogActivityForm::kHelpTopic, CFaultLogActivityForm::kHelpTopic, show);
}

// The server, or a COM error when there is none.
CComPtr<IPellix> Server()
{
    // The pointer stays null when there are no services or when GetPellix sets none, and both
    // cases end in the same E_POINTER error. Callers therefore need no null test but must catch
    // _com_error.
    CComPtr<IPellix> pellix;
    if (IEditingServices* services = GetEditingServices())
        services->GetPellix(pellix);
    if (!pellix)
        throw _com_error(E_POINTER);
    return pellix;
}

// The export's file name from a save dialog; false when cancelled.
bool ChooseExportFile(CWnd* owner, std::string& path)
{
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "txt";
    request.filter = kExportFilter;
    request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    std::string chosen;
    if (!GetFileDialogService().ChooseFile(owner, request, chosen))
        return false;
    path = FaultLogExportPath(chosen);
    return true;
}

void LayoutPane(CWnd& pane, CPaneToolBar& toolBar, CListCtrl& list)
{
    if (toolBar.GetSafeHwnd() == nullptr || list.GetSafeHwnd() == nullptr)
        return;
    CRect client;
    pane.GetClientRect(&client);
    const int height = toolBar.CalcFixedLayout(FALSE, TRUE).cy;
    toolBar.MoveWindow(0, 0, client.Width(), height);
    // The list gets the height the toolbar leaves, but not less than 0: a client height of 20
    // under a toolbar of 26 gives 0, not -6.
    list.MoveWindow(0, height, client.Width(), std::max(0, static_cast<int>(client.Height()) - height));
}

// Each column as wide as its header and its widest text, so that neither is
// cut (the pane widens to its columns).
void FitColumns(CListCtrl& list)
{
    for (int column = 0; column < 2; ++column)
        list.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
}

bool CreateToolBarAndList(CWnd* pane, CPaneToolBar& toolBar, UINT barId, const UINT* buttons, CListCtrl& list,
                          const char* first, const char* second)
{
    EnsureEventResources();
    if (!toolBar.CreateInPane(pane, barId, IDB_FAULT_LOG_BAR, IDB_FAULT_LOG_BAR_HOT, 0, buttons, 3))
        return false;
    toolBar.SetOwner(pane);
    if (!list.Create(kListStyle, CRect(0, 0, 100, 100), pane, IDC_FAULT_LOG_LIST))
        return false;
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    list.InsertColumn(0, first, LVCFMT_LEFT, 140);
    list.InsertColumn(1, second, LVCFMT_LEFT, 100);
    FitColumns(list);
    return true;
}

}  // namespace

// Only a name without an extension is changed: "log" becomes "log.txt", while "log.csv" stays, and
// so does "run.1", since ".1" counts as an extension.
std::string FaultLogExportPath(const std::string& chosen)
{
    return std::filesystem::path(chosen).has_extension() ? chosen : chosen + ".txt";
}

// ---- Critical Event Activity ----

BEGIN_MESSAGE_MAP(CFaultLogActivityForm, CDockablePane)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_COMMAND(kHelpCommand, &CFaultLogActivityForm::OnHelp)
ON_COMMAND(ID_FAULT_ACTIVITY_REFRESH, &CFaultLogActivityForm::OnRefresh)
ON_COMMAND(ID_FAULT_ACTIVITY_EXPORT, &CFaultLogActivityForm::OnExport)
ON_UPDATE_COMMAND_UI(ID_FAULT_ACTIVITY_REFRESH, &CFaultLogActivityForm::OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_FAULT_ACTIVITY_EXPORT, &CFaultLogActivityForm::OnUpdateAlways)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_FAULT_LOG_LIST, &CFaultLogActivityForm::OnColumnClick)
ON_NOTIFY(NM_SETFOCUS, IDC_FAULT_LOG_LIST, &CFaultLogActivityForm::OnListFocus)
END_MESSAGE_MAP()

CFaultLogActivityForm::CFaultLogActivityForm() = default;

// Takes the pane off the user list if OnDestroy has not done so already; otherwise the list would
// keep a pointer to a dead object. Exists is asked first so that Instance is not called when there
// is no list.
CFaultLogActivityForm::~CFaultLogActivityForm()
{
    if (m_registered && DriveDataUserList::Exists())
        DriveDataUserList::Instance()->Remove(this);
}

bool CFaultLogActivityForm::IsDescending(int column)
{
    return ValidColumn(column) && g_activityDescending[column];
}

void CFaultLogActivityForm::SetDescending(int column, bool descending)
{
    if (ValidColumn(column))
        g_activityDescending[column] = descending;
}

int CFaultLogActivityForm::OnCreate(LPCREATESTRUCT)
{
    static constexpr UINT kButtons[] = {ID_FAULT_ACTIVITY_REFRESH, 0, ID_FAULT_ACTIVITY_EXPORT};
    // Returning -1 makes the window's creation fail. Registration comes after this point, so a
    // pane without its controls is not registered.
    if (!CreateToolBarAndList(this, m_toolBar, IDR_FAULT_LOG_ACTIVITY_BAR, kButtons, m_list, "Activity",
                              "Time (H:M:S:ms)"))
        return -1;
    DriveDataUserList::Instance()->Add(this);
    m_registered = true;
    Layout();
    return 0;
}

void CFaultLogActivityForm::OnDestroy()
{
    if (m_registered && DriveDataUserList::Exists())
        DriveDataUserList::Instance()->Remove(this);
    // Cleared so that the destructor does not remove the pane a second time.
    m_registered = false;
}

void CFaultLogActivityForm::Layout()
{
    LayoutPane(*this, m_toolBar, m_list);
}

void CFaultLogActivityForm::OnSize(UINT, int, int)
{
    Layout();
}

void CFaultLogActivityForm::OnSetFocus(CWnd*)
{
    if (m_list.GetSafeHwnd() != nullptr)
        m_list.SetFocus();
    ShowHelp(0);
}

void CFaultLogActivityForm::OnHelp()
{
    ShowHelp(1);
}

void CFaultLogActivityForm::OnUpdateAlways(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CFaultLogActivityForm::OnColumnClick(NMHDR* header, LRESULT* result)
{
    ClickColumn(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
    *result = 0;
}

void CFaultLogActivityForm::OnListFocus(NMHDR*, LRESULT* result)
{
    ReadLog();
    *result = 0;
}

// Blocks further reads but leaves the rows on show, and they can still be exported.
void CFaultLogActivityForm::SuspendDriveData()
{
    m_online = false;
}

void CFaultLogActivityForm::ResumeDriveData(bool online)
{
    m_online = online;
    if (online)
        ReadLog();
}

void CFaultLogActivityForm::ReadLog()
{
    // This test comes before the clearing, so a refresh that may not run keeps the old rows.
    if (!m_online || GetSafeHwnd() == nullptr || !IsVisible())
        return;
    CWaitCursor wait;
    // The old rows go before the first request, so a refresh that fails leaves an empty list
    // rather than outdated entries.
    m_records.clear();
    m_rows.clear();
    m_list.DeleteAllItems();
    try {
        ReadLogFromServer();
    } catch (const _com_error& error) {
        ReportComError(error);
    }
}

// Two kinds of failure end this differently: a failing server call throws to ReadLog, which
// reports it, while a request the drive does not confirm is reported here and returns. In both
// cases m_rows is still empty, because it is filled only after the last page.
void CFaultLogActivityForm::ReadLogFromServer()
{
    CComPtr<IPellix> pellix = Server();
    LONG available = 0;
    qvx::com::ThrowIfFailed(pellix->IsAvailable(qvx_config::kLogLastCode, &available));
    int offset = 0;
    // offset counts the groups already requested and serves as the next page selection: if the
    // first read covers 4 groups, the second selects 4. It moves on before the page is read, but a
    // failure after that ends the whole refresh.
    for (const qvx_config::LogRead& read : qvx_config::LogReadPlan(available != 0)) {
        PARAMETER_ERRORS error{};
        LONG result = 0;
        ULONG status = 0;
        ULONG sent = 0;
        // The page is read only once the drive took its selection: a page
        // read after a lost selection would be another page's.
        ULONG handle = 0;
        qvx::com::ThrowIfFailed(pellix->SetParameterValueInt(qvx_config::kLogPageSelect, offset, &error));
        bool selected = error == PARAMETER_OK;
        if (selected) {
            // Each step is tried only if the one before worked: the value is set at the server,
            // written to the drive, then its handle is waited on for up to kReadDeadline. Only a
            // nonzero sent together with status 1 counts as confirmed.
            qvx::com::ThrowIfFailed(pellix->WriteParameterVerifiedToDrive(
                static_cast<ULONG>(qvx_config::kLogPageSelect), &handle, &result));
            selected = result != 0;
        }
        if (selected) {
            qvx::com::ThrowIfFailed(pellix->MessageVerifiedSentStatus(handle, &status, kReadDeadline, &sent));
            selected = sent != 0 && status == 1;
        }
        if (!selected) {
            AfxMessageBox(kLogReadFailed, MB_OK | MB_ICONERROR);
            return;
        }
        offset += read.groups;
        // Decoded only once the drive's answer to this very read is in: the
        // words the server holds before are the previous page's.
        qvx::com::ThrowIfFailed(
            pellix->ReadParameterVerifiedFromDrive(static_cast<ULONG>(read.code) | kForceNewRead, &handle, &result));
        // Reset so that the check below cannot pass on the values left from the page selection.
        status = 0;
        sent = 0;
        qvx::com::ThrowIfFailed(pellix->MessageVerifiedSentStatus(handle, &status, kReadDeadline, &sent));
        if (sent == 0 || status != 1) {
            AfxMessageBox(kLogReadFailed, MB_OK | MB_ICONERROR);
            return;
        }
        // g restarts at 0 for every read, since LogWordCode addresses the words of the page just
        // fetched and not a place in the whole log.
        for (int g = 0; g < read.groups; ++g) {
            std::array<uint16_t, qvx_config::kLogGroupWords> words{};
            for (int k = 0; k < qvx_config::kLogGroupWords; ++k) {
                LONG value = 0;
                qvx::com::ThrowIfFailed(pellix->GetParameterValueInt(qvx_config::LogWordCode(g, k), &value, &error));
                words[static_cast<std::size_t>(k)] = static_cast<uint16_t>(value);
            }
            std::optional<qvx_config::ActivityLogRecord> record = qvx_config::DecodeLogGroup(words);
            // A record whose times are all 0 shows nothing.
            if (record && record->finalTime > 0)
                m_records.push_back(*record);
        }
    }
    m_rows = qvx_config::BuildActivityRows(m_records);
    SortAndShow();
}

// Flips the column's own flag on every valid click, even the first after the other column was in
// use. From {false, false}, a click on column 1 gives {false, true} and sorts the times
// descending; a click on column 0 then gives {true, true}.
void CFaultLogActivityForm::ClickColumn(int column)
{
    if (!ValidColumn(column))
        return;
    g_activityDescending[column] = !g_activityDescending[column];
    m_sortColumn = column;
    SortAndShow();
}

void CFaultLogActivityForm::SortAndShow()
{
    const int column = m_sortColumn;
    const bool descending = g_activityDescending[column];
    // Descending swaps the operands instead of negating the result, so equal rows still compare as
    // equal and the stable sort keeps their former order.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [column, descending](const qvx_config::ActivityRow& a, const qvx_config::ActivityRow& b) {
                         const qvx_config::ActivityRow& x = descending ? b : a;
                         const qvx_config::ActivityRow& y = descending ? a : b;
                         if (column == 0)
                             return x.activity < y.activity;
                         return qvx_config::CompareLogTimes(x.time, y.time) < 0;
                     });
    if (m_list.GetSafeHwnd() == nullptr)
        return;
    m_list.DeleteAllItems();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const int item = m_list.InsertItem(static_cast<int>(i), m_rows[i].activity);
        m_list.SetItemText(item, 1, m_rows[i].time);
        m_list.SetItemData(item, static_cast<DWORD_PTR>(i));
    }
    FitColumns(m_list);
}

// Writes m_rows as they stand, without asking the drive again. Each line puts the time first, the
// reverse of the list's columns, below two empty lines; with no rows the file holds just those
// two.
void CFaultLogActivityForm::Export()
{
    std::string path;
    if (!ChooseExportFile(this, path))
        return;
    std::string content = "\n\n";
    for (const qvx_config::ActivityRow& row : m_rows)
        content += row.time + "\t" + row.activity + "\n";
    if (!qvx_files::WriteWholeFile(path, content))
        AfxMessageBox(kActivityExportFailed, MB_OK);
}

// ---- Event Counters ----

BEGIN_MESSAGE_MAP(CFaultLogCounterForm, CDockablePane)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_COMMAND(kHelpCommand, &CFaultLogCounterForm::OnHelp)
ON_COMMAND(ID_FAULT_COUNTER_REFRESH, &CFaultLogCounterForm::OnRefresh)
ON_COMMAND(ID_FAULT_COUNTER_EXPORT, &CFaultLogCounterForm::OnExport)
ON_UPDATE_COMMAND_UI(ID_FAULT_COUNTER_REFRESH, &CFaultLogCounterForm::OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_FAULT_COUNTER_EXPORT, &CFaultLogCounterForm::OnUpdateAlways)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_FAULT_LOG_LIST, &CFaultLogCounterForm::OnColumnClick)
ON_NOTIFY(NM_SETFOCUS, IDC_FAULT_LOG_LIST, &CFaultLogCounterForm::OnListFocus)
END_MESSAGE_MAP()

CFaultLogCounterForm::CFaultLogCounterForm() = default;

bool CFaultLogCounterForm::IsDescending(int column)
{
    return ValidColumn(column) && g_counterDescending[column];
}

void CFaultLogCounterForm::SetDescending(int column, bool descending)
{
    if (ValidColumn(column))
        g_counterDescending[column] = descending;
}

// Unlike the activity pane, this one does not register with DriveDataUserList, so it gets no
// suspend or resume calls.
int CFaultLogCounterForm::OnCreate(LPCREATESTRUCT)
{
    static constexpr UINT kButtons[] = {ID_FAULT_COUNTER_REFRESH, 0, ID_FAULT_COUNTER_EXPORT};
    if (!CreateToolBarAndList(this, m_toolBar, IDR_FAULT_LOG_COUNTER_BAR, kButtons, m_list, "Event", "Count"))
        return -1;
    Layout();
    return 0;
}

void CFaultLogCounterForm::Layout()
{
    LayoutPane(*this, m_toolBar, m_list);
}

void CFaultLogCounterForm::OnSize(UINT, int, int)
{
    Layout();
}

void CFaultLogCounterForm::OnSetFocus(CWnd*)
{
    if (m_list.GetSafeHwnd() != nullptr)
        m_list.SetFocus();
    ShowHelp(0);
}

void CFaultLogCounterForm::OnHelp()
{
    ShowHelp(1);
}

void CFaultLogCounterForm::OnUpdateAlways(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CFaultLogCounterForm::OnColumnClick(NMHDR* header, LRESULT* result)
{
    ClickColumn(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
    *result = 0;
}

void CFaultLogCounterForm::OnListFocus(NMHDR*, LRESULT* result)
{
    ReadCounters();
    *result = 0;
}

void CFaultLogCounterForm::ReadCounters()
{
    CWaitCursor wait;
    try {
        IEditingServices* services = GetEditingServices();
        qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
        if (manager == nullptr)
            throw _com_error(E_POINTER);
        // Both calls come before the model is looked at, since the counts below are taken from the
        // model and not from these calls.
        manager->ReadFromDrive(kCountersClass, true);
        manager->ReadTransfer(kCountersClass, 0);
        // Cleared only after the transfer calls, so a COM error thrown by them leaves the former
        // rows, which SortAndShow then lists again.
        m_rows.clear();
        const qvx_drive::EventSettings& events = manager->GetDriveModel()->GetMonitoring().GetEvents();
        for (int event = 0; event < qvx_drive::EventSettings::kEventCount; ++event) {
            const qvx_events::IoFunctionInfo* record = qvx_events::GetEventInfo(event);
            // Event numbers without catalogue information, or not marked as counted, get no row. A
            // row's position therefore says nothing about its event number, which is kept in the
            // row.
            if (record == nullptr || !record->faultCounter)
                continue;
            m_rows.push_back({event, record->name, events.GetEntry(event)->GetCount()});
        }
    } catch (const _com_error& error) {
        ReportComError(error);
    }
    SortAndShow();
}

void CFaultLogCounterForm::ClickColumn(int column)
{
    if (!ValidColumn(column))
        return;
    g_counterDescending[column] = !g_counterDescending[column];
    m_sortColumn = column;
    SortAndShow();
}

void CFaultLogCounterForm::SortAndShow()
{
    const int column = m_sortColumn;
    const bool descending = g_counterDescending[column];
    // Counts compare as numbers, so 9 comes before 10. With counts 5, 2, 5 and descending set, the
    // result is 5, 5, 2, the two fives in the order they had before.
    std::stable_sort(m_rows.begin(), m_rows.end(), [column, descending](const CounterRow& a, const CounterRow& b) {
        const CounterRow& x = descending ? b : a;
        const CounterRow& y = descending ? a : b;
        return column == 0 ? x.name < y.name : x.count < y.count;
    });
    if (m_list.GetSafeHwnd() == nullptr)
        return;
    m_list.DeleteAllItems();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const int item = m_list.InsertItem(static_cast<int>(i), m_rows[i].name);
        m_list.SetItemText(item, 1, std::to_string(m_rows[i].count));
        // The item carries the event number, which stays the same whatever the sort; the activity
        // list stores the row index instead.
        m_list.SetItemData(item, static_cast<DWORD_PTR>(m_rows[i].event));
    }
    FitColumns(m_list);
}

// Requests the value from the drive and waits up to kRunTimeDeadline for it. No confirmation gives
// an empty text, with which Export goes on; a failing server call throws and makes Export stop
// before it writes a file.
std::string CFaultLogCounterForm::ReadRunTimeText()
{
    CComPtr<IPellix> pellix = Server();
    ULONG handle = 0;
    LONG result = 0;
    qvx::com::ThrowIfFailed(
        pellix->ReadParameterVerifiedFromDrive(static_cast<ULONG>(qvx_config::kRunTimeCode), &handle, &result));
    ULONG status = 0;
    ULONG sent = 0;
    qvx::com::ThrowIfFailed(pellix->MessageVerifiedSentStatus(handle, &status, kRunTimeDeadline, &sent));
    if (sent == 0 || status != 1)
        return {};
    LONGLONG milliseconds = 0;
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(pellix->GetParameterValueLongLong(qvx_config::kRunTimeCode, &milliseconds, &error));
    return qvx_config::FormatRunTime(static_cast<uint64_t>(milliseconds));
}

void CFaultLogCounterForm::Export()
{
    std::string path;
    if (!ChooseExportFile(this, path))
        return;
    std::string runTime;
    try {
        runTime = ReadRunTimeText();
    } catch (const _com_error& error) {
        ReportComError(error);
        return;
    }
    char date[16] = "";
    char clock[16] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the conversion fails, both texts stay empty and the export still goes ahead. Each format
    // gives 8 characters plus the terminator, which fits the 16.
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(date, sizeof date, "%m/%d/%y", &local);
        std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    }
    std::string content = std::string(date) + " " + clock + " " + runTime + "\n\n";
    // The counters as last read into the drive-values model, in event-number
    // order whatever the list shows.
    IEditingServices* services = GetEditingServices();
    qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
    // Without a manager or a model the file is still written, with the header line alone.
    if (manager != nullptr && manager->GetDriveModel() != nullptr) {
        const qvx_drive::EventSettings& events = manager->GetDriveModel()->GetMonitoring().GetEvents();
        for (int event = 0; event < qvx_drive::EventSettings::kEventCount; ++event) {
            const qvx_events::IoFunctionInfo* record = qvx_events::GetEventInfo(event);
            if (record == nullptr || !record->faultCounter)
                continue;
            char line[160];
            std::snprintf(line, sizeof line, "%s = %d\n", record->name, events.GetEntry(event)->GetCount());
            content += line;
        }
    }
    if (!qvx_files::WriteWholeFile(path, content))
        AfxMessageBox(kCounterExportFailed, MB_OK);
}
