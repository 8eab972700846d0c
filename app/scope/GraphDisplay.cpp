#include "app/scope/GraphDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/texts/ScopeTables.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/WaveFormGeneratorPage.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/commander/IDriveClock.h"
#include "app/resources/LoopResources.h"
#include "app/resources/ScopeResources.h"
#include "app/scope/CustomPresetOptions.h"
#include "app/scope/ScopePresetRules.h"
#include "app/scope/ScopeSettingsPage.h"
#include "platform/com/ComError.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/VirtualKeys.h"

using namespace kv_resources;

IMPLEMENT_DYNCREATE(CGraphDisplay)

namespace {

constexpr uint32_t kTriggerTypeCode = 0x80000000;
constexpr uint32_t kTraceLengthCode = 0x80000007;
constexpr uint32_t kTriggerLevelCode = 0x80000002;
constexpr uint32_t kLevelCommand = 0x60002;
constexpr LONG kMotorTypeCode = 0x2D0004;
constexpr LONG kSwitchingFrequencyCode = 0x190023;
constexpr LONG kBusVoltageCode = 0x70000;
// The signal menus open centred on this point right of the button's left
// edge.
constexpr int kMenuOffsetX = 125;
// The pauses that let the capture thread finish its pass before the
// channels change.
constexpr int kSetUpPauseMs = 500;
constexpr int kPresetPauseMs = 100;
// A trace depth beyond this is taken as this: the decoding buffers are
// sized by it.
constexpr int32_t kMaxTraceDepth = 4096;
// The graticule's colour.
constexpr COLORREF kGraticule = 0x008000;

// The quick menu's signals; 0 marks a separator.
constexpr int kQuickSignals[] = {75, 76, 0, 1, 3, 6, 0, 48, 50, 53, 0, 29, 0};

int CategoryIndex(uint32_t category)
{
    for (int i = 0; i < 16; ++i)
        if (category == (1u << i))
            return i;
    return -1;
}

std::string ChannelLabel(int number)
{
    return "Channel " + std::to_string(number);
}

}  // namespace

BOOL CSignalMenuButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return CMFCButton::OnChildNotify(message, wParam, lParam, pResult);
}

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

std::array<double, 6>& CGraphDisplay::CursorPositions()
{
    static std::array<double, 6> positions{};
    return positions;
}

