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

constexpr int kNumberKind = 6;
constexpr double kMinimumFrequency = 0.061;
constexpr double kMaximumFrequency = 999.3935;
constexpr int kPauseAfterStatusReadMs = 100;
constexpr int kPauseBeforeStartMs = 100;
constexpr int kMeasuredPositionPauseMs = 200;
// The generator counts of a page that is not driving a loop: 1 Hz and 50 %
// at 10 kHz.
constexpr LONG kIdlePeriodCount = 10000;
constexpr LONG kIdleCompareCount = 5001;
// The position kind's scales and limits, in counts.
constexpr double kPositionAmplitudeScale = 32767.0;
constexpr double kPositionOffsetScale = 65536.0;
constexpr double kPositionAmplitudeLimit = 268427263.0;
constexpr double kPositionOffsetLimit = 2147483647.0;

constexpr std::array<int, 4> kTypeDependentControls = {IDC_WAVEFORM_AMPLITUDE, IDC_WAVEFORM_ZERO_AMPLITUDE,
                                                       IDC_WAVEFORM_FREQUENCY, IDC_WAVEFORM_SYMMETRY};
constexpr std::array<int, 8> kGeneratorControls = {
    IDC_WAVEFORM_TYPE,           IDC_WAVEFORM_TARGET, IDC_WAVEFORM_FREQUENCY,     IDC_WAVEFORM_AMPLITUDE,
    IDC_WAVEFORM_ZERO_AMPLITUDE, IDC_WAVEFORM_OFFSET, IDC_WAVEFORM_OFFSET_BUTTON, IDC_WAVEFORM_SYMMETRY};
constexpr std::array<int, 9> kNoAccessControls = {
    IDC_WAVEFORM_ENABLED,   IDC_WAVEFORM_TYPE,          IDC_WAVEFORM_TARGET,
    IDC_WAVEFORM_FREQUENCY, IDC_WAVEFORM_AMPLITUDE,     IDC_WAVEFORM_ZERO_AMPLITUDE,
    IDC_WAVEFORM_OFFSET,    IDC_WAVEFORM_OFFSET_BUTTON, IDC_WAVEFORM_SYMMETRY};

constexpr const char* kNotConnectedText = "Not Connected";
constexpr const char* kCurrentLoopText = "Current Loop";
constexpr const char* kFluxLoopText = "Flux Reference Current Loop";
constexpr const char* kVelocityLoopText = "Velocity Loop";
constexpr const char* kPositionLoopText = "Position Loop";
constexpr const char* kCommandLimiterText = "Command Limiter";
constexpr const char* kAmps = "Amps";

void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

// A count the server takes as a 32-bit value, from a quotient that may lie
// beyond it.
LONG ToCount(double value)
{
    if (!(value > 0.0))
        return 0;
    return value >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<LONG>(value);
}

bool IsInductionMotor(LONG type)
{
    switch (type) {
    case 4:
    case 5:
    case 6:
    case 12:
    case 13:
    case 14:
        return true;
    default:
        return false;
    }
}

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
    return GetWaveformPageServices();
}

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
    Check(Pellix().GetConnectionStatus(&status));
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

template <class F>
void CWaveFormGeneratorPage::Guarded(F&& body)
{
    try {
        body();
    } catch (const std::exception& error) {
        ReportFault(error);
    }
    ReleasePellix();
}

void CWaveFormGeneratorPage::ReportFault(const std::exception& error)
{
    if (const auto* com = dynamic_cast<const qvx::com::_com_error*>(&error))
        AfxMessageBox(com->Description(), MB_OK | MB_ICONERROR);
    else
        AfxMessageBox(error.what(), MB_OK | MB_ICONERROR);
}

// ---------------------------------------------------------------- helpers

double CWaveFormGeneratorPage::RoundToCount(double value)
{
    return std::round(value);
}

double CWaveFormGeneratorPage::ShownValue(double value)
{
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
    return m_target == kPositionLoop || (m_target == kCommandLimiter && (m_driveModeState & kPositionBit));
}

