#include "app/framework/editing/QVXFormView.h"

#include <algorithm>

#include "app/framework/editing/DrivePollTimer.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferManager.h"
#include "platform/com/ComError.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WinApp.h"

namespace {

constexpr UINT kApplyChangesCommand = 1;
constexpr UINT kHelpCommand = 57670;
constexpr UINT kStoreToDriveCommand = 32787;

// What the running apply learnt of its failures (the user-interface thread
// runs one apply at a time; a nested apply joins the outer one).
struct ApplyReport {
    bool failed = false;
    std::vector<std::string> reasons;
};
ApplyReport* runningApply = nullptr;

void AddReason(ApplyReport& report, const std::string& reason)
{
    report.failed = true;
    // At most a few reasons, each once: one message, not a list of repeats.
    constexpr std::size_t kMaxReasons = 4;
    if (!reason.empty() && report.reasons.size() < kMaxReasons &&
        std::find(report.reasons.begin(), report.reasons.end(), reason) == report.reasons.end()) {
        report.reasons.push_back(reason);
    }
}

qvx_drive::TransferManager* Manager()
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr ? services->GetTransferManager() : nullptr;
}

unsigned FailedDriveWrites()
{
    qvx_drive::TransferManager* manager = Manager();
    return manager != nullptr ? manager->GetFailedWriteCount() : 0;
}

bool DriveConnected()
{
    qvx_drive::TransferManager* manager = Manager();
    qvx_drive::IParamTransfer* transfer = manager != nullptr ? manager->GetParamTransfer() : nullptr;
    return transfer != nullptr && transfer->IsConnected();
}

// An apply told the user that the link to the drive was lost while its
// writes were served; the server's own event of that loss follows.
bool toldLinkLoss = false;

}  // namespace

BEGIN_MESSAGE_MAP(CQVXFormView, CFormView)
ON_MESSAGE(WM_DATA_CHANGED, &CQVXFormView::OnDataChanged)
ON_MESSAGE(WM_CONNECTION_CHANGED, &CQVXFormView::OnConnectionChangedMessage)
ON_WM_DESTROY()
ON_UPDATE_COMMAND_UI(kApplyChangesCommand, &CQVXFormView::OnUpdateApplyChanges)
ON_COMMAND(kApplyChangesCommand, &CQVXFormView::OnApplyChangesCommand)
ON_COMMAND(kHelpCommand, &CQVXFormView::OnHelp)
ON_UPDATE_COMMAND_UI(kHelpCommand, &CQVXFormView::OnUpdateHelp)
ON_UPDATE_COMMAND_UI(kStoreToDriveCommand, &CQVXFormView::OnUpdateStoreToDrive)
END_MESSAGE_MAP()

CQVXFormView::CQVXFormView(UINT templateId, int viewKind) : CFormView(templateId), m_viewKind(viewKind) {}

CQVXFormView::~CQVXFormView()
{
    StopAllPolling();
}

void CQVXFormView::ApplyChanges()
{
    OnApply();
}

bool CQVXFormView::Validate()
{
    m_valid = IsDataValid();
    return m_valid;
}

void CQVXFormView::OnApply() {}

void CQVXFormView::SetHelpContext(UINT articleId, UINT groupId)
{
    m_articleId = articleId;
    m_groupId = groupId;
}

bool CQVXFormView::IsDataValid()
{
    return true;
}

void CQVXFormView::SetApplyState(bool pending, int controlId)
{
    if (controlId != 0) {
        auto found = std::find(m_unusable.begin(), m_unusable.end(), controlId);
        if (pending && found != m_unusable.end()) {
            m_unusable.erase(found);
        } else if (!pending && found == m_unusable.end()) {
            m_unusable.push_back(controlId);
        }
    }
    if (!m_unusable.empty()) {
        pending = false;
    }
    if (!TracksApplyState()) {
        return;
    }
    SetPendingFlag(pending);
    MarkTitleModified(pending);
    // The main frame recomputes its Apply state from all open views.
    if (IEditingServices* services = GetEditingServices()) {
        services->UpdateApplyState();
    }
}

void CQVXFormView::ValidateAndApply()
{
    // Cleared on every way out: an exception from a view's approval passes
    // on to the dispatcher and must not leave the next Apply thinking it
    // runs inside this one.
    struct ApplyingFlag {
        bool& flag;
        explicit ApplyingFlag(bool& f) : flag(f) { flag = true; }
        ~ApplyingFlag() { flag = false; }
        ApplyingFlag(const ApplyingFlag&) = delete;
        ApplyingFlag& operator=(const ApplyingFlag&) = delete;
    } applying(m_inApply);
    if (Validate()) {
        ApplyAndReport();
    }
}

