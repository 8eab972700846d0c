#pragma once
// The waveform generator page beside the oscilloscope (dialog 162): turns the
// drive's built-in generator on and off, chooses the loop whose command it
// replaces (the target), the wave type, frequency, amplitude, offset and
// symmetry, converts them into the generator block's counts, slopes and
// normalised amplitudes (block 0x2E, written directly through the server),
// and switches the drive's active mode so that the target takes its command
// from the generator.
//
// The stop paths (unchecking "Enabled", TurnOff, TurnOffIfConnected, and
// timer 330 finding the drive out of waveform mode) are what other windows
// rely on before they change the drive's configuration: each step of the stop
// sequence is attempted on its own, so that one refused server call does not
// leave the generator connected while the later steps are skipped. Every
// handler and the timer catch a failed server call and report it once.

#include <exception>
#include <string>

#include "app/model/ParameterCodes.h"
#include "interfaces/IPellix.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ToolTipCtrl.h"

class CComboBox;
class IWaveformPageServices;

class CWaveFormGeneratorPage : public CDialog {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTimerId = 330;
    static constexpr UINT kTimerPeriodMs = 500;

    // Targets (the loop the generator drives).
    enum Target { kNotConnected = 0, kCurrentLoop, kFluxCurrentLoop, kVelocityLoop, kPositionLoop, kCommandLimiter };
    // Wave types: the index in the type list.
    enum Type { kDC = 0, kSquare, kTriangle, kSinusoidal };

    // Generator parameters (block 0x2E) and the others the page uses.
    static constexpr LONG kSignalType = qvx_drive::codes::kGeneratorSignalType;
    static constexpr LONG kPeriodCount = qvx_drive::codes::kGeneratorPeriodCount;
    static constexpr LONG kDutyCycleCompareCount = qvx_drive::codes::kGeneratorDutyCycleCompareCount;
    static constexpr LONG kAmplitude = qvx_drive::codes::kGeneratorAmplitude;
    static constexpr LONG kOffset = qvx_drive::codes::kGeneratorOffset;
    static constexpr LONG kLowerHalfSlope = qvx_drive::codes::kGeneratorLowerHalfSlope;
    static constexpr LONG kUpperHalfSlope = qvx_drive::codes::kGeneratorUpperHalfSlope;
    static constexpr LONG kGeneratorBlock = qvx_drive::codes::kGeneratorBlock;
    static constexpr LONG kGainSelect = 0x130027;
    static constexpr LONG kMeasuredPosition = 0x3B0000;
    static constexpr LONG kMotorType = qvx_drive::codes::kMotorType;
    static constexpr LONG kRatedPeakCurrent = 0x19000B;
    static constexpr LONG kMotorMaximumSpeed = qvx_drive::codes::kMotorMaximumSpeed;
    static constexpr ULONG kDriveStatusBlock = 0x500D0000;

    // The bits of the drive mode state.
    static constexpr int kVelocityBit = 1;
    static constexpr int kPositionBit = 4;
    static constexpr int kProfileBit = 8;
    static constexpr int kSCurveBit = 32;

    static constexpr char kGeneratorStillConnected[] =
        "The waveform generator could not be disconnected: the drive may still take its command from it.";
    // Why the drive's mode was not written back (after the text above).
    static constexpr char kNoWriteAccess[] = "The program does not have write access to the drive.";
    static constexpr char kModeRefused[] = "The drive did not accept its active mode without the generator.";

    CWaveFormGeneratorPage();
    ~CWaveFormGeneratorPage() override;

    // Re-reads the drive's state into the page and the controls.
    void LoadFromDrive();
    // When "Enabled" is checked: unchecks it and runs the stop sequence;
    // otherwise nothing. False when the drive may still take its command
    // from the generator (its mode could not be written back: homing or
    // phase detection runs, the program may not write, or the drive refused
    // it; the user has been told why): the page then stays on, on its target,
    // with its timer watching the drive. True otherwise.
    bool TurnOff();
    // TurnOff with exclusive access (also when no drive is connected).
    void TurnOffIfConnected();

    // Half away from zero.
    static double RoundToCount(double value);

