#include "app/events/ErrorNotificationSink.h"

#include "app/resources/ErrorSinkStrings.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/TextConversion.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/TimerService.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <deque>
#include <mutex>
#include <tuple>
#include <utility>

struct CErrorNotificationSink::Queue {
    explicit Queue(IErrorSinkApplication* app) : application(app) {}

    IErrorSinkApplication* const application;
    std::mutex lock;
    // Code, value and the server's reason (a file that could not be written).
    std::deque<std::tuple<LONG, LONG, std::string>> events;
    bool closed = false;
    // File-error events received (also after Close).
    std::atomic<unsigned long> fileErrors{0};
    // Only on the user-interface thread: an event is being handled (its
    // message box may be open and running a nested event loop).
    bool handling = false;
};

namespace {

using Queue = CErrorNotificationSink::Queue;

void ShowWarning(const std::string& message)
{
    AfxMessageBox(message, MB_OK | MB_ICONWARNING | MB_TOPMOST);
}

void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

void Handle(IErrorSinkApplication& app, LONG code, LONG value, const std::string& reason)
{
    const std::string message = CErrorNotificationSink::MessageFor(code, value, reason);
    if (value == 6) {
        // The drive refused a write for want of access: back to the lowest
        // level and reconnect, whatever the code.
        app.SetAccessLevel(1);
        ShowWarning(message);
        ::SetTimer(app.GetMainFrameWindow(), CErrorNotificationSink::kReconnectTimerId,
                   CErrorNotificationSink::kReconnectTimerDelay, app.GetReconnectTimerProc());
        return;
    }
    if (value != 0) {
        // A drive fault matters only while the drive is connected and its
        // status says it is in a fault state (above 3).
        CComPtr<IPellix> pellix;
        pellix.Attach(app.GetPellix());
        if (!pellix)
            return;
        LONG connected = 0;
        Check(pellix->GetConnectionStatus(&connected));
        if (connected == 0)
            return;
        LONG status = 0;
        PARAMETER_ERRORS error = PARAMETER_OK;
        Check(pellix->GetParameterValueInt(CErrorNotificationSink::kDriveStatusParameter, &status, &error));
        if (status <= 3)
            return;
        ShowWarning(message);
        LONG result = 0;
        Check(pellix->Disconnect(&result));
        return;
    }
    // A lost link a page's apply has told of is said once, there.
    if ((code == MESSAGE_WRONG_SIZE_EVENT || code == RX_MESSAGE_CRC_ERROR_EVENT) && app.TakeToldLinkLoss())
        return;
    if (code == UNABLE_TO_OPEN_FILE_EVENT || code == MESSAGE_WRONG_SIZE_EVENT ||
        code == FILE_IS_NOT_A_PROJECT_FILE_EVENT)
        ShowWarning(message);
}

// Runs on the user-interface thread: handles the queued events in order,
// one at a time. Called again from inside an open message box, it leaves the
// new event to the loop below, which takes it once the box is closed.
void Drain(const std::shared_ptr<Queue>& queue)
{
    if (queue->handling)
        return;
    queue->handling = true;
    for (;;) {
        std::tuple<LONG, LONG, std::string> event;
        {
            std::lock_guard guard(queue->lock);
            if (queue->closed || queue->events.empty())
                break;
            event = queue->events.front();
            queue->events.pop_front();
        }
        try {
            Handle(*queue->application, std::get<0>(event), std::get<1>(event), std::get<2>(event));
        } catch (const qvx::com::_com_error& e) {
            ReportHandlerFault("ErrorEvent", "The drive-access server failed: " + e.Description());
        } catch (const std::exception& e) {
            ReportHandlerFault("ErrorEvent", e.what());
        } catch (...) {
            ReportHandlerFault("ErrorEvent", "unknown exception");
        }
    }
    queue->handling = false;
}

}  // namespace

HRESULT CErrorNotificationSink::Create(IErrorSinkApplication* application, CErrorNotificationSink** sink)
{
    if (!sink)
        return E_POINTER;
    *sink = nullptr;
    IDispatch* dispatch = nullptr;
    const HRESULT hr = qvx::com::CreateComObject<CErrorNotificationSink>(
        nullptr, nullptr, IID_IDispatch, reinterpret_cast<void**>(&dispatch), application);
    if (SUCCEEDED(hr))
        *sink = static_cast<CErrorNotificationSink*>(dispatch);
    return hr;
}

CErrorNotificationSink::CErrorNotificationSink(IErrorSinkApplication* application)
    : m_queue(std::make_shared<Queue>(application))
{
    RegisterErrorSinkStrings();
}