CGraphDisplay::CGraphDisplay() : CQVXFormView((EnsureScopeResources(), IDD_SCOPE_VIEW), 0)
{
    m_swatches.Create(39, 11, ILC_COLOR24 | ILC_MASK, 8, 2);
    const CResourceTable& table = CResourceTable::Instance();
    for (UINT id : {356u, 352u, 355u, 357u, 358u, 359u, 360u, 361u, 362u})
        m_swatches.Add(table.FindImage(id), RGB(0, 0, 0));
    m_emptyChannel.available = false;
    CComPtr<IPellix> pellix;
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

template <class F>
void CGraphDisplay::Guarded(const char* where, F&& body)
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

void CGraphDisplay::OnInitialUpdate()
{
    if (m_plot.Control().GetSafeHwnd() == nullptr) {
        // The plot takes the place (and the id) of the form's empty area.
        CRect rect(0, 0, 0, 0);
        if (CWnd* area = GetDlgItem(IDC_SCOPE_PLOT)) {
            area->GetWindowRect(&rect);
            ScreenToClient(&rect);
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

    Guarded("Scope", [&] {
        m_capture->ResendScopeSettings();
        InitializeScope();
        kv_scope::ScopeCaptureState& state = kv_scope::TheScopeCaptureState();
        m_capture->SetCachedLayout(state.rowsPerFetch, m_capture->ChannelCount());
        if (m_pellix) {
            LONG result = 0;
            qvx::com::ThrowIfFailed(Server().ReadParameterFromDrive(kBusVoltageCode, &result), IID_IPellix);
            m_capture->StartCapture();
        }
    });
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
    ResizeParentToFit(FALSE);

    m_presetsMenu = std::make_unique<CMenu>();
    if (m_presetsMenu->LoadMenu(IDR_SCOPE_PRESETS)) {
        if (CMenu* popup = m_presetsMenu->GetSubMenu(0)) {
            m_presets.m_hMenu = popup->GetSafeHmenu();
            const UINT commands[] = {ID_SCOPE_PRESET_CURRENT, ID_SCOPE_PRESET_VELOCITY, ID_SCOPE_PRESET_POSITION};
            for (int slot = 0; slot < 3; ++slot)
                popup->ModifyMenu(commands[slot], MF_BYCOMMAND | MF_STRING, commands[slot], ScopePresets()[slot].name);
        }
    }
    m_setupDone = true;
}

void CGraphDisplay::OnUpdate(CView*, LPARAM, void*)
{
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
    CQVXFormView::Refresh();
}

void CGraphDisplay::OnDestroy()
{
    // Closing always stops and joins the capture thread, also off-line; the
    // last settings are saved on the way.
    try {
        TurnOffWaveformPage();
    } catch (const std::exception& e) {
        ReportHandlerFault("Scope", e.what());
    }
    try {
        m_capture->StopCapture();
    } catch (const std::exception& e) {
        ReportHandlerFault("Scope", e.what());
    }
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
        if (pMsg->wParam == VK_ESCAPE) {
            if (IEditingServices* services = GetEditingServices())
                services->SetCloseAlert(this, false);
            if (CFrameWnd* frame = GetParentFrame())
                frame->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }
    return CQVXFormView::PreTranslateMessage(pMsg);
}

// ---- set-up ----

kv_scope::ScopeDrive CGraphDisplay::Drive()
{
    kv_scope::ScopeDrive drive;
    drive.pellix = m_pellix.p;
    if (IEditingServices* services = GetEditingServices()) {
        drive.driveModeState = services->GetDriveModeState();
        drive.optionCode2Or3 = services->HasOptionCode2Or3();
        drive.engineeringMode = services->IsEngineeringMode();
        drive.transfers = services->GetTransferManager();
        if (kv_drive::COMDriveAdapter* adapter = services->GetDriveAdapter())
            drive.driveValues = qvx_drive::GetDriveModel(adapter, 0);
    }
    return drive;
}

void CGraphDisplay::InitializeScope()
{
    if (!m_pellix) {
        // Without a server there is no drive: the scope shows "Off-Line".
        if (!m_setupDone) {
            CreateSettingsPage();
            CreateWaveformPage();
        }
        ShowOffline(true);
        return;
    }
    if (!m_capture->Offline()) {
        m_capture->Pause();
        IEditingServices* services = GetEditingServices();
        qvx_drive::IDriveClock* clock = services ? services->GetDriveClock() : nullptr;
        (clock ? *clock : qvx_drive::GetSteadyDriveClock()).SleepMilliseconds(kSetUpPauseMs);
    }
    m_capture->QueueCommand(0);
    LONG status = 0;
    qvx::com::ThrowIfFailed(Server().GetConnectionStatus(&status), IID_IPellix);
    if (status != 0) {
        m_capture->ResumeAfterReconnect();
        if (IsEngineeringMode()) {
            if (CWnd* button = GetDlgItem(IDC_SCOPE_DATA_CAPTURE)) {
                button->EnableWindow(TRUE);
                button->ShowWindow(SW_SHOW);
            }
        }
    } else {
        m_capture->ShowOffline();
    }

    DOUBLE frequency = 0.0;
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(Server().GetParameterValueDouble(kSwitchingFrequencyCode, &frequency, &error), IID_IPellix);
    const double depthValue = std::floor((frequency + 0.004) * 1000.0 * 0.005);
    const auto depth = static_cast<int32_t>(
        std::clamp(std::isfinite(depthValue) ? depthValue : 1.0, 1.0, static_cast<double>(kMaxTraceDepth)));
    kv_scope::ScopeCaptureState& state = kv_scope::TheScopeCaptureState();
    state.traceDepth = depth;
    if (depth != state.rowsPerFetch)
        state.rowsPerFetch = depth;
    m_capture->SetCachedLayout(state.rowsPerFetch, 2);

    if (CUserUnitsTranslation* units = GetUserUnitsTranslation()) {
        m_labels.velocity = units->GetVelocityUnitLabel();
        m_labels.workingUnit = units->GetMotorVelocityUnitLabel();
        m_labels.position = units->GetPositionUnitLabel();
        m_labels.temperature = units->GetTemperatureUnitLabel();
    }
    BuildSignalTable();
    UpdateSignalAvailability();
    kv_scope::FillDefaultPresetChannels({&ScopePresets()[0], &ScopePresets()[1], &ScopePresets()[2]},
                                        ScopeSignalTable(), kv_scope::ScopePresetChannelsFilled());
    BuildSignalMenus();
    if (!m_setupDone) {
        CreateSettingsPage();
        CreateWaveformPage();
    }
    RebuildChannels();
    UpdateData(FALSE);

    CScopeSettingsPage& page = *m_page;
    qvx::com::ThrowIfFailed(Server().SetParameterValueDouble(
                                kTriggerLevelCode, ToDriveUnits(page.Level(), page.TriggerChannel()->unitKind), &error),
                            IID_IPellix);
    m_capture->SetInitialised(true);
    m_capture->ApplyChannelsToDrive();
    m_capture->ResendScopeSettings();
    EnableAddButton();
    if (page.AcquisitionRange() == kv_scope::kRollRange) {
        page.SetTriggerMode(kv_scope::kTriggerRoll);
        page.UpdateData(FALSE);
        page.ShowRunButtonStopped();
    }
    ResetRollPosition();
    SetButtonLooks();
    page.ApplyTriggerSource();
    UpdateData(FALSE);
}

void CGraphDisplay::SetButtonLooks()
{
    const CResourceTable& table = CResourceTable::Instance();
    struct Look {
        CMFCButton* button;
        UINT icon;
        const char* tooltip;
        const char* caption;
    };
    const Look looks[] = {{&m_add, IDI_SCOPE_ADD, "Add Signal", "Add"},
                          {&m_change, IDI_SCOPE_CHANGE, "Change Signal", "Change"},
                          {&m_remove, IDI_SCOPE_REMOVE, "Remove Signal", "Remove"},
                          {&m_presets, IDI_SCOPE_PRESETS, "Choose Presets", nullptr}};
    for (const Look& look : looks) {
        if (look.button->GetSafeHwnd() == nullptr)
            continue;
        look.button->SetImage(table.FindImage(look.icon));
        look.button->SetTooltip(look.tooltip);
        if (look.caption != nullptr)
            look.button->SetWindowText(look.caption);
    }
}

void CGraphDisplay::BuildSignalTable()
{
    kv_scope::BuildScopeSignalTable(ScopeSignalTable(), ScopeSignalTableBuilt(), m_labels, Drive());
}

void CGraphDisplay::UpdateSignalAvailability()
{
    kv_scope::UpdateScopeSignalAvailability(ScopeSignalTable(), m_labels, Drive());
}

void CGraphDisplay::CreateSettingsPage()
{
    if (m_page)
        return;
    CRect rect(0, 0, 0, 0);
    if (CWnd* place = GetDlgItem(IDC_SCOPE_SETTINGS_PLACE)) {
        place->GetWindowRect(&rect);
        ScreenToClient(&rect);
        place->ShowWindow(SW_HIDE);
    }
    m_page = std::make_unique<CScopeSettingsPage>();
    if (m_page->Create(IDD_SCOPE_SETTINGS, this)) {
        m_page->MoveWindow(rect);
        m_page->ShowWindow(SW_SHOW);
    }
}

void CGraphDisplay::CreateWaveformPage()
{
    if (m_waveform)
        return;
    CRect rect(0, 0, 0, 0);
    if (CWnd* place = GetDlgItem(IDC_SCOPE_WAVEFORM_PLACE)) {
        place->GetWindowRect(&rect);
        ScreenToClient(&rect);
        place->ShowWindow(SW_HIDE);
    }
    EnsureLoopsResources();
    m_waveform = std::make_unique<CWaveFormGeneratorPage>();
    if (m_waveform->Create(IDD_WAVEFORM_GENERATOR, this)) {
        m_waveform->MoveWindow(rect);
        m_waveform->ShowWindow(SW_SHOW);
    }
}

void CGraphDisplay::LoadWaveformPage()
{
    if (m_waveform)
        m_waveform->LoadFromDrive();
}

void CGraphDisplay::TurnOffWaveformPage()
{
    if (m_waveform)
        m_waveform->TurnOffIfConnected();
}

void CGraphDisplay::RefreshSettingsPage()
{
    if (m_page)
        m_page->RestoreSettings();
}

void CGraphDisplay::RebuildChannels()
{
    kv_scope::LastScopeSettings& last = kv_scope::TheLastScopeSettings();
    if (m_capture->Initialised()) {
        std::vector<int32_t> ids;
        m_list.CollectSignalIds(ids);
        for (std::size_t i = 0; i < last.channels.size(); ++i)
            last.channels[i] = i < ids.size() ? ids[i] : 0;
    }
    if (m_page)
        m_page->DetachChannels();
    m_selected = &m_emptyChannel;
    m_capture->RemoveAllChannels([this](int32_t id) { UncheckSignalMenuItem(id); });
    BuildSignalTable();
    UpdateSignalAvailability();

    ScopeSignalMap& table = ScopeSignalTable();
    for (std::size_t i = 0; i < last.channels.size() && last.channels[i] != 0; ++i) {
        const auto found = table.find(last.channels[i]);
        if (found == table.end() || !found->second.available)
            continue;
        CheckSignalMenuItem(found->first);
        found->second.number = static_cast<int32_t>(i + 1);
        const ChannelResult added = m_list.AddChannel(*found);
        if (added.channel != nullptr && !added.alreadyPlotted && m_page)
            m_page->AddMeasureChannel(ChannelLabel(added.channel->labelNumber));
    }
    int count = 0;
    m_list.GetChannelCount(count);
    if (count > 0) {
        m_capture->ApplyTriggerMode();
        if (!m_capture->Offline())
            m_capture->Resume();
        EnableChannelButtons(true);
        if (m_selectedIndex >= count)
            m_selectedIndex = 0;
        ScopeChannel* channel = m_list.GetChannelAt(m_selectedIndex);
        if (channel != nullptr) {
            m_selected = channel;
            ShowSelectedInPage(*channel, "/Div ");
            SelectRow(m_selectedIndex);
        }
    } else {
        m_capture->Pause();
        EnableChannelButtons(false);
        m_selected = &m_emptyChannel;
    }
    UpdateData(FALSE);
}

void CGraphDisplay::ShowSelectedInPage(ScopeChannel& channel, const char* divSuffix)
{
    if (!m_page)
        return;
    m_page->SetScaleText(channel.scale.GetStepText() + divSuffix);
    m_page->SetOffsetUnitText(channel.scale.GetUnitText());
    m_page->SetOffsetValue(channel.offset / channel.scale.GetStepFactor());
}

void CGraphDisplay::EnableChannelButtons(bool enable)
{
    for (CWnd* button : {static_cast<CWnd*>(&m_remove), static_cast<CWnd*>(&m_change)})
        if (button->GetSafeHwnd() != nullptr)
            button->EnableWindow(enable ? TRUE : FALSE);
}

void CGraphDisplay::EnableAddButton()
{
    if (m_add.GetSafeHwnd() != nullptr)
        m_add.EnableWindow(m_list.CanAddChannel() ? TRUE : FALSE);
}

// ---- signal menus ----

int32_t CGraphDisplay::MotorType()
{
    LONG type = 0;
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(Server().GetParameterValueInt(kMotorTypeCode, &type, &error), IID_IPellix);
    return type;
}

void CGraphDisplay::DestroySignalMenus()
{
    m_advanced.reset();
    m_quick.reset();
    m_submenus.fill(nullptr);
}

CMenu* CGraphDisplay::NewSubmenu(uint32_t category)
{
    auto* menu = new CMenu;
    menu->CreatePopupMenu();
    m_submenus[static_cast<std::size_t>(CategoryIndex(category))] = menu;
    return menu;
}

void CGraphDisplay::BuildSignalMenus()
{
    DestroySignalMenus();
    auto advanced = std::make_unique<CMenu>();
    auto quick = std::make_unique<CMenu>();
    advanced->CreatePopupMenu();
    quick->CreatePopupMenu();
    m_interfaceInputs = false;
    auto available = [&](LONG code) {
        LONG result = 0;
        qvx::com::ThrowIfFailed(Server().IsAvailable(code, &result), IID_IPellix);
        return result != 0;
    };
    // Inserted by position: a position past the end appends.
    auto insert = [&](UINT position, uint32_t category, const char* text) {
        advanced->InsertMenu(position, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(NewSubmenu(category)),
                             text);
    };
    if (available(0x340003))
        m_interfaceInputs = true;
    insert(0, 0x1, "Current");
    insert(1, 0x2, "Velocity");
    insert(2, 0x4, "Position");
    insert(3, 0x8, "Commutation");
    insert(4, 0x10, "Voltage");
    insert(5, 0x20, "Command Limiter");
    insert(6, 0x40, "Temperatures");
    insert(7, 0x2000, "Feedback");
    insert(8, 0x4000, "Capture");
    const int32_t motorType = MotorType();
    if ((motorType >= 0 && motorType < 3) || motorType == 4)
        insert(7, 0x100, "Torque");
    else if (motorType == 3 || motorType == 5)
        insert(7, 0x100, "Force");
    insert(8, 0x200, "Drive");
    if (m_interfaceInputs)
        insert(9, 0x400, "Interface Input Value");
    if (IsEngineeringMode())
        insert(10, 0x80, "Test");
    if (available(0x540000))
        insert(11, 0x800, "DeadBand");
    if (available(0x580000))
        insert(12, 0x1000, "PWM Input");
    if (available(0x7B0000))
        insert(13, 0x8000, "PLS");
    advanced->InsertMenu(15, MF_BYPOSITION | MF_STRING, kBasicMenuCommand, "Basic Menu...");
    m_advanced = std::move(advanced);
    m_quick = std::move(quick);
    InsertSignalMenuItems();
    BuildQuickSignalMenu();
}

void CGraphDisplay::InsertSignalMenuItems()
{
    for (const auto& [id, signal] : ScopeSignalTable()) {
        if (!signal.available || signal.hidden)
            continue;
        const int index = CategoryIndex(signal.category);
        if (index < 0 || m_submenus[static_cast<std::size_t>(index)] == nullptr)
            continue;
        m_submenus[static_cast<std::size_t>(index)]->AppendMenu(MF_STRING, static_cast<UINT_PTR>(id), signal.name);
    }
}

void CGraphDisplay::FillQuickMenu(CMenu& menu, UINT advancedCommand)
{
    const ScopeSignalMap& table = ScopeSignalTable();
    bool appended = false;
    for (int id : kQuickSignals) {
        if (id == 0) {
            if (appended)
                menu.AppendMenu(MF_SEPARATOR);
            appended = false;
            continue;
        }
        const auto found = table.find(id);
        if (found == table.end() || !found->second.available)
            continue;
        menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(id), found->second.name);
        appended = true;
    }
    menu.AppendMenu(MF_STRING, advancedCommand, "Advanced Menu...");
}

void CGraphDisplay::BuildQuickSignalMenu()
{
    if (m_quick)
        FillQuickMenu(*m_quick, kAdvancedMenuCommand);
}

void CGraphDisplay::CheckSignalMenuItem(int id)
{
    if (ScopeSignalTable().count(id) == 0)
        return;
    for (CMenu* menu : {m_advanced.get(), m_quick.get()})
        if (menu != nullptr)
            menu->CheckMenuItem(static_cast<UINT>(id), MF_BYCOMMAND | MF_CHECKED);
}

void CGraphDisplay::UncheckSignalMenuItem(int id)
{
    if (ScopeSignalTable().count(id) == 0)
        return;
    for (CMenu* menu : {m_advanced.get(), m_quick.get()})
        if (menu != nullptr)
            menu->CheckMenuItem(static_cast<UINT>(id), MF_BYCOMMAND | MF_UNCHECKED);
}

void CGraphDisplay::OpenSignalMenu()
{
    CMenu* menu = m_menuStyle == 1 ? m_quick.get() : m_advanced.get();
    if (menu == nullptr)
        return;
    // Centred on the point: the layer places a popup by its left edge.
    const int halfWidth = menu->GetQMenu() != nullptr ? menu->GetQMenu()->sizeHint().width() / 2 : 0;
    const UINT chosen = menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD,
                                             m_buttonRect.left + kMenuOffsetX - halfWidth, m_buttonRect.top, this);
    if (chosen != 0)
        SendMessage(WM_COMMAND, chosen, 0);
}

void CGraphDisplay::OnAddSignalButton()
{
    m_add.GetWindowRect(&m_buttonRect);
    m_menuOwner = IDC_SCOPE_ADD_SIGNAL;
    OpenSignalMenu();
    m_menuOwner = 0;
}

void CGraphDisplay::OnChangeSignalButton()
{
    m_change.GetWindowRect(&m_buttonRect);
    m_menuOwner = IDC_SCOPE_CHANGE_SIGNAL;
    OpenSignalMenu();
    m_menuOwner = 0;
}

BOOL CGraphDisplay::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0)
        return CQVXFormView::OnCommand(wParam, lParam);
    const UINT command = LOWORD(wParam);
    if (command == kAdvancedMenuCommand || command == kBasicMenuCommand) {
        m_menuStyle = command == kAdvancedMenuCommand ? 0 : 1;
        if (m_menuOwner != 0)
            OpenSignalMenu();
        return CQVXFormView::OnCommand(wParam, lParam);
    }
    // A signal's command acts only for the button whose menu is open.
    if (m_menuOwner == IDC_SCOPE_ADD_SIGNAL) {
        m_menuOwner = 0;
        Guarded("Scope", [&] { AddSignal(static_cast<int>(command)); });
        return TRUE;
    }
    if (m_menuOwner == IDC_SCOPE_CHANGE_SIGNAL) {
        m_menuOwner = 0;
        Guarded("Scope", [&] { ChangeSignal(static_cast<int>(command)); });
        return TRUE;
    }
    if (ScopeSignalTable().count(static_cast<int32_t>(command)) != 0)
        return TRUE;
    return CQVXFormView::OnCommand(wParam, lParam);
}

