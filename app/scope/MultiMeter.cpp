/*
 * Shows one live drive signal, converted and scaled, together with its lowest and highest
 * readings. A view update runs Refresh, which rebuilds the catalog and menu, selects the last
 * signal again and starts the timers. SelectSignal copies the catalog entry into members, and the
 * ticks work from those copies. Both timers pass through RunTick, which checks the connection
 * before ValueTick or OffsetTick runs; ValueTick adds the offset that OffsetTick last stored. Text
 * reaches the controls through UpdateData(FALSE), and GetScaleLabel reads a label back from its
 * control, so new labels must be pushed before it is called.
 */
#include "app/scope/MultiMeter.h"

#include <exception>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/MultimeterResources.h"
#include "app/scope/SignalMenus.h"
#include "platform/com/ComError.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/FrameWnd.h"

using namespace kv_resources;

IMPLEMENT_DYNCREATE(CMultiMeter)

namespace {

constexpr UINT kHelpCommand = 57670;
constexpr UINT kHelpArticle = 771;
// Index of the scale without a prefix, used both as the radio choice and as an offset from the
// first scale label's id.
constexpr int kMiddleScale = 2;
// The frame grows by this much beyond the view at its first sizing, and
// goes to this place in its parent.
constexpr int kFirstSizeMargin = 15;
constexpr int kFirstSizePlace = 24;
// Transfer classes that fill the control-board and firmware settings.
constexpr int kBoardTransfer = 8;
constexpr int kFirmwareTransfer = 9;

// The returned reference is borrowed from the holder, so the holder must outlive its use. Without
// a server this raises E_POINTER instead of returning, so callers need no null check.
IPellix& Server(CComPtr<IPellix>& holder)
{
    if (IEditingServices* services = GetEditingServices())
        services->GetPellix(holder);
    if (!holder)
        qvx::com::_com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
    return *holder;
}

}  // namespace

// The signal menu's items have no entry here, because their ids come from the catalog built at run
// time; OnCommand picks them out.
BEGIN_MESSAGE_MAP(CMultiMeter, CQVXFormView)
ON_BN_CLICKED(IDC_MULTIMETER_CHANGE_SIGNAL, &CMultiMeter::OnChangeSignal)
ON_WM_TIMER()
ON_WM_CLOSE()
ON_BN_CLICKED(IDC_MULTIMETER_RESET_MINIMUM, &CMultiMeter::OnResetMinimum)
ON_BN_CLICKED(IDC_MULTIMETER_RESET_MAXIMUM, &CMultiMeter::OnResetMaximum)
ON_WM_SIZE()
ON_CONTROL_RANGE(BN_CLICKED, IDC_MULTIMETER_SCALE_FIRST, IDC_MULTIMETER_SCALE_LAST, &CMultiMeter::OnScale)
ON_BN_CLICKED(IDC_MULTIMETER_AUTO_SCALING, &CMultiMeter::OnAutoScaling)
ON_COMMAND(kHelpCommand, &CMultiMeter::OnHelp)
END_MESSAGE_MAP()

CMultiMeter::SharedState& CMultiMeter::Shared()
{
    // Created at the first call and kept until the process ends, so a newly opened view starts
    // with the choices made in an earlier one.
    static SharedState state;
    return state;
}

// The comma expression makes the resources available before the base constructor receives the
// template's id.
CMultiMeter::CMultiMeter() : CQVXFormView((EnsureMultimeterResources(), IDD_MULTIMETER), 0) {}

CMultiMeter::~CMultiMeter() = default;

void CMultiMeter::InitView() {}

void CMultiMeter::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText("Multimeter");
    // The members are cleared and the displays created before the base call, so that an update it
    // triggers finds both ready.
    ResetDisplay();
    CreateDisplays();
    CQVXFormView::OnInitialUpdate();
}

