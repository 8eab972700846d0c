/*
 * Runs the scope's settings page: time base, trigger, run button, offset and scale, and the cursor
 * measurements. A typical handler pulls the controls into members with UpdateData(TRUE), computes,
 * shows the result and sends parameters or queued commands through the host. OnInitDialog finds
 * that host in the parent window and restores the last settings. m_triggerChannel, m_measure1 and
 * m_measure2 can point into the channel list, so DetachChannels, ForgetMeasureChannel and
 * TrimMeasureChannels must be called when channels go.
 */
#include "app/scope/ScopeSettingsPage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

#include "app/resources/ScopeResources.h"
#include "app/scope/ChannelListCtrl.h"
#include "app/scope/ScopeSettingsHost.h"
#include "app/scope/SignalMenus.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/PlotX.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/VirtualKeys.h"

using namespace kv_resources;

namespace {

constexpr uint32_t kTimeBaseCode = 0x60006;
constexpr uint32_t kTriggerTypeCode = 0x80000000;
constexpr uint32_t kTriggerSelectorCode = 0x80000001;
constexpr uint32_t kTriggerLevelCode = 0x80000002;
// These three are commands for the host's queue, while the codes above are parameters written to
// the server; kTimeBaseCode is used both ways.
constexpr uint32_t kArmCommand = 0x60000;
constexpr uint32_t kSourceCommand = 0x60001;
constexpr uint32_t kLevelCommand = 0x60002;
// The first two are indexes of the trigger mode box, the third is an acquisition range.
// UpdateAcquisitionRangeFromMode turns mode 3 into range 2 and any other mode into range 0.
constexpr int32_t kRollMode = 3;
constexpr int32_t kSingleMode = 1;
constexpr int32_t kRollRange = 2;

// "%.3f" without the locale.
std::string Fixed3(double value)
{
    // A value such as 1e70 does not fit into 64 characters; to_chars then reports an error and the
    // text falls back to zero.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 3);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0.000");
}

// The popups of the source menus in their order: text, category bit.
struct SourcePopup {
    const char* text;
    uint32_t category;
};

}  // namespace

// Each row holds the text, the count per division in the row's own unit, and the divider for the
// drive. The divider is the time in steps of 500 usec, less one: 10 msec is 20 steps, hence 19. A
// new row also needs its divider in m_timeUnitPrefixes, and both numbers must fit into 16 bits,
// because FillTimeBases packs them together.
const CScopeSettingsPage::TimeBase CScopeSettingsPage::kTimeBases[12] = {
    {"500 usec", 500, 0},   {"1 msec", 1, 1},       {"2 msec", 2, 3},    {"5 msec", 5, 9},
    {"10 msec", 10, 19},    {"20 msec", 20, 39},    {"50 msec", 50, 99}, {"100 msec", 100, 199},
    {"200 msec", 200, 399}, {"500 msec", 500, 999}, {"1 sec", 1, 1999},  {"2 sec", 2, 3999},
};

// The time base box is mapped for both close-up and selection change, so one pick can run
// OnTimeBaseChange twice; that handler has to stay harmless when repeated.
BEGIN_MESSAGE_MAP(CScopeSettingsPage, CDialog)
ON_EN_KILLFOCUS(IDC_SCOPE_OFFSET, &CScopeSettingsPage::OnOffsetKillFocus)
ON_EN_KILLFOCUS(IDC_SCOPE_LEVEL, &CScopeSettingsPage::OnLevelKillFocus)
ON_CBN_CLOSEUP(IDC_SCOPE_TIME_BASE, &CScopeSettingsPage::OnTimeBaseChange)
ON_CBN_SELCHANGE(IDC_SCOPE_TIME_BASE, &CScopeSettingsPage::OnTimeBaseChange)
ON_CBN_SELCHANGE(IDC_SCOPE_MEASURE1, &CScopeSettingsPage::OnMeasureChannel1Change)
ON_CBN_SELCHANGE(IDC_SCOPE_MEASURE2, &CScopeSettingsPage::OnMeasureChannel2Change)
ON_CBN_SELCHANGE(IDC_SCOPE_SLOPE, &CScopeSettingsPage::OnSlopeChange)
ON_CBN_SELCHANGE(IDC_SCOPE_MODE, &CScopeSettingsPage::OnModeChange)
ON_NOTIFY(UDN_DELTAPOS, IDC_SCOPE_OFFSET_SPIN, &CScopeSettingsPage::OnOffsetSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_SCOPE_SCALE_SPIN, &CScopeSettingsPage::OnScaleSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_SCOPE_HORIZONTAL_SPIN, &CScopeSettingsPage::OnHorizontalLocationSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_SCOPE_LEVEL_SPIN, &CScopeSettingsPage::OnLevelSpin)
ON_BN_CLICKED(IDC_SCOPE_RUN, &CScopeSettingsPage::OnRunButton)
ON_BN_CLICKED(IDC_SCOPE_TIME_CHECK, &CScopeSettingsPage::OnTimeMeasureCheck)
ON_BN_CLICKED(IDC_SCOPE_SOURCE, &CScopeSettingsPage::OnSourceButton)
END_MESSAGE_MAP()

CScopeSettingsPage::CScopeSettingsPage() = default;

CScopeSettingsPage::~CScopeSettingsPage() = default;

// One trigger position in percent, shared by every page of this class and starting in the middle.
// StepHorizontalLocation keeps it within 0 to 100.
int32_t& CScopeSettingsPage::TriggerPosition()
{
    static int32_t position = 50;
    return position;
}