void CGraphDisplay::ResumeAfterAdding()
{
    if (!m_capture->Paused())
        return;
    m_capture->ApplyTriggerMode();
    if (!m_capture->Offline())
        m_capture->Resume();
    EnableChannelButtons(true);
}

void CGraphDisplay::AddSignal(int id)
{
    ScopeSignalMap& table = ScopeSignalTable();
    const auto found = table.find(id);
    if (found == table.end())
        return;
    const ChannelResult added = m_list.AddChannel(*found);
    if (added.channel == nullptr)
        return;
    if (added.alreadyPlotted) {
        SelectChannel(added.channel);
        return;
    }
    if (m_page)
        m_page->AddMeasureChannel(ChannelLabel(added.channel->labelNumber));
    m_capture->ApplyChannelsToDrive();
    m_capture->ResendScopeSettings();
    if (m_page)
        m_page->ApplyTriggerSource();
    UpdateTriggerLevelDisplay();
    SelectChannel(added.channel);
    CheckSignalMenuItem(id);
    if (!m_list.CanAddChannel())
        m_add.EnableWindow(FALSE);
    ResumeAfterAdding();
}

void CGraphDisplay::ChangeSignal(int id)
{
    ScopeSignalMap& table = ScopeSignalTable();
    const auto found = table.find(id);
    if (found == table.end() || m_list.GetChannelAt(m_selectedIndex) != m_selected)
        return;
    ScopeChannel& entry = found->second;
    const int32_t keptNumber = entry.number;
    const int32_t keptPosition = entry.position;
    const COLORREF keptColour = entry.colour;
    const uint8_t keptLabel = entry.labelNumber;
    entry.number = m_selected->number;
    entry.position = m_selected->position;
    entry.colour = m_selected->colour;
    entry.labelNumber = m_selected->labelNumber;
    const int32_t oldId = m_list.GetSignalIdAt(m_selectedIndex);
    auto restore = [&] {
        entry.number = keptNumber;
        entry.position = keptPosition;
        entry.colour = keptColour;
        entry.labelNumber = keptLabel;
    };
    const ChannelResult replaced = m_list.ReplaceChannelSignal(*found, m_selectedIndex);
    if (replaced.alreadyPlotted) {
        restore();
        SelectChannel(replaced.channel);
        return;
    }
    if (replaced.channel == nullptr) {
        // A ninth trace word: the channel keeps its signal and the menus
        // keep their checks.
        restore();
        AfxMessageBox(IDS_SCOPE_CHANGE_FAILED, MB_OK);
        return;
    }
    UncheckSignalMenuItem(oldId);
    CheckSignalMenuItem(id);
    if (m_page) {
        m_page->ApplyTriggerSource();
        m_page->ForgetMeasureChannel(m_selectedIndex);
    }
    SelectChannel(replaced.channel);
    m_capture->ApplyChannelsToDrive();
    m_capture->ResendScopeSettings();
    if (m_list.CanAddChannel())
        m_add.EnableWindow(TRUE);
}