    // ---- message handlers (public for the tests' key and click scripts) ----
    void OnKillFocusFrequency();
    void OnKillFocusSymmetry();
    void OnKillFocusAmplitude();
    void OnKillFocusOffset();
    void OnZeroAmplitude();
    void OnOffsetButton();
    void OnEnabled();
    void OnTypeChanged();
    void OnTargetChanged();
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();

    // ---- state, for the tests and the hosting view ----
    bool IsEnabledChecked() const;
    int GetTarget() const { return m_target; }
    int GetType() const { return m_type; }
    double GetFrequency() const { return m_frequency; }
    double GetSymmetry() const { return m_symmetry; }
    double GetAmplitude() const { return m_amplitude; }
    double GetOffset() const { return m_offset; }
    double GetAmplitudeLimit() const { return m_amplitudeLimit; }
    bool IsInitialised() const { return m_initialised; }
    const CToolTipCtrl& GetToolTip() const { return m_toolTip; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // A child page does not end on Enter or Escape.
    void OnOK() override {}
    void OnCancel() override {}

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    enum class Kind { kCurrent, kVelocity, kPosition };
    struct KindScales {
        double amplitudeScale = 0.0;
        double offsetScale = 0.0;
        double amplitudeLimit = 0.0;
        double offsetLimit = 0.0;
    };

    IWaveformPageServices* Services() const;
    // The server; a missing one raises E_POINTER as the COM error.
    IPellix& Pellix();
    void ReleasePellix();
    bool IsConnected();
    bool HasExclusiveAccess();
    void SetProjectModified();

    // Runs a handler's body: a failed server call is reported once.
    template <class F>
    void Guarded(F&& body);
    void ReportFault(const std::exception& error);

    // The bodies of the handlers (unguarded: the caller's guard reports).
    void LoadFromDriveBody();
    void StartSequence();
    // Answers whether the drive left waveform mode (see TurnOff); `target`
    // and `type` are what the page showed before the stop.
    bool StopSequence(int target, int type);
    // Whether the drive, read now, takes its command from elsewhere than
    // the generator.
    bool DriveLeftGenerator();
    void TargetChangedBody();
    void TypeChangedBody();
    void SetOffsetToMeasuredPosition();
    void WriteAmplitude(double driveValue);
    void WriteOffset(double driveValue);
    void WriteFrequency();
    void ReadFrequencyBack();
    bool CheckNumberText(int controlId);
    void FillTargetList();
    void SelectTargetText();
    void UpdateControlStates();
    void ReadDriveModeState();
    // The kind of a target (targets 0 and 5 by the drive mode state).
    Kind KindOf(int target) const;
    bool IsPositionTarget() const;
    // An entered amplitude or offset in drive units for the current target.
    double ToDriveUnits(double value, bool roundCounts);
    // The shown text of a value, "%7.7g", read back.
    static double ShownValue(double value);
    void EnableControl(int id, bool enable);
    void SetOffsetButton(const std::string& caption, bool enable);
    CComboBox* Combo(int id) const;

    // Members of the page's data model.
    double m_amplitude = 0.0;
    double m_frequency = 1.0;
    double m_offset = 0.0;
    double m_symmetry = 50.0;
    int m_target = kNotConnected;
    int m_type = kDC;
    std::string m_amplitudeUnit;
    std::string m_offsetUnit;
    int m_driveModeState = 0;
    double m_updateRate = 0.0;
    std::string m_velocityLabel;
    std::string m_positionLabel;
    // The scales start at 0: before the first target the generator's
    // amplitude and offset are written as 0.
    double m_amplitudeScale = 0.0;
    double m_offsetScale = 0.0;
    double m_amplitudeLimit = 0.0;
    double m_offsetLimit = 0.0;
    KindScales m_current;
    KindScales m_velocity;
    KindScales m_position;
    DriveModeConfiguration m_configuration{};
    // The drive's active mode as the start read it.
    ActiveDriveMode m_startMode{};
    bool m_startModeRead = false;
    bool m_initialised = false;
    CToolTipCtrl m_toolTip;

    CComPtr<IPellix> m_pellix;
    // A failing timer is reported once until a tick succeeds again.
    bool m_timerFaultShown = false;
};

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
