/*
 * Reads the activity log from the drive page by page and shows the resulting status changes in a
 * sortable list that can be exported. A refresh, or the drive data coming back online, leads to
 * ReadLog, which clears the old content and lets ReadLogFromServer collect records, build the rows
 * and show them. Sorting reorders m_rows itself, so the export follows the order on screen. The
 * pane is entered in DriveDataUserList while its window exists, and the online flag set through
 * that interface decides whether a read may start.
 */
#include "app/config/FaultLogActivityForm.h"

#include <array>
#include <optional>

#include "app/framework/controls/DriveDataUserList.h"
#include "app/framework/files/ExportFile.h"
#include "app/resources/EventResources.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WaitCursor.h"

using namespace kv_resources;

namespace {

// Combined by OR with the log code of each read request; it shares no bits with the codes 0x3A0000
// to 0x3A006F.
constexpr ULONG kForceNewRead = 0x10000000;
constexpr char kActivityExportFailed[] = "Failed to open event activity export file.";
constexpr char kLogReadFailed[] = "The drive did not answer the read of the event activity log.";

// One flag per column, shared by all instances of the pane, so a direction outlives the window.
bool g_activityDescending[2] = {false, false};

}  // namespace

BEGIN_MESSAGE_MAP(CFaultLogActivityForm, CFaultLogPane)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_COMMAND(ID_FAULT_ACTIVITY_REFRESH, &CFaultLogActivityForm::OnRefresh)
ON_COMMAND(ID_FAULT_ACTIVITY_EXPORT, &CFaultLogActivityForm::OnExport)
ON_UPDATE_COMMAND_UI(ID_FAULT_ACTIVITY_REFRESH, &CFaultLogActivityForm::OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_FAULT_ACTIVITY_EXPORT, &CFaultLogActivityForm::OnUpdateAlways)
END_MESSAGE_MAP()

CFaultLogActivityForm::CFaultLogActivityForm() = default;

CFaultLogActivityForm::~CFaultLogActivityForm()
{
    // OnDestroy normally removes the entry and clears m_registered. This covers a form deleted
    // while still registered, so that the list keeps no pointer to it.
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
    // Returning -1 from WM_CREATE makes the window creation fail. The pane registers only after
    // this point, so a failed creation leaves no entry in the list.
    if (!CreateToolBarAndList(IDR_FAULT_LOG_ACTIVITY_BAR, kButtons, "Activity", "Time (H:M:S:ms)"))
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
    m_registered = false;
}

void CFaultLogActivityForm::SuspendDriveData()
{
    // Only new reads are blocked; the rows already shown stay.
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
    // The window check matters because ResumeDriveData and the refresh command both end here, and
    // the list can be cleared only once its window exists.
    if (!m_online || GetSafeHwnd() == nullptr || !IsVisible())
        return;
    CWaitCursor wait;
    // Everything is cleared before the first server call, so a read that breaks off cannot leave
    // old rows that look current.
    m_records.clear();
    m_rows.clear();
    m_list.DeleteAllItems();
    try {
        ReadLogFromServer();
    } catch (const _com_error& error) {
        ReportComError(error);
    }
}