void CMultiMeter::CreateDisplays()
{
    // The value display stands for all three. A second pass would find the displays themselves
    // under these ids and destroy them.
    if (m_valueDisplay.GetSafeHwnd() != nullptr)
        return;
    struct Place {
        int id;
        CSevenSegmentDisplay* display;
    };
    const Place places[] = {{IDC_MULTIMETER_VALUE, &m_valueDisplay},
                            {IDC_MULTIMETER_MAXIMUM, &m_maximumDisplay},
                            {IDC_MULTIMETER_MINIMUM, &m_minimumDisplay}};
    for (const Place& place : places) {
        // The display takes the place (and the id) of the template's empty
        // area.
        CRect rect(0, 0, 0, 0);
        if (CWnd* area = GetDlgItem(place.id)) {
            // The area is measured in screen coordinates, while a child window is placed in its
            // parent's client coordinates. It is destroyed before the display is created, so two
            // children never share the id.
            area->GetWindowRect(&rect);
            ScreenToClient(&rect);
            area->DestroyWindow();
        }
        if (!place.display->Create(WS_CHILD | WS_VISIBLE, rect, this, static_cast<UINT>(place.id)))
            continue;
        // The stored settings of the displays: six digits, three decimals,
        // a sign, white segments on black.
        place.display->SetDigits(6, 3);
        place.display->SetShowSign(TRUE);
        place.display->SetColors(RGB(255, 255, 255), RGB(0, 0, 0));
    }
}

void CMultiMeter::OnUpdate(CView*, LPARAM, void*)
{
    // Both flags make the next shown value replace both extremes. With the extremes at 0 and a
    // first value of 5, the comparisons alone would set the maximum to 5 but leave the minimum at
    // 0.
    m_resetMinimum = true;
    m_resetMaximum = true;
    Refresh();
}

// SelectSignal ignores ids that are not in the catalog, so other menu commands pass through it
// without effect. The base class gets the command in either case.
BOOL CMultiMeter::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A command from a menu (no control window) may be a signal's item.
    if (lParam == 0)
        SelectSignal(static_cast<UINT>(LOWORD(wParam)));
    return CQVXFormView::OnCommand(wParam, lParam);
}

// The scale choice and the automatic-scaling check box are bound straight to the shared state.
// UpdateData(TRUE) in one view therefore changes them for all views, and another view's controls
// follow at its next UpdateData(FALSE).
void CMultiMeter::DoDataExchange(CDataExchange* pDX)
{
    CQVXFormView::DoDataExchange(pDX);
    SharedState& shared = Shared();
    DDX_Text(pDX, IDC_MULTIMETER_NAME, m_name);
    DDX_Text(pDX, IDC_MULTIMETER_VALUE_UNIT, m_valueUnit);
    DDX_Text(pDX, IDC_MULTIMETER_MAXIMUM_UNIT, m_maximumUnit);
    DDX_Text(pDX, IDC_MULTIMETER_MINIMUM_UNIT, m_minimumUnit);
    DDX_Radio(pDX, IDC_MULTIMETER_SCALE_FIRST, shared.chosenScale);
    for (int i = 0; i < 5; ++i)
        DDX_Text(pDX, IDC_MULTIMETER_SCALE_LABEL_FIRST + i, m_scaleLabels[static_cast<std::size_t>(i)]);
    DDX_Check(pDX, IDC_MULTIMETER_AUTO_SCALING, shared.autoScaling);
}