template <class F>
void CScopeSettingsPage::Guarded(F&& body)
{
    // Turns an exception from a handler into a report. m_faultShown holds back further reports
    // until some body finishes without throwing, so a server that fails on every spin click is
    // reported once. Nothing is rolled back: what was changed before the throw stays. A nested
    // call, such as OnTimeBaseChange within ChangeAcquisitionRange, handles its own fault and the
    // outer body goes on.
    try {
        body();
        m_faultShown = false;
    } catch (const std::exception& e) {
        if (!m_faultShown)
            ReportHandlerFault("Scope settings", e.what());
        m_faultShown = true;
    }
}

void CScopeSettingsPage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // These members travel both ways. One that is changed in code must reach its control, by
    // UpdateData(FALSE) or SetDlgItemText, before the next UpdateData(TRUE), or the control's old
    // content overwrites it.
    DDX_CBIndex(pDX, IDC_SCOPE_TIME_BASE, m_timeBaseIndex);
    DDX_Text(pDX, IDC_SCOPE_SCALE, m_scaleText);
    DDX_Text(pDX, IDC_SCOPE_OFFSET_UNIT, m_offsetUnitText);
    DDX_Text(pDX, IDC_SCOPE_HORIZONTAL, m_horizontalText);
    DDX_Text(pDX, IDC_SCOPE_LEVEL, m_levelText);
    DDX_Text(pDX, IDC_SCOPE_LEVEL_UNIT, m_levelUnitText);
    DDX_CBIndex(pDX, IDC_SCOPE_SLOPE, m_slopeIndex);
    DDX_CBIndex(pDX, IDC_SCOPE_MODE, m_triggerMode);
    DDX_Check(pDX, IDC_SCOPE_TIME_CHECK, m_timeMeasureOn);
    DDX_Text(pDX, IDC_SCOPE_TIME_TEXT, m_timeText);
    DDX_Text(pDX, IDC_SCOPE_MEASURE1_TEXT, m_measure1Text);
    DDX_Text(pDX, IDC_SCOPE_MEASURE2_TEXT, m_measure2Text);
    // The offset edit is read by its own handler, which refuses a text
    // that is not a number; here it is only shown.
    if (!pDX->m_bSaveAndValidate)
        SetDlgItemText(IDC_SCOPE_OFFSET, FormatDouble(m_offsetValue, 15));
}

BOOL CScopeSettingsPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Stays null when the parent does not implement the host interface, which is why the methods
    // test it.
    m_host = dynamic_cast<IScopeSettingsHost*>(GetParent());
    // Keyed by the divider of kTimeBases, so each key must match a row there; a blank stands for
    // whole seconds.
    m_timeUnitPrefixes = {{0, 'u'},  {1, 'm'},   {3, 'm'},   {9, 'm'},   {19, 'm'},   {39, 'm'},
                          {99, 'm'}, {199, 'm'}, {399, 'm'}, {999, 'm'}, {1999, ' '}, {3999, ' '}};
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_SCOPE_OFFSET_SPIN))) {
        // Holding an arrow steps by 1, after 3 seconds by 5 and after 6 seconds by 10.
        const UDACCEL accel[] = {{0, 1}, {3, 5}, {6, 10}};
        spin->SetAccel(3, accel);
    }
    ShowHorizontalLocation();
    for (int id : {IDC_SCOPE_MEASURE1, IDC_SCOPE_MEASURE2}) {
        if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(id))) {
            list->ResetContent();
            // With "Off" at index 0, index n stands for channel n, which sits at position n - 1 of
            // the channel list.
            list->AddString("Off");
            list->SetCurSel(0);
        }
    }
    // Without a server the page shows its defaults and asks nothing.
    if (m_host != nullptr && m_host->HasServer()) {
        Guarded([&] {
            RestoreSettings();
            // -1 is neither 0 nor the roll range, so the selected time base index is carried over
            // without a shift.
            ChangeAcquisitionRange(-1);
        });
    }
    m_initialised = true;
    return TRUE;
}

void CScopeSettingsPage::SetAcquisitionRange(int32_t range)
{
    // The capture thread works from the host's mirrored copy, so assigning m_acquisitionRange
    // directly would leave that copy stale.
    m_acquisitionRange = range;
    if (m_host)
        m_host->MirrorPageSettings();
}

void CScopeSettingsPage::SetTriggerMode(int32_t mode)
{
    m_triggerMode = mode;
    if (m_host)
        m_host->MirrorPageSettings();
}

// ---- time bases ----

void CScopeSettingsPage::FillTimeBases()
{
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SCOPE_TIME_BASE));
    if (list == nullptr)
        return;
    list->ResetContent();
    // The roll range offers only the slower time bases, so the same list index means a different
    // time base in each range.
    const int first = m_acquisitionRange == 0 ? 0 : kRollFirstTimeBase;
    for (int i = first; i < 12; ++i) {
        const TimeBase& base = kTimeBases[i];
        const int index = list->AddString(base.text);
        // The count goes into the upper 16 bits and the divider into the lower; for 10 msec these
        // are 10 and 19. OnTimeBaseChange splits them again.
        list->SetItemData(index, (static_cast<DWORD_PTR>(base.count) << 16) | base.divider);
    }
}