void CGraphDisplay::OnRemoveSignalButton()
{
    Guarded("Scope", [&] {
        if (m_list.GetChannelAt(m_selectedIndex) == nullptr)
            return;
        m_capture->CloseCaptureFileWithNotice();
        const int removed = m_selectedIndex;
        UncheckSignalMenuItem(m_list.GetSignalIdAt(removed));
        ScopeChannel* next = m_list.RemoveChannel(removed);
        if (m_page)
            m_page->ForgetMeasureChannel(removed);
        m_selected = next != nullptr ? next : &m_emptyChannel;
        m_capture->ApplyChannelsToDrive();
        m_capture->ResendScopeSettings();
        if (m_page)
            m_page->ApplyTriggerSource();
        m_plot.ClearAllData();
        ResetRollPosition();
        if (m_page)
            m_page->TrimMeasureChannels(removed);
        if (next != nullptr) {
            SelectChannel(next);
            EnableAddButton();
            EnableChannelButtons(true);
            return;
        }
        m_add.EnableWindow(TRUE);
        EnableChannelButtons(false);
        if (!m_capture->Paused()) {
            m_capture->Pause();
            PARAMETER_ERRORS error{};
            qvx::com::ThrowIfFailed(Server().SetParameterValueInt(kTriggerTypeCode, 1, &error), IID_IPellix);
            qvx::com::ThrowIfFailed(Server().SetParameterValueInt(kTraceLengthCode, 12, &error), IID_IPellix);
        }
        m_selected = &m_emptyChannel;
    });
}