void CMultiMeter::Refresh()
{
    CQVXFormView::Refresh();
    // Stopped before anything can return or throw, so no path out of here leaves old timers
    // polling.
    StopTimers();
    try {
        CComPtr<IPellix> pellix;
        if (IEditingServices* services = GetEditingServices())
            services->GetPellix(pellix);
        if (!pellix) {
            // Without a server there is no drive: no signals, no polls.
            m_catalog.clear();
            m_menu.reset();
            return;
        }
        BuildCatalogAndMenu();
        UpdateData(FALSE);
        EnableScaleButtons(Shared().autoScaling == 0);
        m_minimum = 0.0;
        m_maximum = 0.0;
        SelectSignal(Shared().lastSignal);
        // Cancels the settling that SelectSignal has just begun. Otherwise the second value tick
        // would put the shared scale back to the middle one, and a refresh would lose the user's
        // choice.
        m_settling = 0;
        // Reads the label's control, which SelectSignal has just filled; the UpdateData below then
        // shows the two units.
        m_maximumUnit = GetScaleLabel();
        m_minimumUnit = m_maximumUnit;
        UpdateData(FALSE);
        LONG status = 0;
        qvx::com::ThrowIfFailed(pellix->GetConnectionStatus(&status), IID_IPellix);
        // Polling starts only at status 1, whereas a running tick carries on at any status other
        // than 0.
        if (status == 1) {
            if (m_valueTimer == 0)
                m_valueTimer = SetTimer(kValueTimer, kValuePeriodMs);
            if (m_offsetTimer == 0)
                m_offsetTimer = SetTimer(kOffsetTimer, kOffsetPeriodMs);
        }
    } catch (const std::exception& e) {
        // The timers start as the last step above, so after a failure reported here the view is
        // not polled until another refresh succeeds.
        ReportHandlerFault("Multimeter", e.what());
    }
}

// Collects unit labels and drive facts, fills the catalog from them, then builds the menu from
// that catalog. Without a translation or services the labels and facts keep their defaults;
// without an adapter the drive model is passed on as null.
void CMultiMeter::BuildCatalogAndMenu()
{
    IEditingServices* services = GetEditingServices();
    CComPtr<IPellix> pellix;
    Server(pellix);

    kv_scope::MultimeterLabels labels;
    if (CUserUnitsTranslation* translation = GetUserUnitsTranslation()) {
        labels.torque = translation->GetMotorVelocityUnitLabel();
        labels.velocity = translation->GetVelocityUnitLabel();
        labels.temperature = translation->GetTemperatureUnitLabel();
        labels.position = translation->GetPositionUnitLabel();
    }
    kv_scope::MultimeterDriveFacts facts;
    qvx_drive::DriveModel* driveValues = nullptr;
    if (services != nullptr) {
        facts.driveModeState = services->GetDriveModeState();
        facts.currentScaling = services->GetCurrentScaling();
        facts.optionCode2Or3 = services->HasOptionCode2Or3();
        facts.engineeringMode = services->IsEngineeringMode();
        if (qvx_drive::TransferManager* manager = services->GetTransferManager()) {
            // Both transfers are requested before the drive model is fetched and handed to the
            // table builder.
            manager->EnsureTransfer(kBoardTransfer);
            manager->EnsureTransfer(kFirmwareTransfer);
        }
        if (IDriveAdapter* adapter = services->GetDriveAdapter())
            driveValues = qvx_drive::GetDriveModel(adapter, 0);
    }

    const kv_scope::MultimeterBuild build = kv_scope::BuildSignalTable(pellix, driveValues, labels, facts, m_catalog);
    m_pwmInput = build.pwmInput;
    // The old menu goes before the new one is filled. If filling throws, m_menu stays null and
    // OnChangeSignal does nothing, rather than offering ids from an earlier catalog.
    m_menu.reset();
    auto menu = std::make_unique<CMenu>();
    kv_scope::BuildSignalMenu(pellix, m_catalog, m_pwmInput, facts.engineeringMode, *menu);
    m_menu = std::move(menu);
}

void CMultiMeter::EnableScaleButtons(bool enable)
{
    for (int i = 0; i < 5; ++i) {
        if (CWnd* radio = GetDlgItem(IDC_MULTIMETER_SCALE_FIRST + i))
            radio->EnableWindow(enable ? TRUE : FALSE);
        if (CWnd* label = GetDlgItem(IDC_MULTIMETER_SCALE_LABEL_FIRST + i))
            label->EnableWindow(enable ? TRUE : FALSE);
    }
}

