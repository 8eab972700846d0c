/*
 * Ties the controls of the generator dialog to the drive through the IPellix server. Loading
 * gathers the scales and limits for current, velocity and position targets, then either takes up a
 * drive whose active mode is already 1 or writes idle generator values and selects the unconnected
 * target. Failed server calls become exceptions that end the running body and are reported by
 * Guarded, which also releases the server pointer. The drive mode state is cached in
 * m_driveModeState, and unit conversion for the command limiter depends on it, so it has to be
 * read before values are converted.
 */
#include "app/loops/WaveFormGeneratorPage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

#include "app/connection/DriveModeCalls.h"
#include "app/loops/WaveformPageServices.h"
#include "app/model/commander/DriveCommander.h"
#include "app/model/commander/IDriveClock.h"
#include "app/resources/LoopResources.h"
#include "app/units/NumberFormatter.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/VirtualKeys.h"

using namespace kv_resources;

namespace {
namespace wave_form_generator_page {

constexpr int kNumberKind = 6;
constexpr int kPauseBeforeStartMs = 100;

// The generator counts of a page that is not driving a loop: 1 Hz and 50 %
// at 10 kHz.
constexpr LONG kIdlePeriodCount = 10000;

// At 10 kHz the 10000 period counts last one second; half of them is 5000, and this count lies one
// above that.
constexpr LONG kIdleCompareCount = 5001;

// The position kind's scales and limits, in counts.
constexpr double kPositionAmplitudeScale = 32767.0;

constexpr double kPositionOffsetScale = 65536.0;
constexpr double kPositionAmplitudeLimit = 268427263.0;
// The offset limit is the largest signed 32-bit integer.
constexpr double kPositionOffsetLimit = 2147483647.0;

// A DC wave has no amplitude, frequency or symmetry to set, so UpdateControlStates disables these
// four for it. The offset is not among them, as it still has a meaning there.
constexpr std::array<int, 4> kTypeDependentControls = {IDC_WAVEFORM_AMPLITUDE, IDC_WAVEFORM_ZERO_AMPLITUDE,
                                                       IDC_WAVEFORM_FREQUENCY, IDC_WAVEFORM_SYMMETRY};

// Everything except the Enabled box, which has to stay usable while the generator is off so that
// it can be turned on.
constexpr std::array<int, 8> kGeneratorControls = {
    IDC_WAVEFORM_TYPE,           IDC_WAVEFORM_TARGET, IDC_WAVEFORM_FREQUENCY,     IDC_WAVEFORM_AMPLITUDE,
    IDC_WAVEFORM_ZERO_AMPLITUDE, IDC_WAVEFORM_OFFSET, IDC_WAVEFORM_OFFSET_BUTTON, IDC_WAVEFORM_SYMMETRY};

// The same eight controls plus the Enabled box, for a page that may not operate the drive at all.
constexpr std::array<int, 9> kNoAccessControls = {
    IDC_WAVEFORM_ENABLED,   IDC_WAVEFORM_TYPE,          IDC_WAVEFORM_TARGET,
    IDC_WAVEFORM_FREQUENCY, IDC_WAVEFORM_AMPLITUDE,     IDC_WAVEFORM_ZERO_AMPLITUDE,
    IDC_WAVEFORM_OFFSET,    IDC_WAVEFORM_OFFSET_BUTTON, IDC_WAVEFORM_SYMMETRY};

// Has to match the entry in the target list exactly, because the load looks the row up by this
// text.
constexpr const char* kNotConnectedText = "Not Connected";

// Turns a failing result into a COM exception, so the steps after a refused call are not run and
// the enclosing guard reports it.
void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

}  // namespace wave_form_generator_page
}  // namespace