void CScopeSettingsPage::OnTimeBaseChange()
{
    Guarded([&] {
        UpdateData(TRUE);
        auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SCOPE_TIME_BASE));
        if (list == nullptr || list->GetCount() == 0)
            return;
        // Selecting an index past the end of a refilled list leaves nothing selected; the first
        // row then takes over.
        if (list->GetCurSel() < 0) {
            list->SetCurSel(0);
            m_timeBaseIndex = 0;
        }
        const auto data = static_cast<uint32_t>(list->GetItemData(list->GetCurSel()));
        m_timeBaseCount = static_cast<int32_t>(data >> 16);
        m_timeBaseDivider = static_cast<int32_t>(data & 0xFFFF);
        const auto prefix = m_timeUnitPrefixes.find(m_timeBaseDivider);
        if (prefix == m_timeUnitPrefixes.end())
            return;
        // The prefix goes in front of "sec": 'u' gives "usec", 'm' gives "msec" and the blank
        // gives plain "sec".
        m_timeUnit = prefix->second == ' ' ? std::string("sec") : std::string(1, prefix->second) + "sec";
        UpdateTimeMeasurement();
        // The page is brought up to date before the server is asked, so after a failed write it
        // still agrees with the selected row.
        UpdateData(FALSE);
        PARAMETER_ERRORS error{};
        qvx::com::ThrowIfFailed(m_host->Server().SetParameterValueInt(kTimeBaseCode, m_timeBaseDivider, &error),
                                IID_IPellix);
        // Before the engine is initialised the value only goes to the server and no command is
        // queued.
        if (m_host->Initialised())
            m_host->QueueCommand(kTimeBaseCode);
        m_host->ResetRollPosition();
    });
}

void CScopeSettingsPage::ChangeAcquisitionRange(int previousRange)
{
    if (m_host == nullptr)
        return;
    // Has to come before FillTimeBases, which empties the list and with it the selection that this
    // reads.
    UpdateData(TRUE);
    const int remembered = m_timeBaseIndex;
    m_host->ApplyChannelsToDrive();
    m_host->ApplyTriggerMode();
    FillTimeBases();
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SCOPE_TIME_BASE));
    const int count = list ? list->GetCount() : 0;
    int select = remembered;
    if (m_acquisitionRange == 0) {
        // Row 0 of the roll list is row kRollFirstTimeBase of the full list, so coming back from
        // roll adds that amount to stay on the same time base.
        if (previousRange == kRollRange && remembered + kRollFirstTimeBase < count)
            select = remembered + kRollFirstTimeBase;
        if (list)
            list->SetCurSel(select);
        // Read back from the control, which reports -1 if it did not accept the index;
        // OnTimeBaseChange then picks the first row.
        m_timeBaseIndex = list ? list->GetCurSel() : select;
        OnTimeBaseChange();
        m_host->Plot().SetLimitEnabled(IScopeSettingsHost::kTriggerMarker, TRUE);
    } else {
        ShowRunButtonStopped();
        m_host->Plot().SetLimitEnabled(IScopeSettingsHost::kTriggerMarker, FALSE);
        // Going to roll subtracts the same amount. A time base faster than the roll list offers
        // becomes its first row.
        if (previousRange == 0)
            select = remembered < kRollFirstTimeBase ? 0 : remembered - kRollFirstTimeBase;
        if (list)
            list->SetCurSel(select);
        m_timeBaseIndex = list ? list->GetCurSel() : select;
        OnTimeBaseChange();
    }
    UpdateData(FALSE);
}

// Answers true when the range changed. ChangeAcquisitionRange has then already applied the trigger
// mode, so OnModeChange does that itself only on false.
bool CScopeSettingsPage::UpdateAcquisitionRangeFromMode()
{
    const int32_t previous = m_acquisitionRange;
    SetAcquisitionRange(m_triggerMode == kRollMode ? kRollRange : 0);
    if (m_acquisitionRange == previous)
        return false;
    ChangeAcquisitionRange(previous);
    return true;
}

void CScopeSettingsPage::OnModeChange()
{
    Guarded([&] {
        UpdateData(TRUE);
        // UpdateData has already stored the mode; the call is needed to mirror it to the capture
        // thread.
        SetTriggerMode(m_triggerMode);
        if (!UpdateAcquisitionRangeFromMode())
            m_host->ApplyTriggerMode();
        // Only Single mode leaves the button usable; in the other modes it shows a disabled
        // "Stop".
        if (m_triggerMode == kSingleMode)
            ShowRunButtonRun();
        else
            ShowRunButtonStopped();
    });
}

void CScopeSettingsPage::OnSlopeChange()
{
    Guarded([&] {
        UpdateData(TRUE);
        m_host->ApplyTriggerMode();
    });
}

// ---- run button ----

void CScopeSettingsPage::ShowRunButtonStopped()
{
    SetRunButtonText("Stop");
    if (CWnd* button = GetDlgItem(IDC_SCOPE_RUN))
        button->EnableWindow(FALSE);
}

void CScopeSettingsPage::ShowRunButtonRun()
{
    SetRunButtonText("Run");
    if (CWnd* button = GetDlgItem(IDC_SCOPE_RUN))
        button->EnableWindow(TRUE);
}

std::string CScopeSettingsPage::GetRunButtonText() const
{
    return GetDlgItemText(IDC_SCOPE_RUN);
}