void CFaultLogActivityForm::ReadLogFromServer()
{
    CComPtr<IPellix> pellix = Server();
    LONG available = 0;
    // Availability of the last log code picks the plan: two reads when it is offered, 24
    // single-group reads when it is not.
    qvx::com::ThrowIfFailed(pellix->IsAvailable(qvx_config::kLogLastCode, &available));
    int offset = 0;
    for (const qvx_config::LogRead& read : qvx_config::LogReadPlan(available != 0)) {
        PARAMETER_ERRORS error{};
        LONG result = 0;
        ULONG status = 0;
        ULONG sent = 0;
        // The page is read only once the drive took its selection: a page
        // read after a lost selection would be another page's.
        ULONG handle = 0;
        qvx::com::ThrowIfFailed(pellix->SetParameterValueInt(qvx_config::kLogPageSelect, offset, &error));
        // The selection passes three gates in turn: the server accepts the value, the write to the
        // drive is taken, and the message ends as sent with status 1. The first one that fails
        // ends the whole refresh, and since m_rows is filled only after the loop, records of
        // earlier pages are not shown.
        bool selected = error == PARAMETER_OK;
        if (selected) {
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
        // The page selection counts groups: 0 then 7 in the two-read plan, 0 to 23 in the
        // fallback.
        offset += read.groups;
        // Decoded only once the drive's answer to this very read is in: the
        // words the server holds before are the previous page's.
        qvx::com::ThrowIfFailed(
            pellix->ReadParameterVerifiedFromDrive(static_cast<ULONG>(read.code) | kForceNewRead, &handle, &result));
        status = 0;
        sent = 0;
        qvx::com::ThrowIfFailed(pellix->MessageVerifiedSentStatus(handle, &status, kReadDeadline, &sent));
        if (sent == 0 || status != 1) {
            AfxMessageBox(kLogReadFailed, MB_OK | MB_ICONERROR);
            return;
        }
        // Each page appears under the same codes, starting at group 0. A single-group read
        // therefore decodes just words 0x3A0000 to 0x3A000F.
        for (int g = 0; g < read.groups; ++g) {
            std::array<uint16_t, qvx_config::kLogGroupWords> words{};
            for (int k = 0; k < qvx_config::kLogGroupWords; ++k) {
                LONG value = 0;
                qvx::com::ThrowIfFailed(pellix->GetParameterValueInt(qvx_config::LogWordCode(g, k), &value, &error));
                // The cast keeps the low 16 bits, so a header delivered as -1 becomes 0xFFFF and
                // marks an empty group.
                words[static_cast<std::size_t>(k)] = static_cast<uint16_t>(value);
            }
            std::optional<qvx_config::ActivityLogRecord> record = qvx_config::DecodeLogGroup(words);
            // A record whose times are all 0 shows nothing.
            if (record && record->finalTime > 0)
                m_records.push_back(*record);
        }
    }
    // The rows are built once over all pages, because the check for times running backwards and
    // the sort need the complete set in read order.
    m_rows = qvx_config::BuildActivityRows(m_records);
    SortAndShow();
}

void CFaultLogActivityForm::ClickColumn(int column)
{
    if (ToggleSortColumn(column, g_activityDescending))
        SortAndShow();
}

void CFaultLogActivityForm::SortAndShow()
{
    // The column indexes a two-element flag array and must be 0 or 1.
    const int column = m_sortColumn;
    SortAndShowRows(
        m_rows, g_activityDescending[column],
        [column](const qvx_config::ActivityRow& x, const qvx_config::ActivityRow& y) {
            if (column == 0)
                return x.activity < y.activity;
            // Times go through CompareLogTimes, since as plain text "10:..." would sort before
            // "9:...". Rows that differ only in milliseconds count as equal.
            return qvx_config::CompareLogTimes(x.time, y.time) < 0;
        },
        [this](std::size_t i) {
            const int item = m_list.InsertItem(static_cast<int>(i), m_rows[i].activity);
            m_list.SetItemText(item, 1, m_rows[i].time);
            m_list.SetItemData(item, static_cast<DWORD_PTR>(i));
        });
}

void CFaultLogActivityForm::Export()
{
    std::string path;
    if (!ChooseExportFile(path))
        return;
    // The file starts with two empty lines and puts the time before the activity, the reverse of
    // the list's columns.
    std::string content = "\n\n";
    for (const qvx_config::ActivityRow& row : m_rows)
        content += row.time + "\t" + row.activity + "\n";
    if (std::string why; !qvx_files::WriteWholeFile(path, content, &why))
        AfxMessageBox(qvx_files::ExportFailureMessage(kActivityExportFailed, why), MB_OK);
}
