#include "app/loops/WaveFormGeneratorPage.h"

// The waveform generator page's run: the start and stop of the generator
// and the timer that follows the drive's status while it runs.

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
namespace wave_form_generator_page_run {

constexpr int kPauseAfterStatusReadMs = 100;

constexpr std::array<int, 8> kGeneratorControls = {
    IDC_WAVEFORM_TYPE,           IDC_WAVEFORM_TARGET, IDC_WAVEFORM_FREQUENCY,     IDC_WAVEFORM_AMPLITUDE,
    IDC_WAVEFORM_ZERO_AMPLITUDE, IDC_WAVEFORM_OFFSET, IDC_WAVEFORM_OFFSET_BUTTON, IDC_WAVEFORM_SYMMETRY};

void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

}  // namespace wave_form_generator_page_run
}  // namespace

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
        wave_form_generator_page_run::Check(Pellix().CommandDisableBridge());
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
    wave_form_generator_page_run::Check(pellix.GetActiveDriveMode(&mode, UseCurrentValues, &result));
    // The stop writes the drive's mode back from this one when it cannot
    // read the drive's own.
    m_startMode = mode;
    m_startModeRead = true;
    wave_form_generator_page_run::Check(
        pellix.GetDriveModeConfiguration(mode.LoopConfiguration, &m_configuration, UseCurrentValues, &result));
    ReadDriveModeState();
    LoadFromDriveBody();
    PARAMETER_ERRORS error{};
    wave_form_generator_page_run::Check(
        pellix.SetParameterValueInt(kGainSelect, static_cast<LONG>(mode.GainSet), &error));
    wave_form_generator_page_run::Check(pellix.WriteParameterToDrive(kGainSelect, &result));
    if (connected && bridgeDisabled)
        wave_form_generator_page_run::Check(pellix.CommandEnableBridge());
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
            wave_form_generator_page_run::Check(Pellix().CommandDisableBridge());
            AfxMessageBox("The bridge is disabled to prevent unexpected motion.", MB_OK);
        }
    });
    for (int id : wave_form_generator_page_run::kGeneratorControls)
        EnableControl(id, false);
    step([&] {
        LONG result = 0;
        wave_form_generator_page_run::Check(Pellix().ReadParameterFromDrive(kDriveStatusBlock, &result));
    });
    if (services != nullptr)
        services->GetDriveClock().SleepMilliseconds(wave_form_generator_page_run::kPauseAfterStatusReadMs);

    ActiveDriveMode mode{};
    bool modeRead = false;
    step([&] {
        LONG result = 0;
        wave_form_generator_page_run::Check(Pellix().GetActiveDriveMode(&mode, UseCurrentValues, &result));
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
            wave_form_generator_page_run::Check(
                Pellix().SetParameterValueInt(kGainSelect, static_cast<LONG>(mode.GainSet), &error));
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
                wave_form_generator_page_run::Check(Pellix().WriteParameterToDrive(kGainSelect, &result));
            });
            SetProjectModified();
        }
    }
    bool signalOff = false;
    step([&] {
        PARAMETER_ERRORS error{};
        wave_form_generator_page_run::Check(Pellix().SetParameterValueInt(kSignalType, 0, &error));
        signalOff = true;
    });
    if (HasExclusiveAccess()) {
        step([&] {
            LONG result = 0;
            wave_form_generator_page_run::Check(Pellix().WriteParameterToDrive(kSignalType, &result));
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
    wave_form_generator_page_run::Check(Pellix().GetActiveDriveMode(&mode, ReadValuesFromTheDrive, &result));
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