// The caption doubles as the run state that OnRunButton tests, so changes go through here to keep
// the host's copy in step.
void CScopeSettingsPage::SetRunButtonText(const std::string& text)
{
    SetDlgItemText(IDC_SCOPE_RUN, text);
    // The capture thread cannot read the button: it reads the engine's copy,
    // and a Single capture finished while the button reads "Run" (the user
    // stopped it) is not plotted.
    if (m_host != nullptr)
        m_host->SetRunButton(text == "Run" ? kv_scope::RunButton::ShowsRun : kv_scope::RunButton::ShowsStop);
}

void CScopeSettingsPage::OnRunButton()
{
    Guarded([&] {
        // While the button reads "Stop", a click only turns the caption back to "Run" and tells
        // the host; nothing is sent to the drive.
        if (GetRunButtonText() != "Run") {
            SetRunButtonText("Run");
            return;
        }
        SetRunButtonText("Stop");
        m_host->Plot().ClearAllData();
        UpdateData(TRUE);
        PARAMETER_ERRORS error{};
        // The slope index is added to 4, so the first slope writes 4 and the second 5. If the
        // write fails, the exception skips the arm command and the pulse.
        qvx::com::ThrowIfFailed(m_host->Server().SetParameterValueInt(kTriggerTypeCode, 4 + m_slopeIndex, &error),
                                IID_IPellix);
        m_host->QueueCommand(kArmCommand);
        // The pulse comes last, so that a thread woken at the gate finds the arm command already
        // queued.
        m_host->PulseCaptureGate();
    });
}

// ---- trigger source ----

void CScopeSettingsPage::OnSourceButton()
{
    OpenSourceMenu();
}

void CScopeSettingsPage::OpenSourceMenu()
{
    CMenu* menu = m_quickMenu ? m_quick.get() : m_advanced.get();
    CWnd* button = GetDlgItem(IDC_SCOPE_SOURCE);
    if (menu == nullptr || button == nullptr)
        return;
    CRect rect;
    button->GetWindowRect(&rect);
    // OnCommand takes an id for a signal only while this flag is up, because signal ids share the
    // number space of the other commands.
    m_sourcePushed = true;
    kv_scope::TrackCentredPopupMenu(*menu, rect, *this);
    m_sourcePushed = false;
}

BOOL CScopeSettingsPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A non-zero lParam marks a notification from a control; menu choices carry zero.
    if (lParam != 0)
        return CDialog::OnCommand(wParam, lParam);
    const UINT command = LOWORD(wParam);
    // The two switch entries change m_quickMenu and open the other menu at once. The choice stays
    // for the next push of the source button.
    if (command == kAdvancedMenuCommand) {
        m_quickMenu = false;
        OpenSourceMenu();
        return TRUE;
    }
    if (command == kBasicMenuCommand) {
        m_quickMenu = true;
        OpenSourceMenu();
        return TRUE;
    }
    // A signal chosen while the source button's menu is up.
    if (!m_sourcePushed)
        return CDialog::OnCommand(wParam, lParam);
    m_sourcePushed = false;
    Guarded([&] {
        m_triggerSourceId = static_cast<int32_t>(command);
        // Kept outside the page, so that RestoreSettings finds the source again when a page is
        // next opened.
        kv_scope::TheLastScopeSettings().triggerSource = m_triggerSourceId;
        ApplyTriggerSource();
    });
    return TRUE;
}

// Sends the source's trace selector and decides what m_triggerChannel points to: the plotted
// channel, or a private copy of the table entry when the signal is not plotted. Either way the
// level handler has a scale to work with. A source that is not in the table changes nothing.
void CScopeSettingsPage::ApplyTriggerSource()
{
    if (m_host == nullptr)
        return;
    ScopeSignalMap& table = ScopeSignalTable();
    const auto found = table.find(m_triggerSourceId);
    if (found == table.end())
        return;
    PARAMETER_ERRORS error{};
    IPellix& server = m_host->Server();
    qvx::com::ThrowIfFailed(server.SetParameterValueInt(kTriggerSelectorCode, found->second.traceSelector, &error),
                            IID_IPellix);
    ScopeChannel* plotted = m_host->ChannelList().FindChannelBySignal(m_triggerSourceId);
    if (plotted != nullptr) {
        m_host->Plot().SetLimitShown(IScopeSettingsHost::kTriggerMarker, TRUE);
        m_triggerChannel = plotted;
        SetLevelUnitText(" " + plotted->scale.GetUnitText());
        // m_level keeps its number when the source changes, but the new channel may convert it
        // differently, so the drive's level is written again.
        qvx::com::ThrowIfFailed(
            server.SetParameterValueDouble(kTriggerLevelCode, m_host->ToDriveUnits(m_level, plotted->unitKind), &error),
            IID_IPellix);
        m_host->ApplyTriggerMode();
    } else {
        m_host->Plot().SetLimitShown(IScopeSettingsHost::kTriggerMarker, FALSE);
        // The copy is a member because m_triggerChannel goes on pointing to it after this call.
        m_triggerChannelCopy = found->second;
        m_triggerChannel = &m_triggerChannelCopy;
    }
    m_host->UpdateTriggerLevelDisplay();
    if (m_host->Initialised())
        m_host->QueueCommand(kSourceCommand);
    SetDlgItemText(IDC_SCOPE_SOURCE, found->second.name);
}