void CMultiMeter::SelectSignal(UINT id)
{
    const auto found = m_catalog.find(id);
    if (found == m_catalog.end())
        return;
    // Recorded only for an id that was found, so Refresh can select the same signal again after
    // rebuilding the catalog.
    Shared().lastSignal = id;
    const kv_scope::MultimeterSignal& signal = found->second;
    m_code = signal.code;
    m_name = signal.name;
    m_unit = signal.unit;
    m_readAsDouble = signal.readAsDouble;
    m_conversion = signal.conversion;
    m_scale = signal.scale;
    // Applied in ValueTick after the unit conversion, and only to converted signals: a converted
    // 250 with the unit "cm" continues as 2.5.
    m_divisorAfterConversion = (m_unit == "cm" || m_unit == "cm/s") ? 100.0 : 1.0;
    // The prefixes, labels, radio buttons and divisors share one index order, so one index must
    // mean the same scale in all of them.
    for (std::size_t i = 0; i < m_scaleLabels.size(); ++i)
        m_scaleLabels[i] = kv_scope::FormatScaledUnit(kv_scope::kScalePrefixes[i], m_unit);
    UpdateData(FALSE);
    // Starts the settling count, which holds back the display until ValueTick has finished it.
    m_settling = 1;
    m_offsetCode = kv_scope::OffsetCodeFor(m_code);
}

void CMultiMeter::ResetDisplay()
{
    m_name.clear();
    m_unit.clear();
    m_valueUnit.clear();
    m_minimumUnit.clear();
    m_maximumUnit.clear();
    m_offset = 0.0;
    m_scale = 1.0;
    m_divisorAfterConversion = 1.0;
    // Code 0 means no signal: ValueTick then neither shows a value nor asks the drive for one.
    m_code = 0;
    m_conversion = 0;
    m_settling = 0;
    // Lets the next suitable size message set the frame's size again.
    m_firstSized = false;
    m_offsetCode = 0;
    m_scaleLabels = {"M ", "k ", "", "m ", "u "};
}

// Takes the text from the control, not from m_scaleLabels, so it returns whatever the last
// UpdateData(FALSE) put there.
std::string CMultiMeter::GetScaleLabel() const
{
    return GetDlgItemText(IDC_MULTIMETER_SCALE_LABEL_FIRST + Shared().chosenScale);
}

// Zeroing the stored ids makes a repeated call harmless and lets Refresh see that the timers must
// be set again.
void CMultiMeter::StopTimers()
{
    if (m_valueTimer != 0)
        KillTimer(kValueTimer);
    if (m_offsetTimer != 0)
        KillTimer(kOffsetTimer);
    m_valueTimer = 0;
    m_offsetTimer = 0;
}

void CMultiMeter::OnChangeSignal()
{
    CWnd* button = GetDlgItem(IDC_MULTIMETER_CHANGE_SIGNAL);
    if (m_menu == nullptr || button == nullptr)
        return;
    CRect rect;
    button->GetWindowRect(&rect);
    // The choice comes back as the menu's command.
    kv_scope::TrackCentredPopupMenu(*m_menu, rect, *this);
}

void CMultiMeter::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kValueTimer)
        RunTick(nIDEvent, &CMultiMeter::ValueTick);
    else if (nIDEvent == kOffsetTimer)
        RunTick(nIDEvent, &CMultiMeter::OffsetTick);
    else
        CQVXFormView::OnTimer(nIDEvent);
}

void CMultiMeter::RunTick(UINT_PTR id, void (CMultiMeter::*work)())
{
    // Each timer has its own flag, so a failing offset read does not silence the report of a
    // failing value read. Three failures in a row give one report; a good tick or a lost
    // connection clears the flag, and the next failure is reported again.
    bool& failing = id == kValueTimer ? m_valueFailing : m_offsetFailing;
    try {
        // Asked inside the try block, so a failing status call counts as a failed tick and does
        // not stop the timers.
        if (!IsConnected()) {
            StopTimers();
            CQVXFormView::OnTimer(id);
            failing = false;
            return;
        }
        (this->*work)();
        failing = false;
    } catch (const std::exception& e) {
        if (!failing)
            ReportHandlerFault("Multimeter", e.what());
        failing = true;
    }
}

bool CMultiMeter::IsConnected()
{
    CComPtr<IPellix> pellix;
    LONG status = 0;
    qvx::com::ThrowIfFailed(Server(pellix).GetConnectionStatus(&status), IID_IPellix);
    return status != 0;
}