BEGIN_MESSAGE_MAP(CWaveFormGeneratorPage, CDialog)
ON_EN_KILLFOCUS(IDC_WAVEFORM_FREQUENCY, &CWaveFormGeneratorPage::OnKillFocusFrequency)
ON_EN_KILLFOCUS(IDC_WAVEFORM_OFFSET, &CWaveFormGeneratorPage::OnKillFocusOffset)
ON_EN_KILLFOCUS(IDC_WAVEFORM_SYMMETRY, &CWaveFormGeneratorPage::OnKillFocusSymmetry)
ON_EN_KILLFOCUS(IDC_WAVEFORM_AMPLITUDE, &CWaveFormGeneratorPage::OnKillFocusAmplitude)
ON_BN_CLICKED(IDC_WAVEFORM_OFFSET_BUTTON, &CWaveFormGeneratorPage::OnOffsetButton)
ON_BN_CLICKED(IDC_WAVEFORM_ZERO_AMPLITUDE, &CWaveFormGeneratorPage::OnZeroAmplitude)
ON_BN_CLICKED(IDC_WAVEFORM_ENABLED, &CWaveFormGeneratorPage::OnEnabled)
ON_CBN_SELCHANGE(IDC_WAVEFORM_TYPE, &CWaveFormGeneratorPage::OnTypeChanged)
ON_CBN_SELCHANGE(IDC_WAVEFORM_TARGET, &CWaveFormGeneratorPage::OnTargetChanged)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWaveFormGeneratorPage::CWaveFormGeneratorPage() : CDialog(IDD_WAVEFORM_GENERATOR)
{
    EnsureLoopsResources();
}

CWaveFormGeneratorPage::~CWaveFormGeneratorPage() = default;

// ---------------------------------------------------------------- services

IWaveformPageServices* CWaveFormGeneratorPage::Services() const
{
    // Can be null; callers test it and fall back or skip their step.
    return GetWaveformPageServices();
}

// Fetches the server on first use and keeps it until ReleasePellix. As Guarded releases it at the
// end, the reference must not be kept beyond the handler's body.
IPellix& CWaveFormGeneratorPage::Pellix()
{
    if (!m_pellix) {
        if (IWaveformPageServices* services = Services())
            services->GetPellix(m_pellix);
    }
    if (!m_pellix)
        qvx::com::_com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
    return *m_pellix;
}

void CWaveFormGeneratorPage::ReleasePellix()
{
    m_pellix.Release();
}

bool CWaveFormGeneratorPage::IsConnected()
{
    LONG status = 0;
    wave_form_generator_page::Check(Pellix().GetConnectionStatus(&status));
    // A status other than 0 counts as connected.
    return status != 0;
}

bool CWaveFormGeneratorPage::HasExclusiveAccess()
{
    IWaveformPageServices* services = Services();
    return services == nullptr || services->HasExclusiveAccess();
}

void CWaveFormGeneratorPage::SetProjectModified()
{
    if (IWaveformPageServices* services = Services())
        services->SetProjectModified();
}

void CWaveFormGeneratorPage::ReportFault(const std::exception& error)
{
    // The pointer form of the cast gives null for another kind of exception, whose what() text is
    // then shown instead.
    if (const auto* com = dynamic_cast<const qvx::com::_com_error*>(&error))
        AfxMessageBox(com->Description(), MB_OK | MB_ICONERROR);
    else
        AfxMessageBox(error.what(), MB_OK | MB_ICONERROR);
}

// ---------------------------------------------------------------- helpers

double CWaveFormGeneratorPage::RoundToCount(double value)
{
    // 2.5 becomes 3 and -2.5 becomes -3, so positive and negative entries are treated alike.
    return std::round(value);
}

double CWaveFormGeneratorPage::ShownValue(double value)
{
    // Seven significant digits are written and parsed again: 1234.56789 gives "1234.568" and thus
    // 1234.568. If the text cannot be written, the value comes back unchanged. Neither conversion
    // depends on the locale.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7);
    double shown = value;
    if (end.ec == std::errc())
        std::from_chars(text, end.ptr, shown);
    return shown;
}

CComboBox* CWaveFormGeneratorPage::Combo(int id) const
{
    return GetDlgItemAs<CComboBox>(id);
}

void CWaveFormGeneratorPage::EnableControl(int id, bool enable)
{
    // A control that the dialog does not have is passed over.
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(enable ? TRUE : FALSE);
}

void CWaveFormGeneratorPage::SetOffsetButton(const std::string& caption, bool enable)
{
    if (CWnd* button = GetDlgItem(IDC_WAVEFORM_OFFSET_BUTTON)) {
        button->SetWindowText(caption);
        button->EnableWindow(enable ? TRUE : FALSE);
    }
}

bool CWaveFormGeneratorPage::IsEnabledChecked() const
{
    auto* box = GetDlgItemAs<CButton>(IDC_WAVEFORM_ENABLED);
    return box != nullptr && box->GetCheck() == BST_CHECKED;
}

