// The oscilloscope window's set-up: the drive it reads, the signal table and
// its availability, the settings and waveform pages, and the channels of the
// last scope settings rebuilt on opening and after a reconnection.

#include <algorithm>
#include <cmath>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/WaveFormGeneratorPage.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/commander/IDriveClock.h"
#include "app/resources/LoopResources.h"
#include "app/resources/ScopeResources.h"
#include "app/scope/GraphDisplay.h"
#include "app/scope/ScopePresetRules.h"
#include "app/scope/ScopeSettingsPage.h"
#include "platform/com/ComError.h"
#include "platform/ui/ResourceTable.h"

using namespace kv_resources;

namespace {

constexpr uint32_t kTriggerLevelCode = 0x80000002;
constexpr LONG kSwitchingFrequencyCode = 0x190023;
// The pause that lets the capture thread finish its pass before the
// channels change.
constexpr int kSetUpPauseMs = 500;
// A trace depth beyond this is taken as this: the decoding buffers are
// sized by it.
constexpr int32_t kMaxTraceDepth = 4096;

}  // namespace

// Gathers afresh, on each call, what the signal table needs to know of the drive. Without editing
// services only the server pointer is filled in, and the drive's values are fetched only when
// there is an adapter.
kv_scope::ScopeDrive CGraphDisplay::Drive()
{
    kv_scope::ScopeDrive drive;
    drive.pellix = m_pellix.p;
    if (IEditingServices* services = GetEditingServices()) {
        drive.driveModeState = services->GetDriveModeState();
        drive.optionCode2Or3 = services->HasOptionCode2Or3();
        drive.engineeringMode = services->IsEngineeringMode();
        drive.transfers = services->GetTransferManager();
        if (IDriveAdapter* adapter = services->GetDriveAdapter())
            drive.driveValues = qvx_drive::GetDriveModel(adapter, 0);
    }
    return drive;
}

// Sets up the scope on opening and again after a reconnection. The order matters: labels, then the
// signal table and its availability, then the menus made from it, then the pages, and last the
// channels, which need all of these. A failed call to the server throws and leaves the remaining
// steps undone.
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
        // A running capture is paused and given time to finish its pass, because the table and the
        // channels it reads are rebuilt below. Offline there is nothing to wait for.
        m_capture->Pause();
        IEditingServices* services = GetEditingServices();
        qvx_drive::IDriveClock* clock = services ? services->GetDriveClock() : nullptr;
        (clock ? *clock : qvx_drive::GetSteadyDriveClock()).SleepMilliseconds(kSetUpPauseMs);
    }
    m_capture->QueueCommand(0);
    LONG status = 0;
    qvx::com::ThrowIfFailed(Server().GetConnectionStatus(&status), IID_IPellix);
    // A nonzero status means connected. The data capture button is enabled and shown here only in
    // engineering mode.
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
    // The added 0.004 keeps a value just short of a whole number from being rounded down: 19.999
    // gives 20.003 * 5 = 100.015 and so 100, where the bare value would give 99.
    const double depthValue = std::floor((frequency + 0.004) * 1000.0 * 0.005);
    // The depth ends up between 1 and kMaxTraceDepth, and a value that isn't finite counts as 1.
    // Limiting comes before the cast, since a double too large for the integer type could not be
    // converted properly.
    const auto depth = static_cast<int32_t>(
        std::clamp(std::isfinite(depthValue) ? depthValue : 1.0, 1.0, static_cast<double>(kMaxTraceDepth)));
    kv_scope::ScopeCaptureState& state = kv_scope::TheScopeCaptureState();
    state.traceDepth = depth;
    if (depth != state.rowsPerFetch)
        state.rowsPerFetch = depth;
    m_capture->SetCachedLayout(state.rowsPerFetch, 2);

    // The labels must be read before BuildSignalTable, which passes them on to the signals.
    // Without a translation they keep what they held.
    if (CUserUnitsTranslation* units = GetUserUnitsTranslation()) {
        m_labels.velocity = units->GetVelocityUnitLabel();
        m_labels.workingUnit = units->GetMotorVelocityUnitLabel();
        m_labels.position = units->GetPositionUnitLabel();
        m_labels.temperature = units->GetTemperatureUnitLabel();
    }
    BuildSignalTable();
    // The availability must be settled before BuildSignalMenus, since unavailable signals are left
    // out of the menus as they are filled.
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

    // The page is used without a test from here on: it was created just above or by an earlier
    // set-up.
    CScopeSettingsPage& page = *m_page;
    // The level is written after the channels are rebuilt, because its unit depends on the channel
    // that is now the trigger's source.
    qvx::com::ThrowIfFailed(Server().SetParameterValueDouble(
                                kTriggerLevelCode, ToDriveUnits(page.Level(), page.TriggerChannel()->unitKind), &error),
                            IID_IPellix);
    // Set only after RebuildChannels. On the first opening that method must restore the remembered
    // signals; with the flag already set it would first overwrite them with the still empty list.
    m_capture->SetInitialised(true);
    m_capture->ApplyChannelsToDrive();
    m_capture->ResendScopeSettings();
    EnableAddButton();
    // A remembered roll range needs the roll trigger mode to go with it, so the mode is set here
    // and shown on the page before the trigger source is applied.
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
        // A button whose window doesn't exist yet is skipped, so the other buttons still get their
        // looks.
        if (look.button->GetSafeHwnd() == nullptr)
            continue;
        look.button->SetImage(table.FindImage(look.icon));
        look.button->SetTooltip(look.tooltip);
        // The presets button has no caption in the table and so keeps the text it already has.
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