void CScopeSettingsPage::BuildSourceMenus()
{
    // Both old menus go first and the new ones are installed only at the end. If a server call
    // throws in between, both pointers stay null and OpenSourceMenu does nothing.
    m_advanced.reset();
    m_quick.reset();
    if (m_host == nullptr)
        return;
    IPellix& server = m_host->Server();
    auto available = [&](LONG code) {
        LONG result = 0;
        qvx::com::ThrowIfFailed(server.IsAvailable(code, &result), IID_IPellix);
        return result != 0;
    };
    auto advanced = std::make_unique<CMenu>();
    auto quick = std::make_unique<CMenu>();
    advanced->CreatePopupMenu();
    quick->CreatePopupMenu();
    LONG motorType = 0;
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(server.GetParameterValueInt(0x2D0004, &motorType, &error), IID_IPellix);
    std::vector<SourcePopup> popups = {{"Current", 0x1},      {"Velocity", 0x2}, {"Position", 0x4},
                                       {"Commutation", 0x8},  {"Voltage", 0x10}, {"Command Limiter", 0x20},
                                       {"Temperatures", 0x40}};
    // Motor types 3 and 5 get "Force" and the others below 6 get "Torque", under the same
    // category; from 6 upwards the popup is left out.
    if (motorType < 6)
        popups.push_back({motorType == 3 || motorType == 5 ? "Force" : "Torque", 0x100});
    popups.push_back({"Drive", 0x200});
    if (available(0x340003))
        popups.push_back({"Interface Input Value", 0x400});
    if (m_host->IsEngineeringMode())
        popups.push_back({"Test", 0x80});
    if (available(0x540000))
        popups.push_back({"DeadBand", 0x800});
    if (available(0x580000))
        popups.push_back({"PWM Input", 0x1000});
    if (available(0x7B0000))
        popups.push_back({"PLS", 0x8000});
    std::vector<std::pair<uint32_t, CMenu*>> filled;
    for (const SourcePopup& popup : popups) {
        auto* menu = new CMenu;
        menu->CreatePopupMenu();
        advanced->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(menu), popup.text);
        filled.emplace_back(popup.category, menu);
    }
    advanced->AppendMenu(MF_STRING, kBasicMenuCommand, "Basic Menu...");
    for (const auto& [id, signal] : ScopeSignalTable()) {
        // Hidden signals are left to the quick menu, and unavailable ones are skipped.
        if (!signal.available || signal.hidden)
            continue;
        // The category is compared whole, not bit by bit: a signal with the default 128 appears
        // only under "Test", which is 0x80, and in no popup here when "Test" was left out. The
        // menu command is the signal id itself, which OnCommand casts back.
        for (const auto& [category, menu] : filled)
            if (signal.category == category)
                menu->AppendMenu(MF_STRING, static_cast<UINT_PTR>(id), signal.name);
    }
    kv_scope::FillQuickSignalMenu(*quick, kAdvancedMenuCommand);
    m_advanced = std::move(advanced);
    m_quick = std::move(quick);
}

// ---- trigger level ----