CWaveFormGeneratorPage::Kind CWaveFormGeneratorPage::KindOf(int target) const
{
    // The command limiter has no kind of its own and follows the cached mode state. Position is
    // tested before velocity, so state 5 (bits 4 and 1) gives position, 1 gives velocity and 0
    // gives current. The unconnected target falls to the default and counts as current whatever
    // the state.
    switch (target) {
    case kVelocityLoop:
        return Kind::kVelocity;
    case kPositionLoop:
        return Kind::kPosition;
    case kCommandLimiter:
        if (m_driveModeState & kPositionBit)
            return Kind::kPosition;
        if (m_driveModeState & kVelocityBit)
            return Kind::kVelocity;
        return Kind::kCurrent;
    default:
        return Kind::kCurrent;
    }
}

bool CWaveFormGeneratorPage::IsPositionTarget() const
{
    // Must agree with KindOf: this is true exactly when the kind of the current target is
    // position.
    return m_target == kPositionLoop || (m_target == kCommandLimiter && (m_driveModeState & kPositionBit));
}

double CWaveFormGeneratorPage::ToDriveUnits(double value, bool roundCounts)
{
    IWaveformPageServices* services = Services();
    // Without services or a target there is nothing to convert with, so the entered number passes
    // through.
    if (services == nullptr || m_target == kNotConnected)
        return value;
    switch (KindOf(m_target)) {
    case Kind::kPosition: {
        const double counts = services->ToDrivePosition(value);
        // Rounding applies to positions alone; a velocity ignores roundCounts, and a current is
        // returned as entered.
        return roundCounts ? RoundToCount(counts) : counts;
    }
    case Kind::kVelocity:
        return services->ToDriveVelocity(value);
    case Kind::kCurrent:
        break;
    }
    return value;
}

void CWaveFormGeneratorPage::ReadDriveModeState()
{
    DRIVE_CONTROL_LOOP_MODES state{};
    wave_form_generator_page::Check(Pellix().GetDriveModeState(&state));
    // Reached only after a successful call, so a failed read leaves the previous state in place.
    m_driveModeState = static_cast<int>(state);
}

// ---------------------------------------------------------------- data exchange

void CWaveFormGeneratorPage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WAVEFORM_AMPLITUDE, m_amplitude);
    DDX_Text(pDX, IDC_WAVEFORM_FREQUENCY, m_frequency);
    DDX_Text(pDX, IDC_WAVEFORM_OFFSET, m_offset);
    DDX_Text(pDX, IDC_WAVEFORM_SYMMETRY, m_symmetry);
    // The units travel with the numbers, so a changed label appears only after UpdateData(FALSE).
    DDX_Text(pDX, IDC_WAVEFORM_AMPLITUDE_UNIT, m_amplitudeUnit);
    DDX_Text(pDX, IDC_WAVEFORM_OFFSET_UNIT, m_offsetUnit);
}

bool CWaveFormGeneratorPage::CheckNumberText(int controlId)
{
    std::string text = GetDlgItemText(controlId);
    double value = 0.0;
    // Only the validity counts here; the parsed number is dropped and the members get theirs
    // through UpdateData.
    if (NumberFormatter::Instance().ParseNumber(wave_form_generator_page::kNumberKind, text, value))
        return true;
    AfxMessageBox("Please enter a valid number.", MB_OK);
    // Puts the members' values back into the controls. They are still the last accepted ones only
    // if this check runs before UpdateData(TRUE).
    UpdateData(FALSE);
    return false;
}

// ---------------------------------------------------------------- load

void CWaveFormGeneratorPage::LoadFromDrive()
{
    Guarded([&] { LoadFromDriveBody(); });
}