bool CQVXFormView::ApplyAndReport()
{
    if (runningApply != nullptr) {
        // Applied from inside another page's apply: that apply tells.
        const unsigned before = FailedDriveWrites();
        ApplyChanges();
        if (FailedDriveWrites() != before) {
            runningApply->failed = true;
        }
        return !runningApply->failed;
    }
    ApplyReport report;
    runningApply = &report;
    qvx_drive::TransferManager* manager = Manager();
    if (manager != nullptr) {
        // Reasons of writes outside this apply are not its own.
        manager->TakeWriteFailures();
    }
    const unsigned before = FailedDriveWrites();
    try {
        const bool connected = DriveConnected();
        ApplyChanges();
        // The writes sent without a ticket are not known to have reached
        // the drive until it has answered them.
        if (manager != nullptr && !manager->ConfirmWrites() && connected && !DriveConnected()) {
            // The failed confirmation is told below: the loss with it.
            toldLinkLoss = true;
        }
    } catch (const _com_error& error) {
        AddReason(report, error.Description());
    } catch (const std::exception& error) {
        AddReason(report, error.what());
    } catch (...) {
        AddReason(report, {});
    }
    runningApply = nullptr;
    if (FailedDriveWrites() != before) {
        report.failed = true;
        for (const std::string& reason :
             manager != nullptr ? manager->TakeWriteFailures() : std::vector<std::string>()) {
            AddReason(report, reason);
        }
    }
    m_lastApplyFailed = report.failed;
    if (!report.failed) {
        return true;
    }
    // The page keeps what the user edited, pending, so that Apply can be
    // pressed again.
    SetApplyState(true, 0);
    std::string title;
    if (CFrameWnd* frame = GetParentFrame()) {
        title = frame->GetWindowText();
    }
    if (title.empty() && GetDocument() != nullptr) {
        title = GetDocument()->GetTitle();
    }
    while (!title.empty() && (title.back() == '*' || title.back() == ' ')) {
        title.pop_back();
    }
    std::string text = title.empty() ? std::string("The changes could not be written to the drive.")
                                     : "The changes of \"" + title + "\" could not be written to the drive.";
    if (report.reasons.empty()) {
        text += "\n\nThe drive or the server did not accept the write; it gave no reason.";
    }
    for (const std::string& reason : report.reasons) {
        text += "\n\n" + reason;
    }
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
    return false;
}

void CQVXFormView::ReportApplyFailure(const std::string& reason)
{
    if (runningApply != nullptr) {
        AddReason(*runningApply, reason);
    } else if (!reason.empty()) {
        AfxMessageBox(reason, MB_OK | MB_ICONERROR);
    }
}

bool CQVXFormView::IsApplyRunning()
{
    return runningApply != nullptr;
}

bool CQVXFormView::TakeToldLinkLoss()
{
    const bool told = toldLinkLoss;
    toldLinkLoss = false;
    return told;
}

void CQVXFormView::Refresh()
{
    // The tab label follows the document's title. A frame without a caption
    // yet (the first update runs before the frame takes its title) leaves
    // the title alone rather than blanking it.
    CFrameWnd* frame = GetParentFrame();
    CDocument* document = GetDocument();
    if (frame == nullptr || document == nullptr) {
        return;
    }
    const std::string text = frame->GetWindowText();
    if (!text.empty()) {
        document->SetTitle(text);
    }
}

void CQVXFormView::CloseFrame()
{
    if (CWnd* parent = GetParent()) {
        parent->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    }
}

void CQVXFormView::OnRevert() {}

bool CQVXFormView::TracksApplyState()
{
    return true;
}

bool CQVXFormView::IsAvailableNow()
{
    return true;
}

void CQVXFormView::OnConnectionChanged(bool)
{
    Refresh();
}

int CQVXFormView::StartPolling(int periodMilliseconds, std::function<void()> poll)
{
    IEditingServices* services = GetEditingServices();
    IDrivePollTimer* timer = services != nullptr ? services->GetDrivePollTimer() : nullptr;
    if (timer == nullptr || (m_pollTimer != nullptr && m_pollTimer != timer)) {
        return 0;
    }
    m_pollTimer = timer;
    const int id = timer->Subscribe(periodMilliseconds, std::move(poll));
    m_polls.push_back(id);
    return id;
}

void CQVXFormView::StopPolling(int id)
{
    auto found = std::find(m_polls.begin(), m_polls.end(), id);
    if (found == m_polls.end()) {
        return;
    }
    m_polls.erase(found);
    m_pollTimer->Unsubscribe(id);
}

void CQVXFormView::StopAllPolling()
{
    // The timer is asked only while it is still the application's (it goes
    // with the application's services).
    IEditingServices* services = GetEditingServices();
    if (m_pollTimer != nullptr && services != nullptr && services->GetDrivePollTimer() == m_pollTimer) {
        for (int id : m_polls) {
            m_pollTimer->Unsubscribe(id);
        }
    }
    m_polls.clear();
}