bool CScopeSettingsPage::ReadLevelText(double& value)
{
    UpdateData(TRUE);
    // On a text that is no number the caller must stop, as there is no usable value.
    if (ParseDouble(m_levelText, value))
        return true;
    AfxMessageBox("Please enter a number.", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CScopeSettingsPage::SetLevelText(const std::string& text)
{
    m_levelText = text;
    SetDlgItemText(IDC_SCOPE_LEVEL, text);
}

// Takes the number as the box shows it, that is, the level divided by the step factor. m_level is
// not touched; OnLevelKillFocus derives it from the text.
void CScopeSettingsPage::ShowLevel(double levelInStep)
{
    m_levelText = Fixed3(levelInStep);
    SetDlgItemText(IDC_SCOPE_LEVEL, m_levelText);
}

void CScopeSettingsPage::OnLevelKillFocus()
{
    Guarded([&] {
        double typed = 0.0;
        if (m_host == nullptr || !ReadLevelText(typed))
            return;
        // This may be a plotted channel or the private copy; ApplyTriggerSource and DetachChannels
        // decide which.
        ScopeChannel& channel = *m_triggerChannel;
        // The box counts in the unit shown beside it: 1.5 at a step factor of 1000 makes a level
        // of 1500.
        m_level = typed * channel.scale.GetStepFactor();
        const double marker =
            kv_scope::ScopeCapture::TriggerMarkerPercent(channel.scale.GetGain(), channel.offset, m_level);
        // Both lines of the limit get the same value, so they lie on each other as one marker.
        m_host->Plot().SetLimitLine1(IScopeSettingsHost::kTriggerMarker, marker);
        m_host->Plot().SetLimitLine2(IScopeSettingsHost::kTriggerMarker, marker);
        UpdateData(FALSE);
        PARAMETER_ERRORS error{};
        // The drive gets the level in its own units. A failed write throws, so no level command is
        // queued for it.
        qvx::com::ThrowIfFailed(m_host->Server().SetParameterValueDouble(
                                    kTriggerLevelCode, m_host->ToDriveUnits(m_level, channel.unitKind), &error),
                                IID_IPellix);
        m_host->QueueCommand(kLevelCommand);
    });
}

void CScopeSettingsPage::StepLevel(int delta)
{
    double typed = 0.0;
    if (!ReadLevelText(typed))
        return;
    // Only the sign counts: a delta of -5 raises the shown number by 1, just as -1 does.
    if (delta < 0)
        typed += 1.0;
    else if (delta > 0)
        typed -= 1.0;
    // The number must be in the box first, because OnLevelKillFocus reads it from there. It is
    // thereby rounded to three decimals.
    ShowLevel(typed);
    OnLevelKillFocus();
}

void CScopeSettingsPage::OnLevelSpin(NMHDR* header, LRESULT* result)
{
    StepLevel(reinterpret_cast<NMUPDOWN*>(header)->iDelta);
    *result = 0;
}

// ---- offset and scale ----

void CScopeSettingsPage::SetScaleText(const std::string& text)
{
    m_scaleText = text;
    SetDlgItemText(IDC_SCOPE_SCALE, text);
}

void CScopeSettingsPage::SetOffsetUnitText(const std::string& text)
{
    m_offsetUnitText = text;
    SetDlgItemText(IDC_SCOPE_OFFSET_UNIT, text);
}

void CScopeSettingsPage::SetOffsetValue(double value)
{
    m_offsetValue = value;
    SetDlgItemText(IDC_SCOPE_OFFSET, FormatDouble(value, 15));
}

void CScopeSettingsPage::SetLevelUnitText(const std::string& text)
{
    m_levelUnitText = text;
    SetDlgItemText(IDC_SCOPE_LEVEL_UNIT, text);
}

void CScopeSettingsPage::OnOffsetKillFocus()
{
    // A step of 0 applies the typed number as it stands.
    StepOffset(0);
}

void CScopeSettingsPage::StepOffset(int delta)
{
    double typed = 0.0;
    // Read straight from the control, since DoDataExchange only shows the offset and never loads
    // it.
    if (!ParseDouble(GetDlgItemText(IDC_SCOPE_OFFSET), typed)) {
        AfxMessageBox("Please enter a number.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    Guarded([&] {
        if (m_host == nullptr)
            return;
        // Here the size of the step counts, which makes the spin's acceleration work: a typed 2
        // with a delta of -5 gives 7.
        m_offsetValue = typed - delta;
        ScopeChannel* channel = m_host->SelectedChannel();
        const int position = m_host->SelectedIndex();
        // Pointer and index must still name the same row, or the offset would land on another
        // channel. The list stores the offset without the prefix, hence the step factor.
        if (channel != nullptr && m_host->ChannelList().GetChannelAt(position) == channel)
            m_host->ChannelList().SetChannelOffset(position, channel->scale.GetStepFactor() * m_offsetValue);
        m_host->UpdateTriggerLevelDisplay();
        SetDlgItemText(IDC_SCOPE_OFFSET, FormatDouble(m_offsetValue, 15));
    });
}

void CScopeSettingsPage::OnOffsetSpin(NMHDR* header, LRESULT* result)
{
    StepOffset(reinterpret_cast<NMUPDOWN*>(header)->iDelta);
    // The spin never moves itself: the offset edit holds the value.
    *result = 1;
}

void CScopeSettingsPage::StepScale(int delta)
{
    Guarded([&] {
        if (m_host == nullptr)
            return;
        ScopeChannel* channel = m_host->SelectedChannel();
        const int position = m_host->SelectedIndex();
        // Without a selection that matches the list there is no channel to step, and the page
        // stays as it is.
        if (channel == nullptr || m_host->ChannelList().GetChannelAt(position) != channel)
            return;
        m_host->ChannelList().StepChannelScale(position, delta);
        SetScaleText(channel->scale.GetStepText() + "/Div");
        SetOffsetUnitText(channel->scale.GetUnitText());
        // The stored offset does not change with the scale, only the number shown: 1500 reads 1.5
        // at a factor of 1000 and 1500 at a factor of 1.
        SetOffsetValue(channel->offset / channel->scale.GetStepFactor());
        // With a delta of 0 the scale has not moved, so the measurements and the trigger level
        // display need no update.
        if (delta != 0) {
            const std::string label = ScopeChannelLabel(channel->labelNumber);
            auto* list1 = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SCOPE_MEASURE1));
            auto* list2 = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SCOPE_MEASURE2));
            // The measurement lists know a channel only by its label, so a measurement is worked
            // out again when its selected text names the stepped channel. Index 0 is "Off" and is
            // passed over.
            if (list1 && list1->GetCurSel() > 0 && list1->GetLBText(list1->GetCurSel()) == label)
                UpdateValueMeasurement1();
            if (list2 && list2->GetCurSel() > 0 && list2->GetLBText(list2->GetCurSel()) == label)
                UpdateValueMeasurement2();
            m_host->UpdateTriggerLevelDisplay();
        }
    });
}

void CScopeSettingsPage::OnScaleSpin(NMHDR* header, LRESULT* result)
{
    // The up arrow gives a negative step (the control's default range runs
    // from 100 down to 0) and makes the scale coarser: more per division.
    StepScale(-reinterpret_cast<NMUPDOWN*>(header)->iDelta);
    *result = 1;
}

// ---- horizontal location ----

void CScopeSettingsPage::ShowHorizontalLocation()
{
    m_horizontalText = std::to_string(TriggerPosition()) + "%";
    SetDlgItemText(IDC_SCOPE_HORIZONTAL, m_horizontalText);
}

void CScopeSettingsPage::StepHorizontalLocation(int delta)
{
    Guarded([&] {
        int32_t& position = TriggerPosition();
        // Zero or a negative delta adds 10 and a positive one takes 10 away, whatever its size. At
        // 100 a further step up stays at 100.
        position = std::clamp(position + (delta <= 0 ? 10 : -10), 0, 100);
        ShowHorizontalLocation();
        if (m_host)
            m_host->ApplyTriggerMode();
    });
}