void CWaveFormGeneratorPage::LoadFromDriveBody()
{
    IWaveformPageServices* services = Services();
    IPellix& pellix = Pellix();
    if (services != nullptr) {
        // The update rate has to be fetched before the velocity scales below are worked out from
        // it.
        services->GetCurrentScaling(m_updateRate);
        m_positionLabel = services->GetPositionUnitLabel();
        m_velocityLabel = services->GetVelocityUnitLabel();
    }
    PARAMETER_ERRORS error{};
    FLOAT maximumSpeed = 0.0f;
    wave_form_generator_page::Check(pellix.GetParameterValueFloat(kMotorMaximumSpeed, &maximumSpeed, &error));
    // The limit is compared with the entered value in drive units, so it is
    // held in drive units too. A maximum speed that has no count rate (0)
    // gives no limit: nothing is known to compare with, and refusing every
    // amplitude would leave the velocity targets unusable.
    double speedLimit = static_cast<double>(
        static_cast<float>(services != nullptr ? services->MotorPageToDriveVelocity(maximumSpeed) : maximumSpeed));
    // Written as a negated comparison so that a value that is not a number also ends up as no
    // limit.
    if (!(speedLimit > 0.0))
        speedLimit = std::numeric_limits<double>::infinity();
    // The order is amplitude scale, offset scale, amplitude limit, offset limit. An update rate of
    // 10000 gives the scales 5000 and 10000, and the speed limit serves both amplitude and offset.
    m_velocity = {m_updateRate / 2.0, m_updateRate, speedLimit, speedLimit};
    LONG peak = 0;
    wave_form_generator_page::Check(pellix.GetParameterValueInt(kRatedPeakCurrent, &peak, &error));
    // Scales and limits coincide for currents: a peak of 250 gives 25 for the amplitude and 50 for
    // the offset.
    m_current = {0.1 * peak, 0.2 * peak, 0.1 * peak, 0.2 * peak};
    m_position = {wave_form_generator_page::kPositionAmplitudeScale, wave_form_generator_page::kPositionOffsetScale,
                  wave_form_generator_page::kPositionAmplitudeLimit, wave_form_generator_page::kPositionOffsetLimit};

    const int active = services != nullptr ? services->GetActiveDriveMode() : 0;
    // The drive is already in mode 1 while the box is unchecked, so the box is brought into line
    // first. UpdateControlStates reads it below and would otherwise disable the generator
    // controls.
    if (active == 1 && !IsEnabledChecked()) {
        if (auto* box = GetDlgItemAs<CButton>(IDC_WAVEFORM_ENABLED))
            box->SetCheck(BST_CHECKED);
        UpdateData(FALSE);
        if (services != nullptr)
            services->GetDriveClock().SleepMilliseconds(wave_form_generator_page::kPauseBeforeStartMs);
        // Without exclusive access the box still shows the drive's mode, but the start sequence is
        // not run.
        if (HasExclusiveAccess())
            StartSequence();
    }
    UpdateControlStates();
    if (active == 1) {
        FillTargetList();
        SelectTargetText();
        TargetChangedBody();
        // Leaving here keeps the idle values below from being written while the drive is in mode
        // 1.
        return;
    }
    m_amplitude = 0.0;
    m_offset = 0.0;
    wave_form_generator_page::Check(
        pellix.SetParameterValueInt(kDutyCycleCompareCount, wave_form_generator_page::kIdleCompareCount, &error));
    wave_form_generator_page::Check(
        pellix.SetParameterValueInt(kPeriodCount, wave_form_generator_page::kIdlePeriodCount, &error));
    wave_form_generator_page::Check(pellix.SetParameterValueInt(kOffset, 0, &error));
    wave_form_generator_page::Check(pellix.SetParameterValueInt(kAmplitude, 0, &error));
    if (HasExclusiveAccess())
        WriteFrequency();
    ReadFrequencyBack();
    m_amplitudeLimit = 1.0;
    // The target change below reads the controls first: they show what was
    // read back, not the values before it.
    UpdateData(FALSE);
    FillTargetList();
    // A text that is not found gives -1, which the maximum turns into the first row.
    if (CComboBox* list = Combo(IDC_WAVEFORM_TARGET))
        list->SetCurSel(std::max(0, list->FindStringExact(-1, wave_form_generator_page::kNotConnectedText)));
    // Selecting a row from code sends no change notification, so the target change has to be run
    // by hand.
    TargetChangedBody();
    // Read again after the target change, so that KindOf works with the state the drive has now.
    ReadDriveModeState();
    UpdateData(FALSE);
}