void CQVXFormView::OnInitialUpdate()
{
    m_pending = false;
    m_articleId = 0;
    m_groupId = 0;
    m_inApply = false;
    m_valid = true;
    LockWindowUpdate();
    InitView();
    CFormView::OnInitialUpdate();
}

void CQVXFormView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    CFormView::OnActivateView(bActivate, pActivateView, pDeactiveView);
    if (bActivate && m_articleId != 0) {
        if (IEditingServices* services = GetEditingServices()) {
            services->ShowHelpContext(m_groupId, m_articleId, 0);
        }
    }
}

void CQVXFormView::OnUpdate(CView*, LPARAM, void*)
{
    Refresh();
}

BOOL CQVXFormView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFormView::PreCreateWindow(cs)) {
        return FALSE;
    }
    cs.style &= ~static_cast<DWORD>(0x8000);
    return CFormView::PreCreateWindow(cs);
}

BOOL CQVXFormView::PreTranslateMessage(MSG* pMsg)
{
    return CFormView::PreTranslateMessage(pMsg);
}

void CQVXFormView::SetPendingFlag(bool pending)
{
    m_pending = pending;
    if (CDocument* document = GetDocument()) {
        document->SetModifiedFlag(pending ? TRUE : FALSE);
    }
}

void CQVXFormView::MarkTitleModified(bool modified)
{
    if (IsProjectOnly()) {
        return;
    }
    CFrameWnd* frame = GetParentFrame();
    if (frame == nullptr) {
        return;
    }
    std::string title = frame->GetWindowText();
    if (title.empty()) {
        return;
    }
    const bool hasAsterisk = title.find('*') != std::string::npos;
    if (modified) {
        if (!hasAsterisk) {
            frame->SetWindowText(title + "*");
        }
        return;
    }
    if (hasAsterisk) {
        while (!title.empty() && title.back() == '*') {
            title.pop_back();
        }
        frame->SetWindowText(title);
    }
}

bool CQVXFormView::IsEditable()
{
    if (!IsAvailableNow()) {
        return false;
    }
    IEditingServices* services = GetEditingServices();
    if (services == nullptr || services->HasExclusiveAccess()) {
        return true;
    }
    const int level = services->GetAccessLevel();
    return std::find(m_allowedLevels.begin(), m_allowedLevels.end(), level) != m_allowedLevels.end();
}

void CQVXFormView::AllowAccessLevel(int level)
{
    m_allowedLevels.push_back(level);
}

bool CQVXFormView::KeepInProject()
{
    if (IsProjectOnly()) {
        m_edited = false;
        if (IEditingServices* services = GetEditingServices()) {
            services->SetProjectModified();
        }
    }
    return true;
}

bool CQVXFormView::RevertProjectOnly()
{
    if (IsProjectOnly()) {
        OnRevert();
    }
    return true;
}

void CQVXFormView::ApplyOrKeep()
{
    if (IsProjectOnly()) {
        m_edited = false;
        SetApplyState(false, 0);
    } else {
        ApplyAndReport();
    }
}

LRESULT CQVXFormView::OnDataChanged(WPARAM wParam, LPARAM lParam)
{
    SetApplyState(wParam == 1, static_cast<int>(lParam));
    return 0;
}

LRESULT CQVXFormView::OnConnectionChangedMessage(WPARAM wParam, LPARAM)
{
    OnConnectionChanged(wParam == 1);
    return 0;
}

void CQVXFormView::OnDestroy()
{
    StopAllPolling();
    // Changes that leave with the view (kept, applied or discarded) leave
    // nothing to apply: the frame recounts the views still open.
    m_pending = false;
    if (IEditingServices* services = GetEditingServices())
        services->UpdateApplyState();
    CFormView::OnDestroy();
}

void CQVXFormView::OnUpdateApplyChanges(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!IsProjectOnly() && IsEditable() && m_pending);
}

void CQVXFormView::OnApplyChangesCommand()
{
    ValidateAndApply();
}

void CQVXFormView::OnHelp()
{
    if (IEditingServices* services = GetEditingServices()) {
        services->ShowHelpContext(m_groupId, m_articleId, 1);
    }
}

void CQVXFormView::OnUpdateHelp(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CQVXFormView::OnUpdateStoreToDrive(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_pending);
}

void SendConnectionChanged(CWinApp& app, bool connected)
{
    // Collected first by handle: a view's handler may close documents, and a
    // closed view's handle no longer reaches anything.
    std::vector<HWND> views;
    for (CDocTemplate* docTemplate : app.GetDocTemplates()) {
        for (CDocument* document : docTemplate->GetDocuments()) {
            for (CView* view : document->GetViews()) {
                if (HWND handle = view->GetSafeHwnd()) {
                    views.push_back(handle);
                }
            }
        }
    }
    for (HWND handle : views) {
        ::SendMessage(handle, WM_CONNECTION_CHANGED, connected ? 1 : 0, 0);
    }
}
