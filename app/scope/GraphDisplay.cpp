// The oscilloscope window itself: its controls, opening and closing, its
// timers and keys, and the capture engine's host (the messages the capture
// thread posts and what the engine asks of the window). The set-up, the
// signal menus, the presets and the plot have files of their own.

#include "app/scope/GraphDisplay.h"

#include <exception>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/WaveFormGeneratorPage.h"
#include "app/resources/ScopeResources.h"
#include "app/scope/ScopePresetRules.h"
#include "app/scope/ScopeSettingsPage.h"
#include "app/scope/ScopeTables.h"
#include "platform/com/ComError.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/VirtualKeys.h"

using namespace kv_resources;

IMPLEMENT_DYNCREATE(CGraphDisplay)

namespace {

constexpr LONG kBusVoltageCode = 0x70000;

}  // namespace

BEGIN_MESSAGE_MAP(CGraphDisplay, CQVXFormView)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_NOTIFY(LVN_ITEMCHANGED, IDC_SCOPE_CHANNEL_LIST, &CGraphDisplay::OnChannelListItemChanged)
ON_NOTIFY(NM_KILLFOCUS, IDC_SCOPE_CHANNEL_LIST, &CGraphDisplay::OnChannelListKillFocus)
ON_BN_CLICKED(IDC_SCOPE_ADD_SIGNAL, &CGraphDisplay::OnAddSignalButton)
ON_BN_CLICKED(IDC_SCOPE_CHANGE_SIGNAL, &CGraphDisplay::OnChangeSignalButton)
ON_BN_CLICKED(IDC_SCOPE_REMOVE_SIGNAL, &CGraphDisplay::OnRemoveSignalButton)
ON_BN_CLICKED(IDC_SCOPE_PRESETS, &CGraphDisplay::OnPresetsButton)
ON_BN_CLICKED(IDC_SCOPE_DATA_CAPTURE, &CGraphDisplay::OnDataCapture)
ON_NOTIFY(PLN_LIMITGRABBED, IDC_SCOPE_PLOT, &CGraphDisplay::OnPlotLimitGrabbed)
ON_NOTIFY(PLN_LIMITMOVED, IDC_SCOPE_PLOT, &CGraphDisplay::OnPlotLimitMoved)
ON_NOTIFY(PLN_LIMITCHANGED, IDC_SCOPE_PLOT, &CGraphDisplay::OnPlotLimitChanged)
ON_MESSAGE(CGraphDisplay::WM_SCOPE_BLOCK, &CGraphDisplay::OnScopeBlock)
ON_MESSAGE(CGraphDisplay::WM_SCOPE_RUN_STATE, &CGraphDisplay::OnScopeRunState)
ON_MESSAGE(CGraphDisplay::WM_SCOPE_FAILED, &CGraphDisplay::OnScopeFailed)
END_MESSAGE_MAP()

CGraphDisplay::CGraphDisplay() : CQVXFormView((EnsureScopeResources(), IDD_SCOPE_VIEW), 0)
{
    m_swatches.Create(39, 11, ILC_COLOR24 | ILC_MASK, 8, 2);
    const CResourceTable& table = CResourceTable::Instance();
    // The order of the ids fixes each swatch's index in the image list, and black is the
    // transparent colour. The list starts with room for eight and grows by two for the ninth.
    for (UINT id : {356u, 352u, 355u, 357u, 358u, 359u, 360u, 361u, 362u})
        m_swatches.Add(table.FindImage(id), RGB(0, 0, 0));
    // Stands for "no channel": m_selected points here from the start and again after OnDestroy, so
    // it need not be null when nothing is selected.
    m_emptyChannel.available = false;
    CComPtr<IPellix> pellix;
    // Without the services, or without a server from them, m_pellix stays null and the window
    // works off-line; the code below tests for that before it starts a capture.
    if (IEditingServices* services = GetEditingServices())
        services->GetPellix(pellix);
    m_pellix = pellix;
    m_capture = std::make_unique<kv_scope::ScopeCapture>(m_pellix.p, *this, m_list.Channels(), ScopeSignalTable());
}

CGraphDisplay::~CGraphDisplay()
{
    // The thread is joined before the channels and the pages go.
    m_capture.reset();
}

// The handlers that use this share one flag: if Refresh fails and the capture button then fails
// too, the second fault is not shown. A body that throws is left at that point, and its remaining
// steps do not run.
void CGraphDisplay::Guarded(const char* where, const std::function<void()>& body)
{
    try {
        body();
        m_faultShown = false;
    } catch (const std::exception& e) {
        if (!m_faultShown)
            ReportHandlerFault(where, e.what());
        m_faultShown = true;
    }
}