void CScopeSettingsPage::OnHorizontalLocationSpin(NMHDR* header, LRESULT* result)
{
    StepHorizontalLocation(reinterpret_cast<NMUPDOWN*>(header)->iDelta);
    *result = 1;
}

// ---- measurements ----

void CScopeSettingsPage::SetMeasureCursors(int limit, bool on)
{
    if (m_host == nullptr)
        return;
    // Limit 0 is the time cursors, 1 and 2 are the value measurements; ChooseMeasureChannel relies
    // on this when it passes its list number on as the limit.
    m_host->Plot().SetLimitShown(limit, on ? TRUE : FALSE);
    m_host->Plot().SetLimitEnabled(limit, on ? TRUE : FALSE);
}

void CScopeSettingsPage::OnTimeMeasureCheck()
{
    UpdateData(TRUE);
    SetMeasureCursors(0, m_timeMeasureOn != 0);
    if (m_timeMeasureOn != 0)
        UpdateTimeMeasurement();
    else
        m_timeText.clear();
    UpdateData(FALSE);
}

void CScopeSettingsPage::UpdateTimeMeasurement()
{
    if (m_timeMeasureOn == 0)
        return;
    const auto& cursors = IScopeSettingsHost::CursorPositions();
    // The cursors are in divisions and the count is the time of one: 2.5 divisions apart at 20
    // msec gives "50.000 msec". OnTimeBaseChange calls this again because both count and unit
    // change there.
    m_timeText = Fixed3(std::fabs(cursors[0] - cursors[1]) * m_timeBaseCount) + " " + m_timeUnit;
    SetDlgItemText(IDC_SCOPE_TIME_TEXT, m_timeText);
}

void CScopeSettingsPage::ShowMeasurement(int which)
{
    ScopeChannel* channel = which == 1 ? m_measure1 : m_measure2;
    std::string& text = which == 1 ? m_measure1Text : m_measure2Text;
    if (channel == nullptr)
        return;
    const auto& cursors = IScopeSettingsHost::CursorPositions();
    // Measurement 1 reads cursor positions 2 and 3, measurement 2 reads 4 and 5; 0 and 1 belong to
    // the time cursors.
    const double y1 = cursors[which == 1 ? 2 : 4];
    const double y2 = cursors[which == 1 ? 3 : 5];
    // The step count already suits the unit text, so no step factor is applied: 5 per division
    // with cursors 1.5 apart gives 7.500.
    text = Fixed3(channel->scale.GetStepCount() * std::fabs(y1 - y2)) + " " + channel->scale.GetUnitText();
    SetDlgItemText(which == 1 ? IDC_SCOPE_MEASURE1_TEXT : IDC_SCOPE_MEASURE2_TEXT, text);
}

void CScopeSettingsPage::UpdateValueMeasurement1()
{
    ShowMeasurement(1);
}

void CScopeSettingsPage::UpdateValueMeasurement2()
{
    ShowMeasurement(2);
}

void CScopeSettingsPage::ChooseMeasureChannel(int which)
{
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(which == 1 ? IDC_SCOPE_MEASURE1 : IDC_SCOPE_MEASURE2));
    if (list == nullptr || m_host == nullptr)
        return;
    // A reference to the pointer, so that the assignments below change the member of the chosen
    // measurement.
    ScopeChannel*& channel = which == 1 ? m_measure1 : m_measure2;
    std::string& text = which == 1 ? m_measure1Text : m_measure2Text;
    const int selected = list->GetCurSel();
    // Covers both "Off" and no selection at all, which is negative.
    if (selected <= 0) {
        channel = nullptr;
        text.clear();
        SetDlgItemText(which == 1 ? IDC_SCOPE_MEASURE1_TEXT : IDC_SCOPE_MEASURE2_TEXT, text);
        SetMeasureCursors(which, false);
        return;
    }
    channel = m_host->ChannelList().GetChannelAt(selected - 1);
    ShowMeasurement(which);
    // If the list has no channel at that position, the pointer is null and the cursors go off.
    SetMeasureCursors(which, channel != nullptr);
}

void CScopeSettingsPage::OnMeasureChannel1Change()
{
    ChooseMeasureChannel(1);
}

void CScopeSettingsPage::OnMeasureChannel2Change()
{
    ChooseMeasureChannel(2);
}

void CScopeSettingsPage::AddMeasureChannel(const std::string& text)
{
    for (int id : {IDC_SCOPE_MEASURE1, IDC_SCOPE_MEASURE2})
        if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(id)))
            list->AddString(text);
}

void CScopeSettingsPage::ForgetMeasureChannel(int position)
{
    // Compares labels by the old numbering, so it must run before TrimMeasureChannels. After
    // removing position 1, a list on "Channel 3" is moved to "Channel 2" there; run afterwards,
    // this would take it for the removed channel and switch it off.
    const std::string label = ScopeChannelLabel(position + 1);
    for (int which : {1, 2}) {
        auto* list = dynamic_cast<CComboBox*>(GetDlgItem(which == 1 ? IDC_SCOPE_MEASURE1 : IDC_SCOPE_MEASURE2));
        if (list == nullptr)
            continue;
        const int selected = list->GetCurSel();
        const std::string shown = selected >= 0 ? list->GetLBText(selected) : std::string();
        if (shown == label || shown.empty()) {
            // SetCurSel sends no change notification, so the handler's work is called directly.
            list->SetCurSel(0);
            ChooseMeasureChannel(which);
        }
    }
}

