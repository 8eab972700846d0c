/*
 * Offers the drive's interface inputs in a list, stores the ticked one as the source for the
 * pane's target and shows the live value of the selected one. Two indices carry the state and may
 * differ: m_chosenInput is the ticked input, m_shownInput the selected row. A tick goes through
 * OnInputCheckChange to Apply, which stores the source and rebuilds the list, and the rebuild
 * reads the choice back from the ticks. A selection goes through OnInputSelChange, which shows the
 * value and restarts the timer whose ticks repeat the read.
 */
#include "app/loops/CSInterfaceInputDialog.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <strings.h>

#include "app/editors/QVXResourceInputs.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/LoopPaneSupport.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/ParameterCodes.h"
#include "app/resources/CommandSourceResources.h"
#include "platform/ui/DataExchange.h"

using namespace kv_resources;

namespace {

// The commanded-input block and its first value; the power board's rated
// peak current.
constexpr LONG kFirstCommandedInput = 0x340000;
// Bounds both the source-code table and the registers ShowLiveValue will read.
constexpr int kMaxInterfaceInputs = 8;
constexpr LONG kRatedPeakCurrent = 0x19000B;
// The drive's command-source codes of interface inputs 0 to 7.
constexpr int kSourceCodes[kMaxInterfaceInputs] = {24, 25, 26, 27, 8, 9, 10, 11};

}  // namespace

BEGIN_MESSAGE_MAP(CCSInterfaceInputDialog, CCSConfigPane)
ON_WM_TIMER()
ON_LBN_SELCHANGE(IDC_CS_INTERFACE_LIST, &CCSInterfaceInputDialog::OnListSelChange)
ON_CLBN_CHKCHANGE(IDC_CS_INTERFACE_LIST, &CCSInterfaceInputDialog::OnListCheckChange)
END_MESSAGE_MAP()

CCSInterfaceInputDialog::CCSInterfaceInputDialog(CWnd* parent)
    : CCSConfigPane((EnsureCommandSourceResources(), kTemplateId), parent)
{
    static const int enables[] = {IDC_CS_INTERFACE_LIST};
    AddEnableControls(enables, 1);
}

CCSInterfaceInputDialog::~CCSInterfaceInputDialog() = default;

void CCSInterfaceInputDialog::DoDataExchange(CDataExchange* pDX)
{
    CCSConfigPane::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CS_INTERFACE_LIST, m_list);
}