// ---- channels ----

void CGraphDisplay::SelectChannel(ScopeChannel* channel)
{
    if (channel == nullptr)
        return;
    if (m_capture->CaptureFileOpen())
        m_capture->CloseCaptureFileWithNotice();
    m_selected = channel;
    m_selectedIndex = channel->labelNumber - 1;
    ShowSelectedInPage(*channel, "/Div");
    SelectRow(m_selectedIndex);
}

void CGraphDisplay::SelectRow(int row)
{
    // One row selected at a time, also when the list's own style would
    // keep an earlier one.
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        if (i != row && (m_list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) != 0)
            m_list.SetItemState(i, 0, LVIS_SELECTED);
    m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

void CGraphDisplay::OnChannelListItemChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* item = reinterpret_cast<NMLISTVIEW*>(header);
    if ((item->uNewState & LVIS_SELECTED) == 0 || (item->uOldState & LVIS_SELECTED) != 0)
        return;
    ScopeChannel* channel = nullptr;
    m_list.LookupChannel(item->iItem, channel);
    if (channel == nullptr)
        return;
    ShowSelectedInPage(*channel, "/Div");
    m_selectedIndex = channel->position;
    m_selected = channel;
    UpdateData(FALSE);
}

void CGraphDisplay::OnChannelListKillFocus(NMHDR*, LRESULT* result)
{
    *result = 0;
}