// Throws a COM error when there is no server, so the reference handed out is never made from a
// null pointer. Call it where a throw is caught, as inside Guarded.
IPellix& CGraphDisplay::Server()
{
    if (!m_pellix)
        qvx::com::_com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
    return *m_pellix;
}

bool CGraphDisplay::IsEngineeringMode()
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr && services->IsEngineeringMode();
}

// ---- the window ----

void CGraphDisplay::InitView()
{
    SetHelpContext(kHelpTopic, kHelpTopic);
}

void CGraphDisplay::DoDataExchange(CDataExchange* pDX)
{
    CQVXFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCOPE_CHANNEL_LIST, m_list);
    DDX_Control(pDX, IDC_SCOPE_REMOVE_SIGNAL, m_remove);
    DDX_Control(pDX, IDC_SCOPE_ADD_SIGNAL, m_add);
    DDX_Control(pDX, IDC_SCOPE_CHANGE_SIGNAL, m_change);
    DDX_Control(pDX, IDC_SCOPE_PRESETS, m_presets);
}

// The order matters: the plot has to exist before it is set up, and the list control is bound by
// the data exchange of the base call before it gets its columns. The handle and column tests keep
// a second run from creating either again.
void CGraphDisplay::OnInitialUpdate()
{
    if (m_plot.Control().GetSafeHwnd() == nullptr) {
        // The plot takes the place (and the id) of the form's empty area.
        CRect rect(0, 0, 0, 0);
        if (CWnd* area = GetDlgItem(IDC_SCOPE_PLOT)) {
            area->GetWindowRect(&rect);
            ScreenToClient(&rect);
            // The placeholder goes first, so that its id is free for the plot; its rectangle was
            // turned from screen into client coordinates before that.
            area->DestroyWindow();
        }
        m_plot.Create(WS_CHILD | WS_VISIBLE, rect, this, IDC_SCOPE_PLOT);
    }
    CQVXFormView::OnInitialUpdate();
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText("Scope");
    if (IEditingServices* services = GetEditingServices())
        services->SetCloseAlertText(this, kCloseQuestion);

    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // The axes run from 0 to 100 and from -10 to +10 (minimum -10 plus span 20), so the time
    // cursors at 30 and 70 stand equally far from the two sides.
    m_plot.SetXAxisMinimum(0.0);
    m_plot.SetXAxisSpan(100.0);
    m_plot.SetYAxisMinimum(-10.0);
    m_plot.SetYAxisSpan(20.0);
    m_plot.SetMouseZoomPan(FALSE);
    DrawGraticule();
    m_list.SetImageList(&m_swatches, LVSIL_SMALL);
    if (m_list.GetColumnCount() == 0) {
        m_list.InsertColumn(0, "Channel", LVCFMT_CENTER, 60);
        m_list.InsertColumn(1, "Signal", LVCFMT_CENTER, 130);
        m_list.InsertColumn(2, "Units / Div", LVCFMT_CENTER, 80);
        m_list.InsertColumn(3, "Offset", LVCFMT_CENTER, 110);
    }
    // The trigger marker is shown and dragged as the source allows; the
    // measurement cursors start off.
    for (int limit = 0; limit < kTriggerMarker; ++limit) {
        m_plot.SetLimitShown(limit, FALSE);
        m_plot.SetLimitEnabled(limit, FALSE);
    }
    m_plot.SetLimitLine1(kTimeCursors, 30.0);
    m_plot.SetLimitLine2(kTimeCursors, 70.0);

    // A failure in here ends only this block: the layout, the presets menu and m_setupDone still
    // follow, so the window opens even when the drive does not answer.
    Guarded("Scope", [&] {
        m_capture->ResendScopeSettings();
        InitializeScope();
        kv_scope::ScopeCaptureState& state = kv_scope::TheScopeCaptureState();
        m_capture->SetCachedLayout(state.rowsPerFetch, m_capture->ChannelCount());
        if (m_pellix) {
            LONG result = 0;
            // The value read is not used. The call serves as a test of the connection: if it fails
            // it throws, and StartCapture is not reached.
            qvx::com::ThrowIfFailed(Server().ReadParameterFromDrive(kBusVoltageCode, &result), IID_IPellix);
            m_capture->StartCapture();
        }
    });
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
    // The pages and the buttons' captions are there: the form lays out for
    // its room, and the window grows only for what that leaves cut.
    FitFormToRoom();
    ResizeParentToFit(FALSE);

    m_presetsMenu = std::make_unique<CMenu>();
    if (m_presetsMenu->LoadMenu(IDR_SCOPE_PRESETS)) {
        if (CMenu* popup = m_presetsMenu->GetSubMenu(0)) {
            // The button gets only the handle; the popup belongs to m_presetsMenu, which is a
            // member so that the handle stays valid while the button uses it.
            m_presets.m_hMenu = popup->GetSafeHmenu();
            const UINT commands[] = {ID_SCOPE_PRESET_CURRENT, ID_SCOPE_PRESET_VELOCITY, ID_SCOPE_PRESET_POSITION};
            // The place in commands is the preset's slot, so both must keep the same order: slot 1
            // gives the velocity command the name of ScopePresets()[1].
            for (int slot = 0; slot < 3; ++slot)
                popup->ModifyMenu(commands[slot], MF_BYCOMMAND | MF_STRING, commands[slot], ScopePresets()[slot].name);
        }
    }
    m_setupDone = true;
}