void CWaveFormGeneratorPage::UpdateControlStates()
{
    // The type is also the row in the list, so a value outside 0 to 3 falls back to DC before it
    // is used as an index.
    if (m_type < kDC || m_type > kSinusoidal)
        m_type = kDC;
    if (CComboBox* list = Combo(IDC_WAVEFORM_TYPE))
        list->SetCurSel(m_type);
    // Access is tested first, so a page without it does not ask the server for the connection, a
    // call that can throw.
    if (!HasExclusiveAccess()) {
        for (int id : wave_form_generator_page::kNoAccessControls)
            EnableControl(id, false);
    } else if (!IsConnected()) {
        for (int id : wave_form_generator_page::kNoAccessControls)
            EnableControl(id, false);
    } else {
        EnableControl(IDC_WAVEFORM_ENABLED, true);
        if (IsEnabledChecked()) {
            EnableControl(IDC_WAVEFORM_TYPE, true);
            EnableControl(IDC_WAVEFORM_TARGET, true);
            for (int id : wave_form_generator_page::kTypeDependentControls)
                EnableControl(id, m_type != kDC);
        } else {
            for (int id : wave_form_generator_page::kGeneratorControls)
                EnableControl(id, false);
        }
    }
    // Tests the position loop alone: a command limiter in position mode gets no "=" button,
    // although IsPositionTarget answers true for it.
    SetOffsetButton(m_target == kPositionLoop ? "=" : "", m_target == kPositionLoop);
}

// ---------------------------------------------------------------- window

BOOL CWaveFormGeneratorPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_toolTip.Create(this);
    // One guard around both reads gives at most one message. The mode state comes first because
    // the load changes the target, and a target's kind can depend on that state. A failure does
    // not stop the dialog: the tool tips and m_initialised below are still set.
    Guarded([&] {
        ReadDriveModeState();
        LoadFromDriveBody();
    });
    m_toolTip.AddTool(GetDlgItem(IDC_WAVEFORM_ZERO_AMPLITUDE), "Set the amplitude to zero");
    m_toolTip.AddTool(GetDlgItem(IDC_WAVEFORM_OFFSET_BUTTON), "Set the offset to the measured position");
    m_toolTip.Activate(TRUE);
    UpdateData(FALSE);
    m_initialised = true;
    // TRUE leaves it to the dialog to place the initial focus.
    return TRUE;
}

void CWaveFormGeneratorPage::OnDestroy()
{
    CDialog::OnDestroy();
    // The window handle is still valid while WM_DESTROY is handled, and killing a timer that is
    // not running does no harm.
    KillTimer(kTimerId);
}

LRESULT CWaveFormGeneratorPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The mouse messages, without the left and right double-clicks.
    constexpr UINT kRightDoubleClick = 0x0206;
    if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP && message != WM_LBUTTONDBLCLK &&
        message != kRightDoubleClick) {
        // The tool tip takes a whole message, so one is rebuilt from the parameters, with its time
        // set to 0.
        MSG msg{m_hWnd, message, wParam, lParam, 0};
        m_toolTip.RelayEvent(&msg);
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CWaveFormGeneratorPage::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg != nullptr && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        CWnd* focus = CWnd::GetFocus();
        // With no focus window the cast gives null too, so focus is used only once it is known to
        // be an edit.
        if (auto* edit = dynamic_cast<CEdit*>(focus)) {
            const int id = focus->GetDlgCtrlID();
            if (id == IDC_WAVEFORM_FREQUENCY || id == IDC_WAVEFORM_AMPLITUDE || id == IDC_WAVEFORM_OFFSET ||
                id == IDC_WAVEFORM_SYMMETRY) {
                // Enter counts as leaving the field: the selection is dropped, the same handler
                // runs as on a loss of focus, and the whole text is then selected so that typing
                // replaces it. The focus itself does not move.
                edit->SetSel(-1, -1);
                switch (id) {
                case IDC_WAVEFORM_FREQUENCY:
                    OnKillFocusFrequency();
                    break;
                case IDC_WAVEFORM_AMPLITUDE:
                    OnKillFocusAmplitude();
                    break;
                case IDC_WAVEFORM_OFFSET:
                    OnKillFocusOffset();
                    break;
                // The test above admits four ids, so only the symmetry field is left here.
                default:
                    OnKillFocusSymmetry();
                    break;
                }
                edit->SetSel(0, -1);
            }
            // Returns for Enter in an edit, also one outside the four, without passing the key to
            // CDialog, which would treat it as the default button. FALSE says that the key was not
            // consumed.
            return FALSE;
        }
    }
    if (pMsg != nullptr)
        m_toolTip.RelayEvent(pMsg);
    return CDialog::PreTranslateMessage(pMsg);
}
