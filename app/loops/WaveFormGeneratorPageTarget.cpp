/*
 * Keeps the chosen wave type and target loop in step with the drive. The target list is built from
 * the drive mode state and the motor type, so its entries vary and targets are matched by text,
 * not by index. A new target swaps the scales, limits and units that the amplitude and offset
 * writers use, builds a drive mode from the current one, and sends offset, mode and amplitude in
 * that order. While a target is connected a timer runs, which lets the page notice when the drive
 * leaves the generator.
 */
#include "app/loops/WaveFormGeneratorPage.h"

// The waveform generator page's wave type and target loop: the target list
// and what a change of either sets up on the drive.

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
namespace wave_form_generator_page_target {

// Enabled for a wave and disabled for DC; the offset is not among them, since it still applies to
// DC.
constexpr std::array<int, 4> kTypeDependentControls = {IDC_WAVEFORM_AMPLITUDE, IDC_WAVEFORM_ZERO_AMPLITUDE,
                                                       IDC_WAVEFORM_FREQUENCY, IDC_WAVEFORM_SYMMETRY};

// These texts both fill the list and identify the selection, so FillTargetList, SelectTargetText
// and TargetChangedBody must go on using the same constants.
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

// Decides whether the flux loop is offered as a target; a type not listed here counts as no
// induction motor.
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

}  // namespace wave_form_generator_page_target
}  // namespace

// ---------------------------------------------------------------- lists

void CWaveFormGeneratorPage::FillTargetList()
{
    CComboBox* list = Combo(IDC_WAVEFORM_TARGET);
    if (list == nullptr)
        return;
    list->ResetContent();
    list->AddString(wave_form_generator_page_target::kNotConnectedText);
    list->AddString(wave_form_generator_page_target::kCurrentLoopText);
    // Optional entries shift the ones after them: Position Loop is at index 3 when the velocity
    // bit is set and at index 2 when it is not. m_driveModeState has to be current before the list
    // is filled.
    if (m_driveModeState & kVelocityBit)
        list->AddString(wave_form_generator_page_target::kVelocityLoopText);
    if (m_driveModeState & kPositionBit)
        list->AddString(wave_form_generator_page_target::kPositionLoopText);
    if (m_driveModeState & (kProfileBit | kSCurveBit))
        list->AddString(wave_form_generator_page_target::kCommandLimiterText);
    // The motor type is read only when the server reports it as available; otherwise the flux loop
    // is left out.
    LONG available = 0;
    wave_form_generator_page_target::Check(Pellix().IsAvailable(kMotorType, &available));
    if (available != 0) {
        LONG type = 0;
        PARAMETER_ERRORS error{};
        wave_form_generator_page_target::Check(Pellix().GetParameterValueInt(kMotorType, &type, &error));
        if (wave_form_generator_page_target::IsInductionMotor(type))
            list->AddString(wave_form_generator_page_target::kFluxLoopText);
    }
}