double CMultiMeter::ReadValue(int32_t code, bool asDouble)
{
    CComPtr<IPellix> pellix;
    IPellix& server = Server(pellix);
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    if (asDouble) {
        DOUBLE value = 0.0;
        qvx::com::ThrowIfFailed(server.GetParameterValueDouble(code, &value, &error), IID_IPellix);
        return value;
    }
    LONG value = 0;
    qvx::com::ThrowIfFailed(server.GetParameterValueInt(code, &value, &error), IID_IPellix);
    // A 32-bit LONG fits into a double exactly, so integer signals lose nothing here.
    return value;
}

// Without a translation, or with a conversion not listed here, the value comes back unchanged.
double CMultiMeter::Convert(double value) const
{
    CUserUnitsTranslation* translation = GetUserUnitsTranslation();
    if (translation == nullptr)
        return value;
    switch (m_conversion) {
    case kv_scope::MultimeterSignal::kWorkingUnit:
        return translation->ToDisplayUserUnit(value);
    case kv_scope::MultimeterSignal::kVelocity:
        return translation->ToDisplayVelocity(value);
    case kv_scope::MultimeterSignal::kPosition:
        return translation->ToDisplayPosition(value);
    default:
        return value;
    }
}

void CMultiMeter::ValueTick()
{
    SharedState& shared = Shared();
    if (m_code != 0 && m_settling == 0) {
        double value = ReadValue(m_code, m_readAsDouble) * m_scale;
        // The range test relies on kWorkingUnit and kPosition being the first and last of the
        // conversions that Convert handles.
        const bool converted = m_conversion >= kv_scope::MultimeterSignal::kWorkingUnit &&
                               m_conversion <= kv_scope::MultimeterSignal::kPosition;
        if (converted)
            value = Convert(value) / m_divisorAfterConversion;
        // The order differs by type: a double signal is nudged after the offset is added, an
        // integer signal before it, and then only if it was converted.
        if (m_readAsDouble) {
            value = kv_scope::NudgeToDecade(value + m_offset);
        } else {
            if (converted)
                value = kv_scope::NudgeToDecade(value);
            value += m_offset;
        }

        // Automatic scaling writes the shared divisor at each shown value and leaves the chosen
        // scale alone. With a fixed scale the divisor is the one OnScale stored.
        if (shared.autoScaling != 0) {
            const kv_scope::AutoScaleResult scaled =
                kv_scope::AutoScale(value, GetDlgItemText(IDC_MULTIMETER_SCALE_LABEL_FIRST + kMiddleScale));
            shared.scaleDivisor = scaled.divisor;
            m_valueUnit = scaled.label;
        } else {
            m_valueUnit = GetScaleLabel();
        }
        // A value of 2500 with a divisor of 1000 is shown as 2.5, and the unit label carries the
        // matching prefix.
        const double shown = value / shared.scaleDivisor;
        m_valueDisplay.SetDisplayValue(shown);
        // The unscaled values are compared, because the divisor can change between ticks: 900
        // shown as 900 is still below 1200 shown as 1.2. The display is written only at a new
        // extreme, so the unit of that moment is kept with it.
        if (value > m_maximum || m_resetMaximum) {
            m_maximumUnit = m_valueUnit;
            m_maximumDisplay.SetDisplayValue(shown);
            m_maximum = value;
            m_resetMaximum = false;
        }
        if (value < m_minimum || m_resetMinimum) {
            m_minimumUnit = m_valueUnit;
            m_minimumDisplay.SetDisplayValue(shown);
            m_minimum = value;
            m_resetMinimum = false;
        }
        UpdateData(FALSE);
    }

    // SelectSignal sets the count to 1. The first tick raises it to 2; the second raises it to 3
    // and ends settling, so the third tick is the first to show a value. Both settling ticks still
    // request a read below, which gives the new signal's value time to arrive.
    if (m_settling != 0 && ++m_settling > 2) {
        // The new signal starts on the unscaled decade with a fresh minimum
        // and maximum.
        shared.scaleDivisor = 1.0;
        shared.chosenScale = kMiddleScale;
        UpdateData(FALSE);
        m_maximumUnit = GetScaleLabel();
        m_minimumUnit = m_maximumUnit;
        m_resetMaximum = true;
        m_resetMinimum = true;
        m_settling = 0;
    }

    if (m_code != 0) {
        // Read for the next tick; what the server answers is not needed.
        CComPtr<IPellix> pellix;
        LONG result = 0;
        qvx::com::ThrowIfFailed(Server(pellix).ReadParameterFromDrive(static_cast<ULONG>(m_code), &result),
                                IID_IPellix);
    }
}