double CGraphDisplay::ToDriveUnits(double value, int unitKind)
{
    CUserUnitsTranslation* units = GetUserUnitsTranslation();
    if (units == nullptr)
        return value;
    switch (unitKind) {
    case 1: {
        double current = 0.0;
        if (!units->ToDriveUserUnit(value, current))
            throw std::runtime_error("The trigger level could not be converted to a current; it was not sent.");
        return current;
    }
    case 2:
        return units->ToDriveVelocity(value);
    case 3:
        return units->ToDrivePosition(value);
    default:
        return value;
    }
}

// ---- presets ----

void CGraphDisplay::OnPresetsButton()
{
    switch (m_presets.m_nMenuResult) {
    case ID_SCOPE_PRESET_CURRENT:
        ApplyPreset(0, ID_SCOPE_PRESET_CURRENT);
        break;
    case ID_SCOPE_PRESET_VELOCITY:
        ApplyPreset(1, ID_SCOPE_PRESET_VELOCITY);
        break;
    case ID_SCOPE_PRESET_POSITION:
        ApplyPreset(2, ID_SCOPE_PRESET_POSITION);
        break;
    default:
        break;
    }
}

void CGraphDisplay::ApplyPreset(int slot, UINT command)
{
    if (slot < 0 || slot > 2 || !m_page)
        return;
    CMenu* popup = m_presetsMenu ? m_presetsMenu->GetSubMenu(0) : nullptr;
    const std::string menuText = popup ? popup->GetMenuString(command, MF_BYCOMMAND) : std::string();
    CCustomPresetOptions dialog(this);
    dialog.SetPresetName(menuText);
    if (dialog.DoModal() != IDOK)
        return;
    ScopePreset& preset = ScopePresets()[slot];
    CScopeSettingsPage& page = *m_page;
    Guarded("Scope", [&] {
        if (dialog.GetChoice() == CCustomPresetOptions::kSave) {
            page.UpdateData(TRUE);
            kv_scope::PresetPageSettings settings;
            settings.triggerSourceId = page.TriggerSourceId();
            page.GetLevelText(settings.levelText);
            settings.modeIndex = page.TriggerMode();
            settings.slopeIndex = page.SlopeIndex();
            settings.timeBaseIndex = page.TimeBaseIndex();
            settings.acquisitionRange = page.AcquisitionRange();
            if (kv_scope::SavePreset(preset, dialog.GetPresetName(), menuText, settings, m_list.Channels()) && popup)
                popup->ModifyMenu(command, MF_BYCOMMAND | MF_STRING, command, preset.name);
            return;
        }
        // Load: the capture waits while the channels change.
        m_capture->Pause();
        IEditingServices* services = GetEditingServices();
        qvx_drive::IDriveClock* clock = services ? services->GetDriveClock() : nullptr;
        (clock ? *clock : qvx_drive::GetSteadyDriveClock()).SleepMilliseconds(kPresetPauseMs);
        page.DetachChannels();
        m_selected = &m_emptyChannel;
        m_capture->RemoveAllChannels([this](int32_t id) { UncheckSignalMenuItem(id); });
        const int32_t rememberedRange = page.AcquisitionRange();
        page.ChangeAcquisitionRange(preset.acquisitionRange);
        for (int32_t id : kv_scope::CopyPresetChannelsIntoTable(slot, preset, ScopeSignalTable())) {
            const auto found = ScopeSignalTable().find(id);
            if (found == ScopeSignalTable().end())
                continue;
            const ChannelResult added = m_list.AddChannel(*found);
            if (added.channel == nullptr || added.alreadyPlotted)
                continue;
            page.AddMeasureChannel(ChannelLabel(added.channel->labelNumber));
            m_capture->ApplyChannelsToDrive();
            m_capture->ResendScopeSettings();
            page.ApplyTriggerSource();
            UpdateTriggerLevelDisplay();
            SelectChannel(added.channel);
            CheckSignalMenuItem(id);
            if (!m_list.CanAddChannel())
                m_add.EnableWindow(FALSE);
            ResumeAfterAdding();
        }
        page.ChangeAcquisitionRange(rememberedRange);
        page.SetTimeBaseIndex(preset.timeBaseIndex);
        page.UpdateData(FALSE);
        page.OnTimeBaseChange();
        const auto source = ScopeSignalTable().find(preset.triggerSource);
        if (source != ScopeSignalTable().end() && source->second.available) {
            page.SetTriggerSourceId(preset.triggerSource);
            kv_scope::TheLastScopeSettings().triggerSource = preset.triggerSource;
            page.SetLevelText(preset.triggerLevelText);
            page.SetTriggerMode(preset.triggerModeIndex);
            page.UpdateData(FALSE);
            page.SetSlopeIndex(preset.triggerSlopeIndex);
            page.UpdateData(FALSE);
            UpdateData(FALSE);
            page.OnLevelKillFocus();
            page.ApplyTriggerSource();
            page.OnLevelKillFocus();
            page.OnSlopeChange();
            page.OnModeChange();
        }
    });
}