double CWaveFormGeneratorPage::ToDriveUnits(double value, bool roundCounts)
{
    IWaveformPageServices* services = Services();
    if (services == nullptr || m_target == kNotConnected)
        return value;
    switch (KindOf(m_target)) {
    case Kind::kPosition: {
        const double counts = services->ToDrivePosition(value);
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
    Check(Pellix().GetDriveModeState(&state));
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
    DDX_Text(pDX, IDC_WAVEFORM_AMPLITUDE_UNIT, m_amplitudeUnit);
    DDX_Text(pDX, IDC_WAVEFORM_OFFSET_UNIT, m_offsetUnit);
}

bool CWaveFormGeneratorPage::CheckNumberText(int controlId)
{
    std::string text = GetDlgItemText(controlId);
    double value = 0.0;
    if (NumberFormatter::Instance().ParseNumber(kNumberKind, text, value))
        return true;
    AfxMessageBox("Please enter a valid number.", MB_OK);
    UpdateData(FALSE);
    return false;
}

// ---------------------------------------------------------------- writes

void CWaveFormGeneratorPage::WriteAmplitude(double driveValue)
{
    PARAMETER_ERRORS error{};
    const double normalised = m_amplitudeScale != 0.0 ? driveValue / m_amplitudeScale : 0.0;
    Check(Pellix().SetParameterValueDouble(kAmplitude, std::isfinite(normalised) ? normalised : 0.0, &error));
    LONG result = 0;
    Check(Pellix().WriteParameterToDrive(kGeneratorBlock, &result));
    SetProjectModified();
}

void CWaveFormGeneratorPage::WriteOffset(double driveValue)
{
    PARAMETER_ERRORS error{};
    const double normalised = m_offsetScale != 0.0 ? driveValue / m_offsetScale : 0.0;
    Check(Pellix().SetParameterValueDouble(kOffset, std::isfinite(normalised) ? normalised : 0.0, &error));
    LONG result = 0;
    Check(Pellix().WriteParameterToDrive(kGeneratorBlock, &result));
    SetProjectModified();
}

void CWaveFormGeneratorPage::WriteFrequency()
{
    IPellix& pellix = Pellix();
    PARAMETER_ERRORS error{};
    const LONG a = m_frequency != 0.0 ? ToCount(std::trunc(m_updateRate / m_frequency)) : 0;
    Check(pellix.SetParameterValueInt(kPeriodCount, a, &error));
    LONG c = ToCount(std::trunc(a - a * m_symmetry * 0.01 + 1.0));
    if (m_symmetry == 100.0)
        c = 0;
    Check(pellix.SetParameterValueInt(kDutyCycleCompareCount, c, &error));

    double lower = 0.0;
    double upper = 0.0;
    const double span = static_cast<double>(a) - static_cast<double>(c);
    if (m_type == kTriangle) {
        lower = a > c ? 1.0 / span : 0.0;
        upper = c != 0 ? 1.0 / c : 0.0;
    } else if (m_type == kSinusoidal) {
        lower = a > c ? 512.0 / span / 16384.0 : 0.0;
        upper = c != 0 ? 512.0 / c / 16384.0 : 0.0;
    }
    Check(pellix.SetParameterValueDouble(kLowerHalfSlope, lower, &error));
    Check(pellix.SetParameterValueDouble(kUpperHalfSlope, upper, &error));
    LONG result = 0;
    Check(pellix.WriteParameterToDrive(kGeneratorBlock, &result));
    SetProjectModified();
}

void CWaveFormGeneratorPage::ReadFrequencyBack()
{
    IPellix& pellix = Pellix();
    PARAMETER_ERRORS error{};
    LONG period = 0;
    Check(pellix.GetParameterValueInt(kPeriodCount, &period, &error));
    const double p = period == 0 ? 1.0 : static_cast<double>(period);
    m_frequency = std::trunc(1.0 / (p * 0.0001) * 100.0) / 100.0;
    LONG compare = 0;
    Check(pellix.GetParameterValueInt(kDutyCycleCompareCount, &compare, &error));
    const double d = static_cast<double>(compare);
    m_symmetry = std::trunc(10.0 * (0.0005 - ((d - 1.0) / p - 1.0) / 0.01)) / 10.0;
}

// ---------------------------------------------------------------- edits

void CWaveFormGeneratorPage::OnKillFocusFrequency()
{
    Guarded([&] {
        if (!CheckNumberText(IDC_WAVEFORM_FREQUENCY))
            return;
        const double old = m_frequency;
        if (!UpdateData(TRUE))
            return;
        if (m_frequency != old) {
            if (m_frequency < kMinimumFrequency || m_frequency > kMaximumFrequency)
                m_frequency = old;
            else if (HasExclusiveAccess())
                WriteFrequency();
        }
        UpdateData(FALSE);
    });
}

void CWaveFormGeneratorPage::OnKillFocusSymmetry()
{
    Guarded([&] {
        if (!CheckNumberText(IDC_WAVEFORM_SYMMETRY))
            return;
        const double old = m_symmetry;
        if (!UpdateData(TRUE))
            return;
        if (m_symmetry != old) {
            if (m_symmetry < 0.0 || m_symmetry > 100.0)
                m_symmetry = old;
            else if (HasExclusiveAccess())
                WriteFrequency();
        }
        UpdateData(FALSE);
    });
}

void CWaveFormGeneratorPage::OnKillFocusAmplitude()
{
    Guarded([&] {
        if (!CheckNumberText(IDC_WAVEFORM_AMPLITUDE))
            return;
        const double old = m_amplitude;
        if (!UpdateData(TRUE))
            return;
        if (m_amplitude != old) {
            const Kind kind = KindOf(m_target);
            const double driveValue = ToDriveUnits(m_amplitude, true);
            if (driveValue < 0.0 || driveValue > m_amplitudeLimit) {
                m_amplitude = old;
            } else {
                WriteAmplitude(driveValue);
                IWaveformPageServices* services = Services();
                if (services != nullptr && m_target != kNotConnected && kind == Kind::kPosition)
                    m_amplitude = ShownValue(services->ToDisplayPosition(driveValue));
                else if (m_target != kNotConnected && kind == Kind::kVelocity)
                    m_amplitude = ShownValue(m_amplitude);
            }
        }
        UpdateData(FALSE);
    });
}

void CWaveFormGeneratorPage::OnKillFocusOffset()
{
    Guarded([&] {
        if (!CheckNumberText(IDC_WAVEFORM_OFFSET))
            return;
        const double old = m_offset;
        if (!UpdateData(TRUE))
            return;
        if (m_offset != old) {
            const Kind kind = KindOf(m_target);
            const double driveValue = ToDriveUnits(m_offset, true);
            if (std::fabs(driveValue) > m_offsetLimit) {
                m_offset = old;
            } else {
                WriteOffset(driveValue);
                IWaveformPageServices* services = Services();
                if (services != nullptr && m_target != kNotConnected && kind == Kind::kPosition)
                    m_offset = ShownValue(services->ToDisplayPosition(driveValue));
                else if (m_target != kNotConnected && kind == Kind::kVelocity)
                    m_offset = ShownValue(m_offset);
            }
        }
        UpdateData(FALSE);
    });
}

// ---------------------------------------------------------------- buttons

void CWaveFormGeneratorPage::OnZeroAmplitude()
{
    Guarded([&] {
        m_amplitude = 0.0;
        WriteAmplitude(0.0);
        UpdateData(FALSE);
    });
}

void CWaveFormGeneratorPage::OnOffsetButton()
{
    Guarded([&] {
        if (IsPositionTarget()) {
            SetOffsetToMeasuredPosition();
            return;
        }
        m_offset = 0.0;
        WriteOffset(0.0);
        UpdateData(FALSE);
    });
}

void CWaveFormGeneratorPage::SetOffsetToMeasuredPosition()
{
    IPellix& pellix = Pellix();
    LONG result = 0;
    Check(pellix.ReadParameterFromDrive(static_cast<ULONG>(kMeasuredPosition), &result));
    if (IWaveformPageServices* services = Services())
        services->GetDriveClock().SleepMilliseconds(kMeasuredPositionPauseMs);
    LONG counts = 0;
    PARAMETER_ERRORS error{};
    Check(pellix.GetParameterValueInt(kMeasuredPosition, &counts, &error));
    m_offset = counts;
    WriteOffset(m_offset);
    if (IWaveformPageServices* services = Services())
        m_offset = ShownValue(services->ToDisplayPosition(m_offset));
    UpdateData(FALSE);
}

// ---------------------------------------------------------------- lists

void CWaveFormGeneratorPage::FillTargetList()
{
    CComboBox* list = Combo(IDC_WAVEFORM_TARGET);
    if (list == nullptr)
        return;
    list->ResetContent();
    list->AddString(kNotConnectedText);
    list->AddString(kCurrentLoopText);
    if (m_driveModeState & kVelocityBit)
        list->AddString(kVelocityLoopText);
    if (m_driveModeState & kPositionBit)
        list->AddString(kPositionLoopText);
    if (m_driveModeState & (kProfileBit | kSCurveBit))
        list->AddString(kCommandLimiterText);
    LONG available = 0;
    Check(Pellix().IsAvailable(kMotorType, &available));
    if (available != 0) {
        LONG type = 0;
        PARAMETER_ERRORS error{};
        Check(Pellix().GetParameterValueInt(kMotorType, &type, &error));
        if (IsInductionMotor(type))
            list->AddString(kFluxLoopText);
    }
}

void CWaveFormGeneratorPage::SelectTargetText()
{
    CComboBox* list = Combo(IDC_WAVEFORM_TARGET);
    if (list == nullptr)
        return;
    const char* text = kNotConnectedText;
    switch (m_target) {
    case kCurrentLoop:
        text = kCurrentLoopText;
        break;
    case kFluxCurrentLoop:
        text = kFluxLoopText;
        break;
    case kVelocityLoop:
        text = kVelocityLoopText;
        break;
    case kPositionLoop:
        text = kPositionLoopText;
        break;
    case kCommandLimiter:
        text = kCommandLimiterText;
        break;
    default:
        break;
    }
    const int index = list->FindStringExact(-1, text);
    list->SetCurSel(index == CB_ERR ? 0 : index);
}

// ---------------------------------------------------------------- type and target

void CWaveFormGeneratorPage::OnTypeChanged()
{
    Guarded([&] { TypeChangedBody(); });
}

void CWaveFormGeneratorPage::TypeChangedBody()
{
    const int old = m_type;
    UpdateData(TRUE);
    CComboBox* list = Combo(IDC_WAVEFORM_TYPE);
    m_type = list != nullptr ? std::max(0, list->GetCurSel()) : kDC;
    if (m_type == old)
        return;
    PARAMETER_ERRORS error{};
    const LONG written = (m_type == kDC && m_target > kNotConnected) ? 1 : m_type;
    Check(Pellix().SetParameterValueInt(kSignalType, written, &error));
    if (m_type != kDC) {
        for (int id : kTypeDependentControls)
            EnableControl(id, true);
        WriteAmplitude(ToDriveUnits(m_amplitude, false));
    } else {
        m_amplitude = 0.0;
        WriteAmplitude(0.0);
        UpdateData(FALSE);
        for (int id : kTypeDependentControls)
            EnableControl(id, false);
    }
    WriteFrequency();
}

void CWaveFormGeneratorPage::OnTargetChanged()
{
    Guarded([&] { TargetChangedBody(); });
}

void CWaveFormGeneratorPage::TargetChangedBody()
{
    const int old = m_target;
    UpdateData(TRUE);
    std::string text;
    if (CComboBox* list = Combo(IDC_WAVEFORM_TARGET); list != nullptr && list->GetCurSel() != CB_ERR)
        text = list->GetLBText(list->GetCurSel());
    if (text == kCurrentLoopText)
        m_target = kCurrentLoop;
    else if (text == kVelocityLoopText)
        m_target = kVelocityLoop;
    else if (text == kPositionLoopText)
        m_target = kPositionLoop;
    else if (text == kCommandLimiterText)
        m_target = kCommandLimiter;
    else if (text == kFluxLoopText)
        m_target = kFluxCurrentLoop;
    else
        m_target = kNotConnected;
    const bool positionLimiter = m_target == kCommandLimiter && (m_driveModeState & kPositionBit);

    if (m_target == old &&
        (m_amplitudeUnit == m_positionLabel || m_amplitudeUnit == m_velocityLabel || m_amplitudeUnit == kAmps))
        return;

    IWaveformPageServices* services = Services();
    if (services != nullptr && services->IsHomingActive()) {
        AfxMessageBox(IDS_HOMING_ASSERTED, MB_OK);
        return;
    }
    if (services != nullptr && services->IsPhaseDetectActive()) {
        AfxMessageBox(IDS_PHASE_DETECT_ASSERTED, MB_OK);
        return;
    }

    std::string caption;
    if (m_target >= kCurrentLoop && m_target <= kVelocityLoop)
        caption = "0";
    else if (m_target == kPositionLoop || positionLimiter)
        caption = "=";
    SetOffsetButton(caption, (m_target >= kCurrentLoop && m_target <= kPositionLoop) || positionLimiter);

    IPellix& pellix = Pellix();
    PARAMETER_ERRORS error{};
    Check(pellix.SetParameterValueInt(kSignalType, (m_type == kDC && m_target > kNotConnected) ? 1 : m_type, &error));

    ActiveDriveMode mode{};
    LONG result = 0;
    Check(pellix.GetActiveDriveMode(&mode, UseCurrentValues, &result));
    DriveModeConfiguration configuration{};
    Check(pellix.GetDriveModeConfiguration(mode.LoopConfiguration, &configuration, UseCurrentValues, &result));

    auto useKind = [&](Kind kind) {
        const KindScales* scales = &m_current;
        std::string unit = kAmps;
        if (kind == Kind::kVelocity) {
            scales = &m_velocity;
            unit = m_velocityLabel;
        } else if (kind == Kind::kPosition) {
            scales = &m_position;
            unit = m_positionLabel;
        }
        m_amplitudeScale = scales->amplitudeScale;
        m_offsetScale = scales->offsetScale;
        m_amplitudeLimit = scales->amplitudeLimit;
        m_offsetLimit = scales->offsetLimit;
        m_amplitudeUnit = unit;
        m_offsetUnit = unit;
        m_amplitude = 0.0;
        m_offset = 0.0;
    };

    const Stored_Drive_Mode& stored = configuration.StoredDriveMode;
    switch (m_target) {
    case kNotConnected:
        mode.ControlLoopConfiguration = stored.ActiveModeSelect;
        mode.CommandProfilerSelection = CommandProfilerSelect(0);
        mode.SourceModifierSelection = SourceModifierSelect(0);
        mode.LoopOffsetSourceSelection = LoopOffsetSourceSelect(0);
        mode.CommandSourceControl = CommandSourceControls(0);
        m_amplitudeUnit.clear();
        m_offsetUnit.clear();
        m_offset = 0.0;
        break;
    case kCurrentLoop:
    case kFluxCurrentLoop:
    case kVelocityLoop:
    case kPositionLoop: {
        if (m_target == kVelocityLoop)
            mode.ControlLoopConfiguration = ControlLoopConfigurations(2);
        else if (m_target == kPositionLoop)
            mode.ControlLoopConfiguration = stored.ActiveModeSelect;
        else
            mode.ControlLoopConfiguration = ControlLoopConfigurations(1);
        mode.CommandProfilerSelection = CommandProfilerSelect(1);
        mode.SourceModifierSelection = SourceModifierSelect(1);
        mode.LoopOffsetSourceSelection = LoopOffsetSourceSelect(1);
        mode.CommandSourceControl = CommandSourceControls(m_target == kFluxCurrentLoop ? 14 : 1);
        useKind(KindOf(m_target));
        break;
    }
    case kCommandLimiter: {
        int loops = 1;
        if (m_driveModeState & kPositionBit)
            loops = (m_driveModeState & kVelocityBit) ? 4 : 3;
        else if (m_driveModeState & kVelocityBit)
            loops = 2;
        mode.ControlLoopConfiguration = ControlLoopConfigurations(loops);
        const int profiler = static_cast<int>(stored.CommandProfilerSelection);
        mode.CommandProfilerSelection = CommandProfilerSelect(profiler == 2 || profiler == 4 ? profiler : 1);
        mode.SourceModifierSelection = SourceModifierSelect(1);
        mode.LoopOffsetSourceSelection = LoopOffsetSourceSelect(1);
        mode.CommandSourceControl = CommandSourceControls(1);
        useKind(KindOf(m_target));
        break;
    }
    default:
        break;
    }

    UpdateData(FALSE);

    if (!m_initialised)
        return;
    if (IsPositionTarget())
        SetOffsetToMeasuredPosition();
    else
        WriteOffset(ToDriveUnits(m_offset, true));
    kv_drive::SetActiveDriveMode(pellix, mode, WriteValuesToTheDrive);
    WriteAmplitude(ToDriveUnits(m_amplitude, true));
    if (m_target > kNotConnected)
        SetTimer(kTimerId, kTimerPeriodMs);
    else
        KillTimer(kTimerId);
    SetProjectModified();
}

// ---------------------------------------------------------------- start and stop

void CWaveFormGeneratorPage::OnEnabled()
{
    Guarded([&] {
        const int target = m_target;
        const int type = m_type;
        m_target = kNotConnected;
        m_type = kDC;
        if (IsEnabledChecked())
            StartSequence();
        else
            StopSequence(target, type);
    });
}

void CWaveFormGeneratorPage::StartSequence()
{
    IWaveformPageServices* services = Services();
    if (services != nullptr && services->GetMotionEngineStatus() != 0) {
        AfxMessageBox("Motion Engine is active.\nPlease de-active the Motion Engine before enabling the Waveform "
                      "generator.",
                      MB_OK | MB_ICONERROR);
        if (auto* box = GetDlgItemAs<CButton>(IDC_WAVEFORM_ENABLED))
            box->SetCheck(BST_UNCHECKED);
        return;
    }
    const bool connected = IsConnected();
    bool bridgeDisabled = false;
    if (connected && services != nullptr && services->IsDriveEnabled()) {
        Check(Pellix().CommandDisableBridge());
        bridgeDisabled = true;
    }
    EnableControl(IDC_WAVEFORM_TYPE, true);
    EnableControl(IDC_WAVEFORM_TARGET, true);
    EnableControl(IDC_WAVEFORM_OFFSET, true);
    for (int id : {IDC_WAVEFORM_AMPLITUDE, IDC_WAVEFORM_ZERO_AMPLITUDE, IDC_WAVEFORM_FREQUENCY, IDC_WAVEFORM_SYMMETRY,
                   IDC_WAVEFORM_OFFSET_BUTTON})
        EnableControl(id, false);

    IPellix& pellix = Pellix();
    ActiveDriveMode mode{};
    LONG result = 0;
    Check(pellix.GetActiveDriveMode(&mode, UseCurrentValues, &result));
    // The stop writes the drive's mode back from this one when it cannot
    // read the drive's own.
    m_startMode = mode;
    m_startModeRead = true;
    Check(pellix.GetDriveModeConfiguration(mode.LoopConfiguration, &m_configuration, UseCurrentValues, &result));
    ReadDriveModeState();
    LoadFromDriveBody();
    PARAMETER_ERRORS error{};
    Check(pellix.SetParameterValueInt(kGainSelect, static_cast<LONG>(mode.GainSet), &error));
    Check(pellix.WriteParameterToDrive(kGainSelect, &result));
    if (connected && bridgeDisabled)
        Check(pellix.CommandEnableBridge());
}

bool CWaveFormGeneratorPage::StopSequence(int target, int type)
{
    // Each step on its own: a refused call is reported (the first one) and
    // the later steps still run, so the generator is not left on a loop.
    std::exception_ptr firstFault;
    auto step = [&](auto&& action) {
        try {
            action();
        } catch (const std::exception&) {
            if (!firstFault)
                firstFault = std::current_exception();
        }
    };
    IWaveformPageServices* services = Services();

    step([&] {
        if (IsConnected() && services != nullptr && services->IsDriveEnabled()) {
            Check(Pellix().CommandDisableBridge());
            AfxMessageBox("The bridge is disabled to prevent unexpected motion.", MB_OK);
        }
    });
    for (int id : kGeneratorControls)
        EnableControl(id, false);
    step([&] {
        LONG result = 0;
        Check(Pellix().ReadParameterFromDrive(kDriveStatusBlock, &result));
    });
    if (services != nullptr)
        services->GetDriveClock().SleepMilliseconds(kPauseAfterStatusReadMs);

    ActiveDriveMode mode{};
    bool modeRead = false;
    step([&] {
        LONG result = 0;
        Check(Pellix().GetActiveDriveMode(&mode, UseCurrentValues, &result));
        modeRead = true;
    });
    // Without the drive's record the mode read at the start is written back;
    // without either nothing is: a record of zeros would switch the loop
    // configuration and the gain set.
    if (!modeRead && m_startModeRead) {
        mode = m_startMode;
        modeRead = true;
    }
    // Whether the drive has left waveform mode: it took its mode without the
    // generator. `why` says why the mode was not written or not taken (a
    // failed call is told on its own).
    bool left = false;
    std::string why;
    if (modeRead) {
        mode.CommandProfilerSelection = CommandProfilerSelect(0);
        mode.CommandSourceControl = CommandSourceControls(0);
        mode.ControlLoopConfiguration = ControlLoopConfigurations(0);
        mode.LoopOffsetSourceSelection = LoopOffsetSourceSelect(0);
        mode.SourceModifierSelection = SourceModifierSelect(0);
        step([&] {
            PARAMETER_ERRORS error{};
            Check(Pellix().SetParameterValueInt(kGainSelect, static_cast<LONG>(mode.GainSet), &error));
        });
        bool mayWrite = false;
        step([&] {
            if (!HasExclusiveAccess())
                why = kNoWriteAccess;
            else if (services != nullptr && services->IsHomingActive())
                why = AfxLoadString(IDS_HOMING_ASSERTED);
            else if (services != nullptr && services->IsPhaseDetectActive())
                why = AfxLoadString(IDS_PHASE_DETECT_ASSERTED);
            else
                mayWrite = true;
        });
        if (mayWrite) {
            step([&] {
                left = kv_drive::SetActiveDriveMode(Pellix(), mode, WriteValuesToTheDrive) == 1;
                if (!left)
                    why = kModeRefused;
            });
            step([&] {
                LONG result = 0;
                Check(Pellix().WriteParameterToDrive(kGainSelect, &result));
            });
            SetProjectModified();
        }
    }
    bool signalOff = false;
    step([&] {
        PARAMETER_ERRORS error{};
        Check(Pellix().SetParameterValueInt(kSignalType, 0, &error));
        signalOff = true;
    });
    if (HasExclusiveAccess()) {
        step([&] {
            LONG result = 0;
            Check(Pellix().WriteParameterToDrive(kSignalType, &result));
        });
        SetProjectModified();
    }
    // A mode not written back: the drive, asked now, may still have left
    // (it left by itself, or took the mode after all).
    if (!left)
        step([&] { left = DriveLeftGenerator(); });
    step([&] { ReadDriveModeState(); });
    if (left) {
        KillTimer(kTimerId);
        // The lists show what the page now holds: no target, DC.
        if (CComboBox* list = Combo(IDC_WAVEFORM_TYPE))
            list->SetCurSel(kDC);
        SelectTargetText();
    } else {
        // The drive still takes its command from the generator: the page
        // shows it on, on its target, and keeps watching the drive's mode.
        m_target = target;
        m_type = signalOff ? kDC : type;
        if (auto* box = GetDlgItemAs<CButton>(IDC_WAVEFORM_ENABLED))
            box->SetCheck(BST_CHECKED);
        SelectTargetText();
        step([&] { UpdateControlStates(); });
        if (m_target > kNotConnected)
            SetTimer(kTimerId, kTimerPeriodMs);
    }
    if (firstFault) {
        try {
            std::rethrow_exception(firstFault);
        } catch (const std::exception& error) {
            ReportFault(error);
        }
    }
    if (!left)
        AfxMessageBox(why.empty() ? std::string(kGeneratorStillConnected)
                                  : std::string(kGeneratorStillConnected) + "\n\n" + why,
                      MB_OK | MB_ICONERROR);
    return left;
}

bool CWaveFormGeneratorPage::DriveLeftGenerator()
{
    ActiveDriveMode mode{};
    LONG result = 0;
    Check(Pellix().GetActiveDriveMode(&mode, ReadValuesFromTheDrive, &result));
    // The command sources that take the generator's output.
    const int control = static_cast<int>(mode.CommandSourceControl);
    return result == 1 && control != qvx_drive::DriveCommander::kSourceWaveformGenerator &&
           control != qvx_drive::DriveCommander::kSourceFluxTuning;
}

bool CWaveFormGeneratorPage::TurnOff()
{
    bool left = true;
    Guarded([&] {
        if (!IsEnabledChecked())
            return;
        if (auto* box = GetDlgItemAs<CButton>(IDC_WAVEFORM_ENABLED))
            box->SetCheck(BST_UNCHECKED);
        const int target = m_target;
        const int type = m_type;
        m_target = kNotConnected;
        m_type = kDC;
        left = StopSequence(target, type);
    });
    return left;
}

void CWaveFormGeneratorPage::TurnOffIfConnected()
{
    if (HasExclusiveAccess())
        TurnOff();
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
        services->GetCurrentScaling(m_updateRate);
        m_positionLabel = services->GetPositionUnitLabel();
        m_velocityLabel = services->GetVelocityUnitLabel();
    }
    PARAMETER_ERRORS error{};
    FLOAT maximumSpeed = 0.0f;
    Check(pellix.GetParameterValueFloat(kMotorMaximumSpeed, &maximumSpeed, &error));
    // The limit is compared with the entered value in drive units, so it is
    // held in drive units too. A maximum speed that has no count rate (0)
    // gives no limit: nothing is known to compare with, and refusing every
    // amplitude would leave the velocity targets unusable.
    double speedLimit = static_cast<double>(
        static_cast<float>(services != nullptr ? services->MotorPageToDriveVelocity(maximumSpeed) : maximumSpeed));
    if (!(speedLimit > 0.0))
        speedLimit = std::numeric_limits<double>::infinity();
    m_velocity = {m_updateRate / 2.0, m_updateRate, speedLimit, speedLimit};
    LONG peak = 0;
    Check(pellix.GetParameterValueInt(kRatedPeakCurrent, &peak, &error));
    m_current = {0.1 * peak, 0.2 * peak, 0.1 * peak, 0.2 * peak};
    m_position = {kPositionAmplitudeScale, kPositionOffsetScale, kPositionAmplitudeLimit, kPositionOffsetLimit};

    const int active = services != nullptr ? services->GetActiveDriveMode() : 0;
    if (active == 1 && !IsEnabledChecked()) {
        if (auto* box = GetDlgItemAs<CButton>(IDC_WAVEFORM_ENABLED))
            box->SetCheck(BST_CHECKED);
        UpdateData(FALSE);
        if (services != nullptr)
            services->GetDriveClock().SleepMilliseconds(kPauseBeforeStartMs);
        if (HasExclusiveAccess())
            StartSequence();
    }
    UpdateControlStates();
    if (active == 1) {
        FillTargetList();
        SelectTargetText();
        TargetChangedBody();
        return;
    }
    m_amplitude = 0.0;
    m_offset = 0.0;
    Check(pellix.SetParameterValueInt(kDutyCycleCompareCount, kIdleCompareCount, &error));
    Check(pellix.SetParameterValueInt(kPeriodCount, kIdlePeriodCount, &error));
    Check(pellix.SetParameterValueInt(kOffset, 0, &error));
    Check(pellix.SetParameterValueInt(kAmplitude, 0, &error));
    if (HasExclusiveAccess())
        WriteFrequency();
    ReadFrequencyBack();
    m_amplitudeLimit = 1.0;
    // The target change below reads the controls first: they show what was
    // read back, not the values before it.
    UpdateData(FALSE);
    FillTargetList();
    if (CComboBox* list = Combo(IDC_WAVEFORM_TARGET))
        list->SetCurSel(std::max(0, list->FindStringExact(-1, kNotConnectedText)));
    TargetChangedBody();
    ReadDriveModeState();
    UpdateData(FALSE);
}

void CWaveFormGeneratorPage::UpdateControlStates()
{
    if (m_type < kDC || m_type > kSinusoidal)
        m_type = kDC;
    if (CComboBox* list = Combo(IDC_WAVEFORM_TYPE))
        list->SetCurSel(m_type);
    if (!HasExclusiveAccess()) {
        for (int id : kNoAccessControls)
            EnableControl(id, false);
    } else if (!IsConnected()) {
        for (int id : kNoAccessControls)
            EnableControl(id, false);
    } else {
        EnableControl(IDC_WAVEFORM_ENABLED, true);
        if (IsEnabledChecked()) {
            EnableControl(IDC_WAVEFORM_TYPE, true);
            EnableControl(IDC_WAVEFORM_TARGET, true);
            for (int id : kTypeDependentControls)
                EnableControl(id, m_type != kDC);
        } else {
            for (int id : kGeneratorControls)
                EnableControl(id, false);
        }
    }
    SetOffsetButton(m_target == kPositionLoop ? "=" : "", m_target == kPositionLoop);
}

// ---------------------------------------------------------------- timer

void CWaveFormGeneratorPage::OnTimer(UINT_PTR)
{
    bool failed = false;
    try {
        // The mode as the drive has it now: nothing else refreshes the
        // server's copy while the generator runs. A read that failed tells
        // nothing about the mode. A stop the drive refused keeps the page on
        // and the timer running.
        if (DriveLeftGenerator() && TurnOff())
            KillTimer(kTimerId);
    } catch (const std::exception& error) {
        failed = true;
        if (!m_timerFaultShown) {
            m_timerFaultShown = true;
            ReportFault(error);
        }
    }
    if (!failed)
        m_timerFaultShown = false;
    ReleasePellix();
}

// ---------------------------------------------------------------- window

BOOL CWaveFormGeneratorPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_toolTip.Create(this);
    Guarded([&] {
        ReadDriveModeState();
        LoadFromDriveBody();
    });
    m_toolTip.AddTool(GetDlgItem(IDC_WAVEFORM_ZERO_AMPLITUDE), "Set the amplitude to zero");
    m_toolTip.AddTool(GetDlgItem(IDC_WAVEFORM_OFFSET_BUTTON), "Set the offset to the measured position");
    m_toolTip.Activate(TRUE);
    UpdateData(FALSE);
    m_initialised = true;
    return TRUE;
}