void CGraphDisplay::OnUpdate(CView*, LPARAM, void*)
{
    // An update that arrives while OnInitialUpdate is still running is dropped, since the flag is
    // set only at its end.
    if (m_setupDone)
        Refresh();
}

void CGraphDisplay::Refresh()
{
    Guarded("Scope", [&] {
        InitializeScope();
        Invalidate();
        UpdateWindow();
        RefreshSettingsPage();
        if (m_pellix)
            m_capture->StartCapture();
        LoadWaveformPage();
    });
    // Outside the guard, so the base class refreshes even when the scope's own part failed.
    CQVXFormView::Refresh();
}

void CGraphDisplay::OnDestroy()
{
    // Closing always stops and joins the capture thread, also off-line; the
    // last settings are saved on the way.
    try {
        // Turning off the waveform and stopping the capture have a try block each, so a failure of
        // the first cannot skip the second. Guarded is not used because its flag could hold back
        // the report.
        TurnOffWaveformPage();
    } catch (const std::exception& e) {
        ReportHandlerFault("Scope", e.what());
    }
    try {
        m_capture->StopCapture();
    } catch (const std::exception& e) {
        ReportHandlerFault("Scope", e.what());
    }
    // Done after the capture has stopped and before the base class tears the view down, so that
    // neither the page nor m_selected keeps pointing at a channel of the list.
    if (m_page)
        m_page->DetachChannels();
    m_selected = &m_emptyChannel;
    CQVXFormView::OnDestroy();
}

void CGraphDisplay::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kv_scope::ScopeCapture::kConnectionTimer || nIDEvent == kv_scope::ScopeCapture::kOffsetsTimer) {
        // Each timer reports a run of failures once.
        bool& failing =
            nIDEvent == kv_scope::ScopeCapture::kConnectionTimer ? m_connectionTimerFailing : m_offsetsTimerFailing;
        try {
            m_capture->OnTimer(static_cast<int32_t>(nIDEvent));
            failing = false;
        } catch (const std::exception& e) {
            if (!failing)
                ReportHandlerFault("Scope", e.what());
            failing = true;
        }
        return;
    }
    CQVXFormView::OnTimer(nIDEvent);
}

BOOL CGraphDisplay::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg != nullptr && pMsg->message == WM_KEYDOWN) {
        if (pMsg->wParam == VK_RETURN && dynamic_cast<CEdit*>(CWnd::GetFocus()) != nullptr) {
            // Enter belongs to the edit, not to the form's default button.
            return FALSE;
        }
        // Escape closes the frame without the close question, which is switched off first. The
        // close is posted, not sent, so this function returns before the window goes.
        if (pMsg->wParam == VK_ESCAPE) {
            if (IEditingServices* services = GetEditingServices())
                services->SetCloseAlert(this, false);
            if (CFrameWnd* frame = GetParentFrame())
                frame->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }
    return CQVXFormView::PreTranslateMessage(pMsg);
}

// ---- messages from the capture thread ----

LRESULT CGraphDisplay::OnScopeBlock(WPARAM, LPARAM)
{
    DrawPostedBlock();
    return 0;
}

LRESULT CGraphDisplay::OnScopeRunState(WPARAM, LPARAM)
{
    // The message carries no state; the button is read when the message is handled, so a change
    // back in the meantime is respected.
    if (m_page && m_capture->GetRunButton() == kv_scope::RunButton::ShowsRun)
        m_page->ShowRunButtonRun();
    return 0;
}

LRESULT CGraphDisplay::OnScopeFailed(WPARAM, LPARAM)
{
    std::string text;
    {
        // The text is copied under the lock and reported after its release, so that the capture
        // thread does not wait in CaptureFailed while a report is on the screen.
        std::lock_guard<std::mutex> guard(m_failureLock);
        text = m_failure;
    }
    ReportHandlerFault("Scope capture", text);
    return 0;
}

// ---- IScopeCaptureHost ----