// ---- plot ----

void CGraphDisplay::DrawGraticule()
{
    auto line = [&](double x1, double y1, double x2, double y2) {
        return m_plot.AddLineAnnotation(x1, y1, x2, y2, kGraticule);
    };
    m_plot.SetAnnotationOrientation(line(50.15, 0.0, 50.15, 100.0), 90);
    m_plot.SetAnnotationOrientation(line(50.0, 0.0, 50.0, 100.0), 90);
    line(0.0, 50.15, 100.0, 50.15);
    int count = 3;
    for (int x = 2; x <= 98; x += 2) {
        line(x, 50.65, x, 49.0);
        line(49.3, x, 51.1, x);
        count += 2;
    }
    m_graticuleAnnotations = count;
}

void CGraphDisplay::ResetRollPosition()
{
    m_capture->ResetRollPosition();
    m_plot.SetXAxisMinimum(0.0);
}

void CGraphDisplay::UpdateTriggerLevelDisplay()
{
    if (!m_page)
        return;
    ScopeChannel& channel = *m_page->TriggerChannel();
    const double level = m_page->Level();
    const double factor = channel.scale.GetStepFactor();
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f", level / (factor != 0.0 ? factor : 1.0));
    m_page->SetLevelText(text);
    m_page->SetLevelUnitText(" " + channel.scale.GetUnitText());
    const double marker = kv_scope::ScopeCapture::TriggerMarkerPercent(channel.scale.GetGain(), channel.offset, level);
    if (std::isfinite(marker)) {
        m_plot.SetLimitLine1(kTriggerMarker, marker);
        m_plot.SetLimitLine2(kTriggerMarker, marker);
    }
}

void CGraphDisplay::UpdateTriggerLevelFromMarker()
{
    if (!m_page)
        return;
    ScopeChannel& channel = *m_page->TriggerChannel();
    double line1 = 50.0;
    m_plot.GetLimitLine1(kTriggerMarker, line1);
    const double gain = channel.scale.GetGain();
    const double level = ((line1 - 50.0) / 10.0) / (gain != 0.0 ? gain : 1.0) - channel.offset;
    m_page->SetLevel(level);
    m_page->UpdateData(FALSE);
    const double factor = channel.scale.GetStepFactor();
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f", level / (factor != 0.0 ? factor : 1.0));
    m_page->SetLevelText(text);
}