// Creates the page once and puts it where the form's placeholder stands; later calls return at
// once. The placeholder gives its rectangle in screen coordinates, which must be converted to the
// form's before the page can be moved there. Without a placeholder the page gets an empty
// rectangle.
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
    // The object stays in m_page even if its window can't be created, so a page that isn't null
    // doesn't prove that there is a window; LayoutForRoom tests the handle as well.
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

// Removes all channels and adds the remembered ones again, from a freshly built signal table.
// InitializeScope calls it once the menus and pages exist, as it sets menu checks and fills the
// page's measurement list.
void CGraphDisplay::RebuildChannels()
{
    kv_scope::LastScopeSettings& last = kv_scope::TheLastScopeSettings();
    // After the first set-up the channels now plotted become the remembered ones, before they are
    // removed. Unused places are filled with 0, which ends the list when it is read back: signals
    // 12 and 40 are kept as 12, 40, 0 and so on.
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
    // The table is rebuilt only after the channels are gone and the selection is off them, so that
    // no channel in use has its entry changed beneath it.
    BuildSignalTable();
    UpdateSignalAvailability();

    ScopeSignalMap& table = ScopeSignalTable();
    for (std::size_t i = 0; i < last.channels.size() && last.channels[i] != 0; ++i) {
        const auto found = table.find(last.channels[i]);
        // A signal that this drive lacks is passed over, and the ones after it are still restored.
        if (found == table.end() || !found->second.available)
            continue;
        CheckSignalMenuItem(found->first);
        // The number follows the place in the remembered list, not the count of channels added: if
        // the second signal is unavailable, the third still gets number 3.
        found->second.number = static_cast<int32_t>(i + 1);
        const ChannelResult added = m_list.AddChannel(*found);
        if (added.channel != nullptr && !added.alreadyPlotted && m_page)
            m_page->AddMeasureChannel(ScopeChannelLabel(added.channel->labelNumber));
    }
    int count = 0;
    m_list.GetChannelCount(count);
    if (count > 0) {
        m_capture->ApplyTriggerMode();
        if (!m_capture->Offline())
            m_capture->Resume();
        EnableChannelButtons(true);
        // The row selected before a reconnection stays selected if it still exists; otherwise the
        // first row is taken.
        if (m_selectedIndex >= count)
            m_selectedIndex = 0;
        ScopeChannel* channel = m_list.GetChannelAt(m_selectedIndex);
        if (channel != nullptr) {
            m_selected = channel;
            ShowSelectedInPage(*channel, "/Div ");
            SelectRow(m_selectedIndex);
        }
    } else {
        // With nothing to plot the capture is left paused. Adding a channel later starts it
        // through ResumeAfterAdding.
        m_capture->Pause();
        EnableChannelButtons(false);
        m_selected = &m_emptyChannel;
    }
    UpdateData(FALSE);
}