void CWaveFormGeneratorPage::SelectTargetText()
{
    CComboBox* list = Combo(IDC_WAVEFORM_TARGET);
    if (list == nullptr)
        return;
    const char* text = wave_form_generator_page_target::kNotConnectedText;
    switch (m_target) {
    case kCurrentLoop:
        text = wave_form_generator_page_target::kCurrentLoopText;
        break;
    case kFluxCurrentLoop:
        text = wave_form_generator_page_target::kFluxLoopText;
        break;
    case kVelocityLoop:
        text = wave_form_generator_page_target::kVelocityLoopText;
        break;
    case kPositionLoop:
        text = wave_form_generator_page_target::kPositionLoopText;
        break;
    case kCommandLimiter:
        text = wave_form_generator_page_target::kCommandLimiterText;
        break;
    default:
        break;
    }
    // A target whose entry is not in the list falls back to index 0, where FillTargetList puts the
    // not connected text. Only the shown selection changes then, not m_target.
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
    // Taken before the exchange and the list change m_type, so that picking the same type again
    // can be recognised and skipped.
    const int old = m_type;
    UpdateData(TRUE);
    CComboBox* list = Combo(IDC_WAVEFORM_TYPE);
    // The list index is the type itself. No selection is reported as a negative index, which
    // becomes 0.
    m_type = list != nullptr ? std::max(0, list->GetCurSel()) : kDC;
    if (m_type == old)
        return;
    PARAMETER_ERRORS error{};
    // DC on a connected target is sent as signal type 1, with the amplitude written as zero
    // further down, so that only the offset remains. Without a target the type goes out unchanged.
    const LONG written = (m_type == kDC && m_target > kNotConnected) ? 1 : m_type;
    wave_form_generator_page_target::Check(Pellix().SetParameterValueInt(kSignalType, written, &error));
    if (m_type != kDC) {
        for (int id : wave_form_generator_page_target::kTypeDependentControls)
            EnableControl(id, true);
        WriteAmplitude(ToDriveUnits(m_amplitude, false));
    } else {
        // Zeroed on the page as well as on the drive, so that a later change to a wave starts from
        // zero amplitude.
        m_amplitude = 0.0;
        WriteAmplitude(0.0);
        UpdateData(FALSE);
        for (int id : wave_form_generator_page_target::kTypeDependentControls)
            EnableControl(id, false);
    }
    // The slopes depend on the type, so they are worked out again even though frequency and
    // symmetry are unchanged.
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
    // Stays empty when there is no list or no selection, and then falls through to kNotConnected.
    std::string text;
    if (CComboBox* list = Combo(IDC_WAVEFORM_TARGET); list != nullptr && list->GetCurSel() != CB_ERR)
        text = list->GetLBText(list->GetCurSel());
    if (text == wave_form_generator_page_target::kCurrentLoopText)
        m_target = kCurrentLoop;
    else if (text == wave_form_generator_page_target::kVelocityLoopText)
        m_target = kVelocityLoop;
    else if (text == wave_form_generator_page_target::kPositionLoopText)
        m_target = kPositionLoop;
    else if (text == wave_form_generator_page_target::kCommandLimiterText)
        m_target = kCommandLimiter;
    else if (text == wave_form_generator_page_target::kFluxLoopText)
        m_target = kFluxCurrentLoop;
    else
        m_target = kNotConnected;
    // A command limiter in front of a position loop takes a position offset, so its offset button
    // behaves like that of a position target.
    const bool positionLimiter = m_target == kCommandLimiter && (m_driveModeState & kPositionBit);

    // Choosing the same target again is skipped only if the unit shows that a target was set up
    // before. Not connecting clears the unit, so the set up can then run again for an unchanged
    // target.
    if (m_target == old && (m_amplitudeUnit == m_positionLabel || m_amplitudeUnit == m_velocityLabel ||
                            m_amplitudeUnit == wave_form_generator_page_target::kAmps))
        return;

    IWaveformPageServices* services = Services();
    // Homing and phase detection are checked before the first value is set, so a refusal leaves
    // the server's parameters and the drive's mode as they were.
    if (services != nullptr && services->IsHomingActive()) {
        AfxMessageBox(IDS_HOMING_ASSERTED, MB_OK);
        return;
    }
    if (services != nullptr && services->IsPhaseDetectActive()) {
        AfxMessageBox(IDS_PHASE_DETECT_ASSERTED, MB_OK);
        return;
    }

    std::string caption;
    // These range tests depend on the numeric order of the target constants. The caption tells
    // what OnOffsetButton will do: "0" clears the offset and "=" takes the measured position.
    if (m_target >= kCurrentLoop && m_target <= kVelocityLoop)
        caption = "0";
    else if (m_target == kPositionLoop || positionLimiter)
        caption = "=";
    SetOffsetButton(caption, (m_target >= kCurrentLoop && m_target <= kPositionLoop) || positionLimiter);

    IPellix& pellix = Pellix();
    PARAMETER_ERRORS error{};
    wave_form_generator_page_target::Check(
        pellix.SetParameterValueInt(kSignalType, (m_type == kDC && m_target > kNotConnected) ? 1 : m_type, &error));

    // The new mode starts from the current one, so fields not assigned below, such as the gain
    // set, keep their values.
    ActiveDriveMode mode{};
    LONG result = 0;
    wave_form_generator_page_target::Check(pellix.GetActiveDriveMode(&mode, UseCurrentValues, &result));
    DriveModeConfiguration configuration{};
    wave_form_generator_page_target::Check(
        pellix.GetDriveModeConfiguration(mode.LoopConfiguration, &configuration, UseCurrentValues, &result));

    // Switches the page to one kind of unit; kinds other than velocity and position use the
    // current scales and amps. It must run before the writes below, which divide by these scales.
    // Amplitude and offset are zeroed because the old numbers were in the previous unit.
    auto useKind = [&](Kind kind) {
        const KindScales* scales = &m_current;
        std::string unit = wave_form_generator_page_target::kAmps;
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
        // Puts back the loop configuration stored for the drive and clears the selections that
        // route the generator into the loops.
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
        // Velocity runs with configuration 2, position with the one stored in the drive, and both
        // current targets with 1. The two current targets differ only in the command source, 14
        // for flux and 1 for the rest.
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
        // Picks the configuration from the loops in use: position with velocity gives 4, position
        // alone 3, velocity alone 2, and neither 1.
        int loops = 1;
        if (m_driveModeState & kPositionBit)
            loops = (m_driveModeState & kVelocityBit) ? 4 : 3;
        else if (m_driveModeState & kVelocityBit)
            loops = 2;
        mode.ControlLoopConfiguration = ControlLoopConfigurations(loops);
        const int profiler = static_cast<int>(stored.CommandProfilerSelection);
        // A stored profiler of 2 or 4 is kept; any other value, such as 0 or 3, becomes 1.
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

    // Until the page is initialised only the display and the server's signal type are updated;
    // nothing is written to the drive and no timer is started.
    if (!m_initialised)
        return;
    // The offset goes out before the mode. For a position target it is the measured position, so
    // the loop does not start from an outdated offset when the generator takes over.
    if (IsPositionTarget())
        SetOffsetToMeasuredPosition();
    else
        WriteOffset(ToDriveUnits(m_offset, true));
    kv_drive::SetActiveDriveMode(pellix, mode, WriteValuesToTheDrive);
    // Follows the mode change; for a connected target useKind has set the amplitude to zero, so
    // the wave starts flat until the user enters one.
    WriteAmplitude(ToDriveUnits(m_amplitude, true));
    // OnTimer asks the drive for its mode and turns the generator off once the drive has left it;
    // without a target there is nothing to watch.
    if (m_target > kNotConnected)
        SetTimer(kTimerId, kTimerPeriodMs);
    else
        KillTimer(kTimerId);
    SetProjectModified();
}