void CScopeSettingsPage::TrimMeasureChannels(int position)
{
    int count = 0;
    // The count must be the one after the removal, so the channel list has to drop the channel
    // first.
    if (m_host)
        m_host->ChannelList().GetChannelCount(count);
    for (int which : {1, 2}) {
        auto* list = dynamic_cast<CComboBox*>(GetDlgItem(which == 1 ? IDC_SCOPE_MEASURE1 : IDC_SCOPE_MEASURE2));
        if (list == nullptr)
            continue;
        int selected = list->GetCurSel();
        // One more than the count, for "Off". Deleting from the end is right wherever the gap was,
        // because the remaining channels are numbered from 1 without holes.
        while (list->GetCount() > count + 1)
            list->DeleteString(static_cast<UINT>(list->GetCount() - 1));
        // A channel behind the gap moved up one place. With position 1 removed, index 4 becomes 3,
        // and its channel is now at position 2, which is selected - 2.
        if (selected > position + 1) {
            list->SetCurSel(selected - 1);
            ScopeChannel*& channel = which == 1 ? m_measure1 : m_measure2;
            channel = m_host ? m_host->ChannelList().GetChannelAt(selected - 2) : nullptr;
        } else if (selected >= list->GetCount()) {
            // The selected entry was the last one and has just been deleted.
            list->SetCurSel(0);
            ChooseMeasureChannel(which);
        }
    }
}

void CScopeSettingsPage::DetachChannels()
{
    const ScopeSignalMap& table = ScopeSignalTable();
    const auto found = table.find(m_triggerSourceId);
    // The trigger keeps a scale to work with even without the list: the table's settings, or a
    // default channel when the id is unknown. The measurements below go back to "Off", so that no
    // pointer is left to a channel that is going.
    m_triggerChannelCopy = found != table.end() ? found->second : ScopeChannel{};
    m_triggerChannel = &m_triggerChannelCopy;
    for (int which : {1, 2}) {
        auto* list = dynamic_cast<CComboBox*>(GetDlgItem(which == 1 ? IDC_SCOPE_MEASURE1 : IDC_SCOPE_MEASURE2));
        if (list == nullptr)
            continue;
        while (list->GetCount() > 1)
            list->DeleteString(static_cast<UINT>(list->GetCount() - 1));
        list->SetCurSel(0);
        ChooseMeasureChannel(which);
    }
}

// ---- the last settings ----

void CScopeSettingsPage::RestoreSettings()
{
    if (m_host == nullptr)
        return;
    kv_scope::LastScopeSettings& last = kv_scope::TheLastScopeSettings();
    ScopeSignalMap& table = ScopeSignalTable();
    m_triggerSourceId = last.triggerSource;
    const auto found = table.find(m_triggerSourceId);
    // A remembered source that is unknown or not available is replaced by signal 10 on this page;
    // the remembered setting itself is not changed here.
    if (found == table.end() || !found->second.available)
        m_triggerSourceId = 10;
    if (const auto shown = table.find(m_triggerSourceId); shown != table.end())
        SetDlgItemText(IDC_SCOPE_SOURCE, shown->second.name);
    // Only the first restore takes the stored values; later calls keep what the page shows.
    if (!m_restored) {
        m_level = last.triggerLevel;
        m_levelText = Fixed3(last.triggerLevel);
        m_slopeIndex = last.slope;
        SetAcquisitionRange(last.acquisitionRange);
        SetTriggerMode(last.triggerMode);
        // The restored members must reach the controls first, or the UpdateData(TRUE) below would
        // read the old contents back over them.
        UpdateData(FALSE);
    }
    UpdateData(TRUE);
    const int remembered = m_timeBaseIndex;
    ApplyTriggerSource();
    // The range has to be set by now, as it decides which time bases are listed.
    FillTimeBases();
    int select = remembered;
    if (!m_restored) {
        select = last.timeBase;
        m_restored = true;
    }
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SCOPE_TIME_BASE)))
        list->SetCurSel(select);
    m_timeBaseIndex = select;
    // A stored range that does not fit the stored mode is corrected here. The list has then been
    // rebuilt for another range, so the stored index no longer applies and the first row is taken.
    if (UpdateAcquisitionRangeFromMode()) {
        if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SCOPE_TIME_BASE)))
            list->SetCurSel(0);
        m_timeBaseIndex = 0;
    } else if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SCOPE_TIME_BASE))) {
        list->SetCurSel(select);
    }
    if (m_triggerMode == kSingleMode)
        ShowRunButtonRun();
    else
        ShowRunButtonStopped();
    BuildSourceMenus();
    // Comes last, so that the divider of the finally selected row is the one sent to the server.
    OnTimeBaseChange();
}

// ---- keys ----

BOOL CScopeSettingsPage::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg != nullptr && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        CWnd* focus = CWnd::GetFocus();
        if (auto* edit = dynamic_cast<CEdit*>(focus)) {
            const int id = focus->GetDlgCtrlID();
            if (id == IDC_SCOPE_OFFSET || id == IDC_SCOPE_LEVEL) {
                // Enter applies the value just as leaving the field would, but keeps the focus
                // there. Afterwards the whole text is selected, so the next typing replaces it.
                edit->SetSel(-1, -1);
                if (id == IDC_SCOPE_OFFSET)
                    OnOffsetKillFocus();
                else
                    OnLevelKillFocus();
                edit->SetSel(0, -1);
            }
            // The key goes on to the edit, not to the page's default button.
            return FALSE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}