CErrorNotificationSink::~CErrorNotificationSink()
{
    Close();
}

const qvx::com::DispatchTable& CErrorNotificationSink::DispatchMap()
{
    using D = qvx::com::DispatchBuilder<CErrorNotificationSink>;
    static const qvx::com::DispatchTable table{
        D::Method<&CErrorNotificationSink::ErrorEvent>("ErrorEvent", DISPID_ErrorEvent)};
    return table;
}

IUnknown* CErrorNotificationSink::GetInterface(REFIID riid)
{
    if (riid == DIID__IPellixErrorEvents)
        return static_cast<IDispatch*>(this);
    return ComClass::GetInterface(riid);
}

HRESULT CErrorNotificationSink::ErrorEvent(LONG code, LONG value)
{
    std::string reason;
    if (code == UNABLE_TO_OPEN_FILE_EVENT && value == 0) {
        m_queue->fileErrors.fetch_add(1);
        reason = TakeServerReason();
    }
    {
        std::lock_guard guard(m_queue->lock);
        if (m_queue->closed)
            return S_OK;
        m_queue->events.emplace_back(code, value, std::move(reason));
    }
    QCoreApplication* ui = QCoreApplication::instance();
    if (!ui) {
        ReportHandlerFault("ErrorEvent", "no user-interface thread to show the event on");
        return S_OK;
    }
    // The queue, not the sink, travels: the sink may be gone when the call runs.
    std::shared_ptr<Queue> queue = m_queue;
    QMetaObject::invokeMethod(
        ui, [queue] { Drain(queue); }, Qt::QueuedConnection);
    return S_OK;
}

unsigned long CErrorNotificationSink::FileErrorCount() const
{
    return m_queue->fileErrors.load();
}

void CErrorNotificationSink::Close()
{
    std::lock_guard guard(m_queue->lock);
    m_queue->closed = true;
    m_queue->events.clear();
}

std::string CErrorNotificationSink::TakeServerReason()
{
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info.p) != S_OK || !info)
        return {};
    GUID from{};
    if (FAILED(info->GetGUID(&from)) || from != IID_IPellix)
        return {};
    BSTR text = nullptr;
    std::string reason;
    if (SUCCEEDED(info->GetDescription(&text)) && text)
        reason = qvx::com::utf16ToUtf8(std::u16string_view(text, SysStringLen(text)));
    SysFreeString(text);
    // A box shows a few lines, not a whole log.
    if (reason.size() > kMaxReasonBytes) {
        std::size_t cut = kMaxReasonBytes;
        while (cut > 0 && (static_cast<unsigned char>(reason[cut]) & 0xC0) == 0x80)
            --cut;
        reason.resize(cut);
        reason += "...";
    }
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

std::string CErrorNotificationSink::MessageFor(LONG code, LONG value, const std::string& reason)
{
    // A file the server could not write: what happened and why, never the
    // open's message about erroneous parameters.
    if (code == UNABLE_TO_OPEN_FILE_EVENT && value == 0 && !reason.empty())
        return std::string(kNotWritten) + "\n\n" + reason;
    return MessageFor(code, value);
}

std::string CErrorNotificationSink::MessageFor(LONG code, LONG value)
{
    switch (code) {
    case UNABLE_TO_OPEN_FILE_EVENT:
        return AfxLoadString(IDS_ERRONEOUS_PROJECT_PARAMETERS);
    case COMM_ERROR_DATA_MISMATCH_EVENT:
        return AfxLoadString(IDS_WRITTEN_DATA_MISMATCH);
    case MESSAGE_WRONG_SIZE_EVENT:
        return AfxLoadString(IDS_MESSAGE_WRONG_SIZE);
    case RX_MESSAGE_CRC_ERROR_EVENT:
        return AfxLoadString(IDS_RECEIVED_CRC_ERROR);
    case STATUS_ERROR_EVENT:
        switch (value) {
        case 2:
            return " Incomplete command execution.";
        case 4:
            return " Command not valid.";
        case 6:
            return " Kavelin does not have write access to the drive.";
        case 8:
            return " Frame error or a CRC error has occurred in sending the message to the drive.";
        default:
            return {};
        }
    case COMMUNICATION_ERROR_EVENT:
        return qvx::com::HResultMessage(static_cast<HRESULT>(value));
    case PARAMETER_DATA_CRC_FAILED_EVENT:
        return AfxLoadString(IDS_PARAMETER_DATA_CRC_FAILED);
    case FILE_IS_NOT_A_PROJECT_FILE_EVENT:
        return AfxLoadString(IDS_NOT_A_PROJECT_FILE);
    default:
        return {};
    }
}