// Shows the channel's scale, offset and unit in the settings page and on the axes. The axes are
// labelled even when there is no page yet.
void CGraphDisplay::ShowSelectedInPage(ScopeChannel& channel, const char* divSuffix)
{
    UpdateAxisLabels(&channel);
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

// ---- the form for its room ----

namespace {

// The row of buttons under the channel list: "Presets" at its left, "+",
// "?" and "-" at its right.
constexpr int kButtonRow[] = {IDC_SCOPE_PRESETS, IDC_SCOPE_ADD_SIGNAL, IDC_SCOPE_CHANGE_SIGNAL,
                              IDC_SCOPE_REMOVE_SIGNAL};
// The gap between two buttons of the row, in dialog units.
constexpr int kButtonGap = 3;

// Gives a control's place in pixels as the form's template has it, whatever the window has been
// moved to since.
CRect TemplateRect(const CDialogUnits& units, const DlgControl& control)
{
    return units.Map(control.x, control.y, control.cx, control.cy);
}

// The pointer returned leads into the form's own list and is valid only as long as that is. Null
// means the form has no control with this id.
const DlgControl* FindControl(const DlgTemplate& form, int id)
{
    for (const DlgControl& control : form.controls) {
        if (control.id == id)
            return &control;
    }
    return nullptr;
}

}  // namespace

CSize CGraphDisplay::GetMinimumFormSize() const
{
    // The plot may narrow until the button row holds its four buttons, each
    // as wide as its caption needs, side by side.
    const CSize full = GetTemplateFormSize();
    const DlgTemplate* form = CResourceTable::Instance().FindDialog(GetTemplateID());
    const CDialogUnits& units = GetDialogUnits();
    const DlgControl* first = form ? FindControl(*form, IDC_SCOPE_PRESETS) : nullptr;
    const DlgControl* last = form ? FindControl(*form, IDC_SCOPE_REMOVE_SIGNAL) : nullptr;
    // Without both ends of the button row nothing can be said about spare width, so the form's
    // full size is the minimum.
    if (!first || !last)
        return full;
    int button = 0;
    for (int id : kButtonRow) {
        CWnd* control = GetDlgItem(id);
        // The widest caption sets the width for all four buttons, since LayoutForRoom makes them
        // equally wide when they close up. A button without a widget counts as 0.
        button = std::max(button, control && control->GetWidget() ? control->GetWidget()->sizeHint().width() : 0);
    }
    const int gap = units.Map(0, 0, kButtonGap, 0).Width();
    const int row = TemplateRect(units, *last).right - TemplateRect(units, *first).left;
    // For a row of 200 with a widest button of 30 and gaps of 5, the buttons need 4 * 30 + 3 * 5 =
    // 135, so the form may narrow by 65. A row that is already too tight gives 0, never a minimum
    // above the full size.
    const int spare = std::max(0, row - (4 * button + 3 * gap));
    return CSize(full.cx - spare, full.cy);
}

// Fits the form into a width smaller than its template's. The plot and the channel list lose the
// missing width, what stands to the right of the plot moves left by it, and other controls outside
// the button row stay at their template places.
void CGraphDisplay::LayoutForRoom(const CSize& size)
{
    const DlgTemplate* form = CResourceTable::Instance().FindDialog(GetTemplateID());
    const DlgControl* plotControl = form ? FindControl(*form, IDC_SCOPE_PLOT) : nullptr;
    if (!plotControl)
        return;
    const CDialogUnits& units = GetDialogUnits();
    // With room to spare dx is 0, and the controls simply return to their template places; the
    // form is never stretched.
    const int dx = std::max(0, GetTemplateFormSize().cx - size.cx);
    const int plotRight = TemplateRect(units, *plotControl).right;
    for (const DlgControl& control : form->controls) {
        CWnd* window = GetDlgItem(control.id);
        if (!window || std::find(std::begin(kButtonRow), std::end(kButtonRow), control.id) != std::end(kButtonRow))
            continue;
        // Each pass starts from the template and not from the window's present place, so repeated
        // resizing doesn't add up the shifts.
        CRect rect = TemplateRect(units, control);
        if (control.id == IDC_SCOPE_PLOT || control.id == IDC_SCOPE_CHANNEL_LIST)
            rect.right -= dx;
        else if (rect.left >= plotRight)
            rect.OffsetRect(-dx, 0);
        window->MoveWindow(rect);
    }
    // The button row: "+", "?" and "-" keep their place at the list's right
    // end while there is room, then all four close up from the left, as wide
    // as the row allows.
    CRect rects[std::size(kButtonRow)];
    // The order of kButtonRow counts from here on: entry 0 must be the leftmost button and entry 3
    // the rightmost, as they mark the ends of the row.
    for (std::size_t i = 0; i < std::size(kButtonRow); ++i) {
        const DlgControl* control = FindControl(*form, kButtonRow[i]);
        rects[i] = control ? TemplateRect(units, *control) : CRect();
    }
    const int gap = units.Map(0, 0, kButtonGap, 0).Width();
    const int left = rects[0].left;
    const int right = rects[3].right - dx;
    // The three right-hand buttons can slide as long as a gap remains after "Presets". If that
    // ends at 60, the next one starts at 120 and the gap is 5, a dx of up to 55 keeps the button
    // widths; at 56 all four are resized.
    if (rects[1].left - dx >= rects[0].right + gap) {
        for (std::size_t i = 1; i < std::size(rects); ++i)
            rects[i].OffsetRect(-dx, 0);
    } else {
        // A row of 150 with gaps of 5 gives (150 - 15) / 4 = 33 after rounding down, with the
        // buttons starting 0, 38, 76 and 114 from the left. The lower limit of 1 keeps the width
        // positive in a very narrow form.
        const int width = std::max(1, (right - left - 3 * gap) / 4);
        for (std::size_t i = 0; i < std::size(rects); ++i) {
            const int x = left + static_cast<int>(i) * (width + gap);
            rects[i] = CRect(x, rects[i].top, x + width, rects[i].bottom);
        }
    }
    for (std::size_t i = 0; i < std::size(kButtonRow); ++i) {
        if (CWnd* button = GetDlgItem(kButtonRow[i]))
            button->MoveWindow(rects[i]);
    }
    // The pages stand on their placeholders.
    const auto place = [&](CWnd* page, int placeholder) {
        const DlgControl* control = FindControl(*form, placeholder);
        if (page && page->GetSafeHwnd() && control) {
            CRect rect = TemplateRect(units, *control);
            rect.OffsetRect(-dx, 0);
            page->MoveWindow(rect);
        }
    };
    place(m_page.get(), IDC_SCOPE_SETTINGS_PLACE);
    place(m_waveform.get(), IDC_SCOPE_WAVEFORM_PLACE);
}