void CGraphDisplay::RunStateChanged()
{
    PostMessage(WM_SCOPE_RUN_STATE);
}

// Called from the capture thread, hence the atomic flag: exchange tests and sets it in one step,
// and the message is posted only when the flag was clear before.
void CGraphDisplay::PlotBlockPosted()
{
    // One message at a time: the window takes the newest block when it runs.
    if (!m_blockPosted.exchange(true))
        PostMessage(WM_SCOPE_BLOCK);
}

void CGraphDisplay::CaptureFailed(const std::string& text)
{
    {
        std::lock_guard<std::mutex> guard(m_failureLock);
        // One text is kept: a second failure before the window has handled the first replaces it.
        // The text is stored before the post, so the handler finds it.
        m_failure = text;
    }
    PostMessage(WM_SCOPE_FAILED);
}

int32_t CGraphDisplay::Slope()
{
    // The page may not exist yet; slope 0 stands in for it here, and PageValues returns its
    // defaults in the same case.
    return m_page ? m_page->SlopeIndex() : 0;
}

int32_t CGraphDisplay::TriggerPosition()
{
    return CScopeSettingsPage::TriggerPosition();
}

kv_scope::ScopePageValues CGraphDisplay::PageValues()
{
    kv_scope::ScopePageValues values;
    if (!m_page)
        return values;
    values.triggerSource = m_page->TriggerSourceId();
    values.timeBase = m_page->TimeBaseIndex();
    values.triggerLevel = m_page->Level();
    return values;
}

// Copies the two settings into atomics, because the capture thread may not touch the page. Until
// this is called after a change on the page, that thread goes on with the earlier values.
void CGraphDisplay::MirrorPageSettings()
{
    if (!m_page)
        return;
    m_modeMirror = m_page->TriggerMode();
    m_rangeMirror = m_page->AcquisitionRange();
}

void CGraphDisplay::SetPlotChannels(const std::vector<COLORREF>& colours)
{
    m_plot.RemoveAllChannels();
    for (COLORREF colour : colours) {
        const int channel = m_plot.AddChannel();
        m_plot.SetChannelColor(channel, colour);
    }
}

void CGraphDisplay::ClearPlot()
{
    m_plot.ClearAllData();
}

void CGraphDisplay::ShowOffline(bool shown)
{
    m_offline = shown;
    // The index -1 means that no annotation is present. Both tests look at it, so repeated calls
    // with the same value neither add a second text nor remove one twice.
    if (shown && m_offlineAnnotation < 0) {
        m_offlineAnnotation = m_plot.AddTextAnnotation(50.0, 50.0, "Off-Line");
    } else if (!shown && m_offlineAnnotation >= 0) {
        m_plot.RemoveAnnotation(m_offlineAnnotation);
        m_offlineAnnotation = -1;
    }
}

void CGraphDisplay::ShowMessage(const std::string& text)
{
    AfxMessageBox(text, MB_OK);
}

std::optional<std::string> CGraphDisplay::AskCaptureFile(const std::string& filter, const std::string& extension)
{
    // The dialog takes the default extension without its dot: ".csv" becomes "csv", while "csv"
    // and an empty text pass unchanged. The test for empty comes first because the next one reads
    // the first character.
    const std::string bare = extension.empty() || extension[0] != '.' ? extension : extension.substr(1);
    CFileDialog dialog(FALSE, bare.c_str(), nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), this);
    if (dialog.DoModal() != IDOK)
        return std::nullopt;
    return dialog.GetPathName();
}

void CGraphDisplay::SetCaptureButtonText(const std::string& text)
{
    m_captureButtonText = text;
    SetDlgItemText(IDC_SCOPE_DATA_CAPTURE, text);
}

void CGraphDisplay::OnDataCapture()
{
    Guarded("Scope", [&] { m_capture->ToggleDataCapture(); });
}

std::string CGraphDisplay::CompanyName()
{
    IEditingServices* services = GetEditingServices();
    return services ? services->GetCompanyName() : std::string();
}

CUserUnitsTranslation* CGraphDisplay::UserUnits()
{
    return GetUserUnitsTranslation();
}

int32_t CGraphDisplay::StartTimer(int32_t id, int32_t milliseconds)
{
    // Answers the id on success and 0 when the window could not set the timer, so 0 is no usable
    // id.
    return SetTimer(static_cast<UINT_PTR>(id), static_cast<UINT>(milliseconds)) != 0 ? id : 0;
}

void CGraphDisplay::KillTimer(int32_t id)
{
    // The class name is needed: this method hides the one of CWnd, and an unqualified call would
    // come back here without end.
    CWnd::KillTimer(static_cast<UINT_PTR>(id));
}
