/*
 * Lists how often each counted fault event occurred and exports these counts together with the
 * drive's total run time. ReadCounters has the transfer manager fetch the counter class into the
 * drive model, copies the counted events into m_rows and shows them sorted. Export does not use
 * m_rows: it asks the drive for the run time and takes the counts from the model again, so its
 * order and content do not depend on the list's sorting.
 */
#include "app/config/FaultLogCounterForm.h"

#include <cstdio>
#include <ctime>

#include "app/events/IoFunctionCatalog.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/files/ExportFile.h"
#include "app/model/DriveModel.h"
#include "app/model/EventSettings.h"
#include "app/model/MonitoringSection.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/EventResources.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WaitCursor.h"

using namespace kv_resources;

namespace {

// The transfer class that ReadCounters passes to both steps of the read.
constexpr int kCountersClass = 17;
constexpr char kCounterExportFailed[] = "Failed to open event counter export file.";

// One flag per column, shared by all instances of the pane and separate from the activity pane's
// flags.
bool g_counterDescending[2] = {false, false};

}  // namespace

BEGIN_MESSAGE_MAP(CFaultLogCounterForm, CFaultLogPane)
ON_WM_CREATE()
ON_COMMAND(ID_FAULT_COUNTER_REFRESH, &CFaultLogCounterForm::OnRefresh)
ON_COMMAND(ID_FAULT_COUNTER_EXPORT, &CFaultLogCounterForm::OnExport)
ON_UPDATE_COMMAND_UI(ID_FAULT_COUNTER_REFRESH, &CFaultLogCounterForm::OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_FAULT_COUNTER_EXPORT, &CFaultLogCounterForm::OnUpdateAlways)
END_MESSAGE_MAP()

CFaultLogCounterForm::CFaultLogCounterForm() = default;

bool CFaultLogCounterForm::IsDescending(int column)
{
    // The column is checked before it is used as an index; an invalid one reads as ascending.
    return ValidColumn(column) && g_counterDescending[column];
}

void CFaultLogCounterForm::SetDescending(int column, bool descending)
{
    if (ValidColumn(column))
        g_counterDescending[column] = descending;
}

int CFaultLogCounterForm::OnCreate(LPCREATESTRUCT)
{
    static constexpr UINT kButtons[] = {ID_FAULT_COUNTER_REFRESH, 0, ID_FAULT_COUNTER_EXPORT};
    // The window creation fails when the bar or the list cannot be made, so Layout runs only with
    // both present.
    if (!CreateToolBarAndList(IDR_FAULT_LOG_COUNTER_BAR, kButtons, "Event", "Count"))
        return -1;
    Layout();
    return 0;
}

void CFaultLogCounterForm::ReadCounters()
{
    CWaitCursor wait;
    try {
        IEditingServices* services = GetEditingServices();
        qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
        // A missing manager is turned into a COM error so that it takes the same report path as a
        // failing read.
        if (manager == nullptr)
            throw _com_error(E_POINTER);
        // The order matters: the class is read from the drive first, then transferred, and the
        // counts are taken from the model only after both.
        manager->ReadFromDrive(kCountersClass, true);
        manager->ReadTransfer(kCountersClass, 0);
        // The old rows are dropped only after the read, so an error thrown before this line leaves
        // the earlier counts in the list.
        m_rows.clear();
        const qvx_drive::EventSettings& events = manager->GetDriveModel()->GetMonitoring().GetEvents();
        for (int event = 0; event < qvx_drive::EventSettings::kEventCount; ++event) {
            const qvx_events::IoFunctionInfo* record = qvx_events::GetEventInfo(event);
            // Event numbers without a catalog record, and events not marked as fault counters, get
            // no row.
            if (record == nullptr || !record->faultCounter)
                continue;
            m_rows.push_back({event, record->name, events.GetEntry(event)->GetCount()});
        }
    } catch (const _com_error& error) {
        ReportComError(error);
    }
    // This runs after a reported error too and shows whatever m_rows then holds.
    SortAndShow();
}

void CFaultLogCounterForm::ClickColumn(int column)
{
    if (ToggleSortColumn(column, g_counterDescending))
        SortAndShow();
}

void CFaultLogCounterForm::SortAndShow()
{
    const int column = m_sortColumn;
    SortAndShowRows(
        m_rows, g_counterDescending[column],
        [column](const CounterRow& x, const CounterRow& y) {
            // Counts are compared as numbers, so 9 sorts before 10 although the cell shows text.
            return column == 0 ? x.name < y.name : x.count < y.count;
        },
        [this](std::size_t i) {
            const int item = m_list.InsertItem(static_cast<int>(i), m_rows[i].name);
            m_list.SetItemText(item, 1, std::to_string(m_rows[i].count));
            // The item data is the event number, which identifies the event whatever the sort
            // order. The activity pane stores a row index here instead.
            m_list.SetItemData(item, static_cast<DWORD_PTR>(m_rows[i].event));
        });
}

std::string CFaultLogCounterForm::ReadRunTimeText()
{
    // A _com_error passes through to Export; a read that ends unanswered is no error and gives an
    // empty text.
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
    // The run time needs 64 bits: 2^32 ms is reached after about 49.7 days.
    LONGLONG milliseconds = 0;
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(pellix->GetParameterValueLongLong(qvx_config::kRunTimeCode, &milliseconds, &error));
    return qvx_config::FormatRunTime(static_cast<uint64_t>(milliseconds));
}

void CFaultLogCounterForm::Export()
{
    std::string path;
    if (!ChooseExportFile(path))
        return;
    std::string runTime;
    try {
        // The run time is read after the file is chosen, so a cancelled dialog costs no drive
        // access. A COM error ends the export before anything is written, while an empty text just
        // leaves that part of the heading blank.
        runTime = ReadRunTimeText();
    } catch (const _com_error& error) {
        ReportComError(error);
        return;
    }
    char date[16] = "";
    char clock[16] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the local time cannot be determined, both texts stay empty and the export goes on without
    // date and clock.
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(date, sizeof date, "%m/%d/%y", &local);
        std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    }
    std::string content = std::string(date) + " " + clock + " " + runTime + "\n\n";
    // The counters as last read into the drive-values model, in event-number
    // order whatever the list shows.
    IEditingServices* services = GetEditingServices();
    qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
    // Without a manager or a model the file still gets its heading line, but no counters.
    if (manager != nullptr && manager->GetDriveModel() != nullptr) {
        const qvx_drive::EventSettings& events = manager->GetDriveModel()->GetMonitoring().GetEvents();
        for (int event = 0; event < qvx_drive::EventSettings::kEventCount; ++event) {
            const qvx_events::IoFunctionInfo* record = qvx_events::GetEventInfo(event);
            // The same filter as in ReadCounters, so the file covers the same events as a freshly
            // read list.
            if (record == nullptr || !record->faultCounter)
                continue;
            char line[160];
            std::snprintf(line, sizeof line, "%s = %d\n", record->name, events.GetEntry(event)->GetCount());
            content += line;
        }
    }
    if (std::string why; !qvx_files::WriteWholeFile(path, content, &why))
        AfxMessageBox(qvx_files::ExportFailureMessage(kCounterExportFailed, why), MB_OK);
}