BOOL CCSInterfaceInputDialog::OnInitDialog()
{
    // The base call comes first because m_list must be tied to its window by the data exchange;
    // RebuildInputList does nothing while the list has no window.
    CCSConfigPane::OnInitDialog();
    try {
        if (CComPtr<IPellix> pellix = Pellix()) {
            LONG value = 0;
            PARAMETER_ERRORS error = PARAMETER_OK;
            qvx::com::ThrowIfFailed(pellix->GetParameterValueInt(kRatedPeakCurrent, &value, &error), IID_IPellix);
            // Stays 0 when there is no server object, and amps are then shown as 0.00.
            m_ratedPeakCurrent = value;
        }
        ShowUnitsLabel();
        RebuildInputList();
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
    return TRUE;
}

void CCSInterfaceInputDialog::GetSourceCode(int& code)
{
    // With input 5 chosen the number is 6 and the code is 9. With nothing chosen (-1) the number
    // is 0 and the code is 0, which Apply takes as a request to clear the source.
    m_chosenNumber = m_chosenInput + 1;
    code = m_chosenInput >= 0 && m_chosenInput < kMaxInterfaceInputs ? kSourceCodes[m_chosenInput] : 0;
}

int CCSInterfaceInputDialog::GetSourceCode()
{
    int code = 0;
    GetSourceCode(code);
    return code;
}

bool CCSInterfaceInputDialog::Validate()
{
    if (m_inputChosen)
        return true;
    MessageBox("This configuration requires a interface input.", "Select Interface Input", MB_OK | MB_ICONWARNING);
    return false;
}

bool CCSInterfaceInputDialog::Apply()
{
    try {
        if (GetSourceCode() == 0) {
            ClearSource();
        } else {
            // The source code only decides between setting and clearing; what is stored is the
            // input's index, so input 3 is stored as 3 and not as its code 27.
            const qvx_drive::ControlSource source(qvx_drive::kSourceInterfaceInput, m_chosenInput);
            if (SourceTarget::IsCommandTarget(m_target)) {
                if (m_commandConfiguration != nullptr) {
                    // A command target drops deadband and gearing before it takes the new source.
                    // The other targets have only their slot set.
                    m_commandConfiguration->SetDeadbandEnabled(false);
                    m_commandConfiguration->SetGearingEnabled(false);
                    m_commandConfiguration->SetSource(0, source);
                }
            } else if (SourceTarget::SlotOf(m_target) >= 0 && m_driveConfiguration != nullptr) {
                m_driveConfiguration->SetSource(SourceTarget::SlotOf(m_target), source);
            }
        }
        // The reload follows both the set and the clear, so the ticks show what was stored. A COM
        // error skips it, is reported, and still lets the method return true.
        ReloadInputList();
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
    return true;
}

void CCSInterfaceInputDialog::OnClosePane()
{
    StopTimer();
}

void CCSInterfaceInputDialog::ClearSource()
{
    // Clearing touches the source alone; deadband and gearing keep their settings.
    const qvx_drive::ControlSource empty(qvx_drive::kSourceNone, 0);
    if (SourceTarget::IsCommandTarget(m_target)) {
        if (m_commandConfiguration != nullptr)
            m_commandConfiguration->SetSource(0, empty);
    } else if (SourceTarget::SlotOf(m_target) >= 0 && m_driveConfiguration != nullptr) {
        m_driveConfiguration->SetSource(SourceTarget::SlotOf(m_target), empty);
    }
}

void CCSInterfaceInputDialog::RebuildInputList()
{
    if (m_list.GetSafeHwnd() == nullptr)
        return;
    // Raises m_rebuilding for the whole method and lowers it on every way out, a thrown COM error
    // included. If the flag stayed up, OnListCheckChange would ignore all later ticks by the user.
    struct Rebuilding {
        bool& flag;
        explicit Rebuilding(bool& f) : flag(f) { flag = true; }
        ~Rebuilding() { flag = false; }
    } rebuilding(m_rebuilding);

    m_list.ResetContent();
    CComPtr<IPellix> pellix = Pellix();
    CQVXResourceInputs inputs(CQVXResourceInputs::kInterfaceInputs, pellix, loop_panes::Manager(),
                              loop_panes::Edited());
    FillInputList(m_list, inputs, m_target);

    // The choice is reset only after the list was filled, so an error while filling leaves the
    // previous choice in place.
    m_chosenInput = -1;
    m_chosenNumber = 0;
    m_inputChosen = false;
    // The first selectable row that is ticked becomes the choice. Rows that are not selectable are
    // passed over whatever their check state.
    for (int item = 0; item < m_list.GetCount(); ++item) {
        if (m_list.GetItemData(item) != kSelectable || m_list.GetCheck(item) != kTicked)
            continue;
        m_chosenInput = item;
        m_chosenNumber = item + 1;
        m_inputChosen = true;
        m_list.SetCurSel(item);
        // Setting the selection from code sends no selection message, so the handler is called
        // directly. It also sets m_shownInput to the ticked row and starts the timer.
        OnInputSelChange();
        break;
    }
}

void CCSInterfaceInputDialog::ReloadInputList()
{
    ShowUnitsLabel();
    RebuildInputList();
    // When the rebuild found a ticked row, m_shownInput is already that row. Otherwise it still
    // holds the row shown before, and this restores the selection that emptying the list removed.
    m_list.SetCurSel(m_shownInput);
    OnInputSelChange();
}

void CCSInterfaceInputDialog::OnInputCheckChange()
{
    const int item = m_list.GetCurSel();
    if (item < 0)
        return;
    if (m_list.GetItemData(item) != kSelectable) {
        // The click has already changed the check state, so the row is put back to unavailable;
        // the choice and the source stay as they were.
        m_list.SetCheck(item, kUnavailable);
        return;
    }
    if (m_list.GetCheck(item) == kTicked) {
        m_chosenInput = item;
        // One choice at a time.
        for (int other = 0; other < m_list.GetCount(); ++other) {
            // Rows that are not selectable keep their own mark, since setting them free would make
            // them look available.
            if (other != item && m_list.GetItemData(other) == kSelectable)
                m_list.SetCheck(other, kFree);
        }
        m_inputChosen = true;
    } else {
        m_chosenInput = -1;
        m_inputChosen = false;
    }
    // Apply reads m_chosenInput, so it must run after the choice was updated above. It also brings
    // m_chosenNumber in line through GetSourceCode.
    Apply();
    PostRefreshEnables();
    if (!m_rebuilding)
        SendModified();
}

void CCSInterfaceInputDialog::OnInputSelChange()
{
    // The old timer ends before the selection is examined, so an empty selection leaves no timer
    // running and a new one starts a full period.
    StopTimer();
    const int selection = m_list.GetCurSel();
    if (selection < 0) {
        SetDlgItemText(IDC_CS_INTERFACE_REGISTER, "");
        SetDlgItemText(IDC_CS_INTERFACE_SCALED, "");
        m_shownInput = -1;
        ShowUnitsLabel();
        return;
    }
    m_shownInput = selection;
    TryShowLiveValue();
    ShowSelectedUnitsLabel();
    // The timer runs whether or not a drive is connected.
    if (m_timer == 0)
        m_timer = SetTimer(kTimerId, kTimerPeriod, nullptr);
}

void CCSInterfaceInputDialog::TryShowLiveValue()
{
    try {
        ShowLiveValue();
        m_liveValueFailed = false;
    } catch (const _com_error& error) {
        // The flag is raised before the report, so a timer tick that arrives while the error is
        // being shown does not report it again.
        if (!m_liveValueFailed) {
            m_liveValueFailed = true;
            ReportSourcePaneError(error);
        }
    }
}

int CCSInterfaceInputDialog::CommandKindOf(int configuration) const
{
    // Configuration 0 or 1 is looked up in the drive configuration. With -1, or without a drive
    // configuration, the pane's own command configuration is used.
    const qvx_drive::CommandConfiguration* command = configuration >= 0 && m_driveConfiguration != nullptr
                                                         ? m_driveConfiguration->GetConfiguration(configuration)
                                                         : m_commandConfiguration;
    if (command == nullptr)
        return kNoUnit;
    // The position loop is tested first, so a configuration that uses both the position and
    // velocity loops counts as position. One that uses neither is shown in amps.
    if (command->UsesPositionLoop())
        return kPosition;
    return command->UsesVelocityLoop() ? kVelocity : kAmps;
}

int CCSInterfaceInputDialog::GetScalingKind(bool forChosen)
{
    // The chosen input's unit follows from the pane's target alone, because that is what the input
    // feeds. The shown input may feed something else, so its unit is looked up from its function
    // further down.
    if (forChosen) {
        if (m_chosenInput < 0)
            return kNoUnit;
        switch (m_target) {
        case SourceTarget::PositionFeedback:
            return kPosition;
        case SourceTarget::VelocityFeedback:
            return kVelocity;
        case SourceTarget::CurrentLimiterInput:
            return kPercent;
        case SourceTarget::MotorTemperatureInput:
            return kTemperature;
        case SourceTarget::FirstConfigurationCommand:
        case SourceTarget::SecondConfigurationCommand:
            return CommandKindOf(-1);
        default:
            return kNoUnit;
        }
    }
    if (m_shownInput < 0)
        return kNoUnit;
    CComPtr<IPellix> pellix = Pellix();
    CQVXResourceInputs inputs(CQVXResourceInputs::kInterfaceInputs, pellix, loop_panes::Manager(),
                              loop_panes::Edited());
    std::string text;
    // A true result ends without a unit, and the callers then fall back to the chosen input's
    // unit.
    if (inputs.FindInputFunction(m_shownInput, text))
        return kNoUnit;
    int function = CQVXResourceInputs::kNoFunction;
    int found = 0;
    FindFunction(inputs, m_shownInput, 0, function, found, text);
    switch (function) {
    case CQVXResourceInputs::kCommandRow:
        // For a command row, found is the index of the configuration that the input commands.
        return CommandKindOf(found);
    case CQVXResourceInputs::kVelocityFeedbackRow:
        return kVelocity;
    case CQVXResourceInputs::kPositionFeedbackRow:
        return kPosition;
    case CQVXResourceInputs::kMotorTemperatureRow:
        return kTemperature;
    case CQVXResourceInputs::kCurrentLimiterRow:
        return kPercent;
    default:
        return kNoUnit;
    }
}

std::string CCSInterfaceInputDialog::UnitLabel(int kind)
{
    // Without a translation the temperature, velocity and position labels are empty, while amps
    // and percent have fixed texts.
    CUserUnitsTranslation* translation = GetUserUnitsTranslation();
    switch (kind) {
    case kAmps:
        return "Amps";
    case kTemperature:
        return translation != nullptr ? translation->GetTemperatureUnitLabel() : std::string();
    case kVelocity:
        return translation != nullptr ? translation->GetVelocityUnitLabel() : std::string();
    case kPosition:
        return translation != nullptr ? translation->GetPositionUnitLabel() : std::string();
    case kPercent:
        return "% of Current Limit";
    default:
        return "";
    }
}

double CCSInterfaceInputDialog::Scaled(int kind, double value) const
{
    CUserUnitsTranslation* translation = GetUserUnitsTranslation();
    switch (kind) {
    case kAmps:
        // The rated peak current is taken in tenths and doubled to give the full scale. A rating
        // of 400 gives 400 * 0.1 * 2 = 80, so a value of 32768, half of 65536, is shown as 40.
        return value / 65536.0 * (m_ratedPeakCurrent * 0.1 * 2.0);
    case kTemperature:
        return translation != nullptr ? translation->ToDisplayTemperature(value) : value;
    case kVelocity: {
        IEditingServices* services = GetEditingServices();
        // Without editing services the factor is 0, so a velocity is shown as zero.
        const double scaling = services != nullptr ? services->GetCurrentScaling() : 0.0;
        return translation != nullptr ? translation->ToDisplayVelocity(value * scaling) : value * scaling;
    }
    case kPosition:
        // The position is turned back into whole register units before translation: 1.5 becomes
        // 98304.
        return translation != nullptr ? translation->ToDisplayPosition(value * 65536.0) : value * 65536.0;
    default:
        return value;
    }
}

void CCSInterfaceInputDialog::ShowUnitsLabel()
{
    m_unitText = UnitLabel(GetScalingKind(true));
    SetDlgItemText(IDC_CS_INTERFACE_UNITS, m_unitText);
}

void CCSInterfaceInputDialog::ShowSelectedUnitsLabel()
{
    if (m_shownInput < 0)
        ShowUnitsLabel();
    const int kind = GetScalingKind(false);
    // The shown input's own unit wins when it has one; otherwise the label falls back to the
    // chosen input's, the same rule ShowLiveValue uses for the number, so label and number agree.
    if (kind >= kAmps && kind <= kPercent)
        SetDlgItemText(IDC_CS_INTERFACE_UNITS, UnitLabel(kind));
    else
        ShowUnitsLabel();
}

void CCSInterfaceInputDialog::ShowLiveValue()
{
    if (m_shownInput < 0 || m_shownInput >= kMaxInterfaceInputs) {
        SetDlgItemText(IDC_CS_INTERFACE_REGISTER, "");
        SetDlgItemText(IDC_CS_INTERFACE_SCALED, "");
        return;
    }
    CComPtr<IPellix> pellix = Pellix();
    if (!pellix)
        qvx::com::_com_issue_error(E_POINTER);
    LONG queued = 0;
    // The block is read from the drive first, so that the single value fetched next is a fresh
    // one. Input 5 is then parameter 0x340005.
    qvx::com::ThrowIfFailed(pellix->ReadParameterFromDrive(qvx_drive::codes::kCommandedInputBlock, &queued),
                            IID_IPellix);
    double value = 0.0;
    PARAMETER_ERRORS error = PARAMETER_OK;
    qvx::com::ThrowIfFailed(pellix->GetParameterValueDouble(kFirstCommandedInput + m_shownInput, &value, &error),
                            IID_IPellix);

    char text[64];
    // The register as the drive holds it: the 16.16 value's low 32 bits.
    const double raw = std::trunc(value * 65536.0);
    // Going through a signed 64-bit integer keeps negative values defined, and the narrowing keeps
    // the low 32 bits: 1.5 shows as 00018000 and -1.0 as FFFF0000. A value that is not finite or
    // is too large shows as 00000000.
    const auto bits =
        static_cast<std::uint32_t>(std::isfinite(raw) && std::fabs(raw) < 9.0e18 ? static_cast<std::int64_t>(raw) : 0);
    std::snprintf(text, sizeof text, "%08X", bits);
    SetDlgItemText(IDC_CS_INTERFACE_REGISTER, text);

    // The value in the unit the label shows: the selected input's own
    // function while it has one, else the chosen input's.
    int kind = GetScalingKind(false);
    if (kind < kAmps || kind > kPercent)
        kind = GetScalingKind(true);
    if (kind == kNoUnit) {
        SetDlgItemText(IDC_CS_INTERFACE_SCALED, "");
        return;
    }
    std::snprintf(text, sizeof text, "%.2f", Scaled(kind, value));
    // A small negative value such as -0.004 rounds to -0.00, so the sign is removed.
    SetDlgItemText(IDC_CS_INTERFACE_SCALED, strcasecmp(text, "-0.00") == 0 ? "0.00" : text);
}

void CCSInterfaceInputDialog::StopTimer()
{
    if (m_timer != 0) {
        if (GetSafeHwnd() != nullptr)
            KillTimer(m_timer);
        // Cleared even when the window is gone, because OnInputSelChange starts a timer only while
        // this is 0.
        m_timer = 0;
    }
}

void CCSInterfaceInputDialog::OnTimer(UINT_PTR nIDEvent)
{
    // Other timers belong to the base class.
    if (nIDEvent != kTimerId) {
        CCSConfigPane::OnTimer(nIDEvent);
        return;
    }
    TryShowLiveValue();
}

void CCSInterfaceInputDialog::OnListSelChange()
{
    try {
        OnInputSelChange();
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CCSInterfaceInputDialog::OnListCheckChange()
{
    // The list's own changes while it is rebuilt are not the user's.
    if (m_rebuilding)
        return;
    try {
        OnInputCheckChange();
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}