void CMultiMeter::OffsetTick()
{
    // Clears an offset left by an earlier signal, since ValueTick adds m_offset whether or not the
    // current signal has one.
    if (m_offsetCode == 0) {
        m_offset = 0.0;
        return;
    }
    m_offset = ReadValue(m_offsetCode, true);
    CComPtr<IPellix> pellix;
    LONG result = 0;
    qvx::com::ThrowIfFailed(Server(pellix).ReadParameterFromDrive(static_cast<ULONG>(m_offsetCode), &result),
                            IID_IPellix);
}

void CMultiMeter::OnClose()
{
    // Done before the base class handles the close, so no tick is started while the view is going
    // away.
    StopTimers();
    CQVXFormView::OnClose();
}

void CMultiMeter::OnResetMinimum()
{
    // Only a request: the minimum stays on display until the next value tick that shows a value
    // replaces it.
    m_resetMinimum = true;
}

void CMultiMeter::OnResetMaximum()
{
    m_resetMaximum = true;
}

void CMultiMeter::OnSize(UINT nType, int cx, int cy)
{
    CFrameWnd* frame = GetParentFrame();
    if (m_firstSized || nType != SIZE_RESTORED || cx == 0 || cy == 0 || frame == nullptr) {
        CQVXFormView::OnSize(nType, cx, cy);
        return;
    }
    // Set before MoveWindow, which can send size messages while it runs. Those then take the base
    // class path instead of growing the frame again.
    m_firstSized = true;
    // The frame around the view grown by the margin, at its place in the
    // parent.
    CRect view;
    GetWindowRect(&view);
    CRect outer;
    frame->GetWindowRect(&outer);
    // The last term is what the frame adds around the view. With a view of 300 in a frame of 316
    // the width becomes 300 + 15 + 16 = 331, which is the frame's width plus the margin.
    const int width = view.Width() + kFirstSizeMargin + (outer.Width() - view.Width());
    const int height = view.Height() + kFirstSizeMargin + (outer.Height() - view.Height());
    frame->MoveWindow(kFirstSizePlace, kFirstSizePlace, width, height);
}

void CMultiMeter::OnScale(UINT nID)
{
    // Stores the clicked radio button as the shared scale, which GetScaleLabel uses. The divisor
    // below comes from the button's id, so number and unit change together.
    UpdateData(TRUE);
    const int scale = static_cast<int>(nID) - IDC_MULTIMETER_SCALE_FIRST;
    if (scale >= 0 && scale < 5)
        Shared().scaleDivisor = kv_scope::kScaleDivisors[scale];
    // The extremes on display were drawn with the old divisor and are not recalculated, so both
    // start again from the next shown value.
    m_resetMinimum = true;
    m_resetMaximum = true;
}

void CMultiMeter::OnAutoScaling()
{
    // Brings the new check box state into the shared state before it is tested below.
    UpdateData(TRUE);
    SharedState& shared = Shared();
    // When automatic scaling is switched off, this matches the middle scale chosen below. When it
    // is switched on, the next shown value sets its own divisor.
    shared.scaleDivisor = 1.0;
    if (shared.autoScaling == 0) {
        m_resetMinimum = true;
        m_resetMaximum = true;
        shared.chosenScale = kMiddleScale;
        UpdateData(FALSE);
        EnableScaleButtons(true);
    } else {
        EnableScaleButtons(false);
    }
}

void CMultiMeter::OnHelp()
{
    if (IEditingServices* services = GetEditingServices())
        services->ShowHelpContext(kHelpArticle, kHelpArticle, 1);
}