void CWaveFormGeneratorPage::OnDestroy()
{
    CDialog::OnDestroy();
    KillTimer(kTimerId);
}

LRESULT CWaveFormGeneratorPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The mouse messages, without the left and right double-clicks.
    constexpr UINT kRightDoubleClick = 0x0206;
    if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP && message != WM_LBUTTONDBLCLK &&
        message != kRightDoubleClick) {
        MSG msg{m_hWnd, message, wParam, lParam, 0};
        m_toolTip.RelayEvent(&msg);
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CWaveFormGeneratorPage::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg != nullptr && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        CWnd* focus = CWnd::GetFocus();
        if (auto* edit = dynamic_cast<CEdit*>(focus)) {
            const int id = focus->GetDlgCtrlID();
            if (id == IDC_WAVEFORM_FREQUENCY || id == IDC_WAVEFORM_AMPLITUDE || id == IDC_WAVEFORM_OFFSET ||
                id == IDC_WAVEFORM_SYMMETRY) {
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
                default:
                    OnKillFocusSymmetry();
                    break;
                }
                edit->SetSel(0, -1);
            }
            return FALSE;
        }
    }
    if (pMsg != nullptr)
        m_toolTip.RelayEvent(pMsg);
    return CDialog::PreTranslateMessage(pMsg);
}