void CGraphDisplay::SetTriggerLevel(int argument)
{
    if (argument != kTriggerMarker || !m_page)
        return;
    std::string text;
    m_page->GetLevelText(text);
    double typed = 0.0;
    if (!ParseDouble(text, typed))
        return;
    ScopeChannel& channel = *m_page->TriggerChannel();
    const double level = typed * channel.scale.GetStepFactor();
    m_page->SetLevel(level);
    m_capture->SetTriggerLevel(ToDriveUnits(level, channel.unitKind));
}

void CGraphDisplay::OnPlotLimitGrabbed(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* limit = reinterpret_cast<NMPLOTLIMIT*>(header);
    if (limit->iLimit == kTriggerMarker)
        m_plot.GetLimitLine1(kTriggerMarker, m_markerPosition);
}

void CGraphDisplay::OnPlotLimitMoved(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const int index = reinterpret_cast<NMPLOTLIMIT*>(header)->iLimit;
    double line1 = 0.0;
    double line2 = 0.0;
    m_plot.GetLimitLine1(index, line1);
    m_plot.GetLimitLine2(index, line2);
    std::array<double, 6>& cursors = CursorPositions();
    if (index >= 0 && index < kTriggerMarker) {
        cursors[static_cast<std::size_t>(2 * index)] = line1 / 10.0;
        cursors[static_cast<std::size_t>(2 * index + 1)] = line2 / 10.0;
        if (!m_page)
            return;
        if (index == 0)
            m_page->UpdateTimeMeasurement();
        else if (index == 1)
            m_page->UpdateValueMeasurement1();
        else
            m_page->UpdateValueMeasurement2();
        return;
    }
    if (index != kTriggerMarker)
        return;
    // The line the user moved takes the other with it.
    if (line1 == m_markerPosition)
        line1 = line2;
    else
        line2 = line1;
    m_plot.SetLimitLine1(kTriggerMarker, line1);
    m_plot.SetLimitLine2(kTriggerMarker, line1);
    m_markerPosition = line1;
    UpdateTriggerLevelFromMarker();
}

void CGraphDisplay::OnPlotLimitChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const int index = reinterpret_cast<NMPLOTLIMIT*>(header)->iLimit;
    Guarded("Scope", [&] { SetTriggerLevel(index); });
}

int CGraphDisplay::DrawPostedBlock()
{
    m_blockPosted = false;
    std::optional<kv_scope::ScopePlotBlock> block = m_capture->TakePlotBlock();
    if (!block)
        return 0;
    CPlotCtrl& plot = m_plot.Control();
    plot.BeginUpdate();
    if (block->clearFirst)
        m_plot.ClearAllData();
    const int channels = std::min(block->channels, m_plot.GetChannelCount());
    const auto rows = static_cast<std::size_t>(std::max(0, block->rows));
    if (block->values.size() < rows * static_cast<std::size_t>(std::max(0, block->channels))) {
        plot.EndUpdate();
        return 0;
    }
    std::vector<double> times(rows);
    for (std::size_t r = 0; r < rows; ++r)
        times[r] = block->start + static_cast<double>(r) * block->step;
    for (int c = 0; c < channels; ++c) {
        const double* values = block->values.data() + static_cast<std::size_t>(c) * rows;
        if (block->roll) {
            // The shown span holds 100 / step samples; older ones go.
            const double perSpan = block->step > 0.0 ? 100.0 / block->step : 0.0;
            plot.SetTraceCapacity(c, static_cast<std::size_t>(std::ceil(perSpan)) + rows);
        } else {
            plot.ClearTrace(c);
        }
        if (rows > 0)
            plot.AppendSamples(c, times.data(), values, rows);
    }
    if (block->roll && rows > 0) {
        const double end = times.back();
        m_plot.SetXAxisMinimum(std::max(0.0, end - 100.0));
    }
    plot.EndUpdate();
    return static_cast<int>(rows);
}

// ---- messages from the capture thread ----

LRESULT CGraphDisplay::OnScopeBlock(WPARAM, LPARAM)
{
    DrawPostedBlock();
    return 0;
}

LRESULT CGraphDisplay::OnScopeRunState(WPARAM, LPARAM)
{
    if (m_page && m_capture->GetRunButton() == kv_scope::RunButton::ShowsRun)
        m_page->ShowRunButtonRun();
    return 0;
}

LRESULT CGraphDisplay::OnScopeFailed(WPARAM, LPARAM)
{
    std::string text;
    {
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
        m_failure = text;
    }
    PostMessage(WM_SCOPE_FAILED);
}

int32_t CGraphDisplay::Slope()
{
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
    return SetTimer(static_cast<UINT_PTR>(id), static_cast<UINT>(milliseconds)) != 0 ? id : 0;
}

void CGraphDisplay::KillTimer(int32_t id)
{
    CWnd::KillTimer(static_cast<UINT_PTR>(id));
}
