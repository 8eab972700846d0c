/*
 * Lets the user choose how the motor is commutated: by halls and a trapezoidal or sinusoidal mode,
 * or by a phase pair when the motor is not brushless. OnInitDialog loads CommutationCache, fills
 * the controls and takes snapshots of the start state. A click on the halls changes the controls
 * and the cache and notifies the parent; parameters are written later, in Apply, or by
 * ResetCommutation. HallClicked and UpdateModeRadios keep the hall box, the radios, m_hallCheck,
 * m_modeIndex and m_encoderUsed in step, so code that changes one of them should go through these
 * two.
 */
#include "app/motor/CommutationPane.h"

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motor/CommutationCache.h"
#include "app/motor/CommutationParametersForm.h"
#include "app/motor/CommutationSettings.h"
#include "app/motor/MotorDataDocument.h"
#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/MotorServices.h"
#include "app/motor/ServerCalls.h"
#include "app/resources/LoopResources.h"
#include "app/resources/MotorResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/VirtualKeys.h"

using namespace kv_resources;
using namespace qvx_motor;

namespace {

constexpr UINT WM_INDEX_STATE = WM_APP + 3;
constexpr UINT WM_ENCODER_STATE = WM_APP + 4;
constexpr int kSynchronizationMode = 0x3002C;
constexpr int kOldSynchronizationMode = 0x30013;
constexpr int kAuxiliaryCommutationMode = 0x30011;
constexpr int kMotorPhasePair = 0x1E000E;
constexpr int kMotorCommutationValue = 0x240003;
constexpr int kVelocityFeedback0 = 0x2F0049;
constexpr int kVelocityFeedback1 = 0x2F004A;
constexpr int kHallVelocitySource = 29;
constexpr int kMaxPhaseAngleError = 0x3001A;
constexpr int kMaxPhaseAngleAdjustment = 0x3001B;
constexpr int kIndexAngleCW = 0x30017;
constexpr int kIndexAngleCCW = 0x30018;
constexpr int kHallAngleCW = 0x30015;
constexpr int kHallAngleCCW = 0x30016;
constexpr int kStoredHallCW = 0x2D0005;
constexpr int kStoredHallCCW = 0x2D0006;
constexpr int kHallErrorWindow = 0x2D0009;
constexpr int kHallAdjustment = 0x2D000A;
constexpr int kIndexErrorWindow = 0x2D000B;
constexpr int kIndexAdjustment = 0x2D000C;
constexpr int kStoredMotorData2Store = 0x502D0000;
constexpr int kCurrentLoopStore = 0x50030000;
constexpr int kDriveConfigurationTransfer = 13;
constexpr int kResetTransfers[] = {26, 18, 11};
constexpr int kAdjustment = 182;
constexpr int kErrorWindow = 3640;

// Apply stores the text as the phase pair and the value as the auxiliary commutation mode, so both
// must describe the same pair.
struct PhasePair {
    const char* text;
    int value;
};
constexpr PhasePair kPhasePairs[] = {{"A and B", 4}, {"A and C", 5}, {"B and C", 0}};

bool HasExclusiveAccess()
{
    IEditingServices* services = GetEditingServices();
    return services == nullptr || services->HasExclusiveAccess();
}

// For these option codes the pane counts the encoder as used whatever the cache says, and does not
// allow the trapezoidal mode.
bool IsResolverInput(int optionCode)
{
    return optionCode == 1 || optionCode == 4 || optionCode == 5;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCommutationPane, CDialogEx)
ON_BN_CLICKED(IDC_COMM_TRAPEZOIDAL, &CCommutationPane::OnModeClicked)
ON_BN_CLICKED(IDC_COMM_SINUSOIDAL, &CCommutationPane::OnModeClicked)
ON_WM_RBUTTONDOWN()
ON_CBN_SELCHANGE(IDC_COMM_PHASE_PAIR, &CCommutationPane::OnPhasePairChanged)
ON_BN_CLICKED(IDC_COMM_RESET, &CCommutationPane::OnReset)
ON_BN_CLICKED(IDC_COMM_HALLS, &CCommutationPane::OnHallClicked)
ON_CBN_SELCHANGE(IDC_COMM_HALL_SPACING, &CCommutationPane::OnSpacingChanged)
ON_MESSAGE(WM_INDEX_STATE, &CCommutationPane::OnIndexState)
ON_MESSAGE(WM_ENCODER_STATE, &CCommutationPane::OnEncoderState)
END_MESSAGE_MAP()

CCommutationPane::CCommutationPane(bool brushless, int optionCode, CWnd* parent, CMotorDataDocument* data)
    : CDialogEx((EnsureMotorResources(), IDD_COMMUTATION_PANE), parent),
      m_parent(parent),
      m_data(data),
      m_brushless(brushless),
      m_optionCode(optionCode),
      m_readOnly(!HasExclusiveAccess())
{
}

CCommutationPane::~CCommutationPane() = default;

UINT CCommutationPane::TemplateId()
{
    EnsureMotorResources();
    return IDD_COMMUTATION_PANE;
}

void CCommutationPane::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    // m_modeIndex is 0 for trapezoidal and 1 for sinusoidal, the order of the radios in their
    // group.
    DDX_Radio(pDX, IDC_COMM_TRAPEZOIDAL, m_modeIndex);
    DDX_Check(pDX, IDC_COMM_HALLS, m_hallCheck);
}

// The low two bits are tested first, so 3 there means "Brush" even with bit 4 set. Bit 8 adds the
// prefix: 14 is 8 + 4 + 2 and gives "Linear AC Induction", 9 gives "Linear Brushless".
std::string CCommutationPane::MotorTypeText(int word)
{
    std::string text;
    if ((word & 3) == 3)
        text = "Brush";
    else if ((word & 4) != 0)
        text = "AC Induction";
    else
        text = "Brushless";
    return (word & 8) != 0 ? "Linear " + text : text;
}

void CCommutationPane::Show(int id, bool show)
{
    if (CWnd* control = GetDlgItem(id))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CCommutationPane::Enable(int id, bool enable)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(enable);
}

// Reads the control's own style bit, not whether it is on screen, so the answer holds while the
// pane itself is hidden. Apply depends on this to tell which settings belong to the motor.
bool CCommutationPane::IsVisible(int id)
{
    CWnd* control = GetDlgItem(id);
    return control != nullptr && (control->GetStyle() & WS_VISIBLE) != 0;
}

bool CCommutationPane::IsChecked(int id)
{
    return IsDlgButtonChecked(id) == BST_CHECKED;
}

void CCommutationPane::NotifyParent()
{
    // SendMessage returns only after the parent has handled the change.
    if (m_parent != nullptr)
        m_parent->SendMessage(WM_DATA_CHANGED, 1, 0);
}

void CCommutationPane::Report(const std::exception& error)
{
    const auto* comError = dynamic_cast<const _com_error*>(&error);
    AfxMessageBox(comError != nullptr ? comError->Description() : std::string(error.what()), MB_OK | MB_ICONERROR);
}

// Searches for the words inside the type name, so "Linear AC Induction" matches too. Without a
// document or motor object the answer is false.
bool CCommutationPane::IsACInduction() const
{
    return m_data != nullptr && m_data->GetMotorObject() != nullptr &&
           m_data->GetMotorObject()->GetTypeName().find("AC Induction") != std::string::npos;
}

BOOL CCommutationPane::OnInitDialog()
{
    // While this flag is set, HallClicked does not notify the parent, so filling the controls does
    // not count as an edit by the user.
    m_initialising = true;
    CDialog::OnInitDialog();
    try {
        // The cache and the encoder flag must be ready before InitialiseControls, because
        // HallClicked refuses to clear the halls of a brushless motor when no encoder is in use.
        CommutationCache::Load();
        m_hallCheck = CommutationCache::IsHallSensorUsed() ? 1 : 0;
        // Remembered so that SetMotorAndFeedback can check the halls again when the motor becomes
        // brushless.
        m_hallsUsedAtStart = m_hallCheck == 1;
        m_encoderUsed = CommutationCache::IsEncoderUsed() || IsResolverInput(m_optionCode);
        m_indexSyncAvailable =
            m_data != nullptr && m_data->GetFeedbackObject() != nullptr && m_data->GetFeedbackObject()->SyncCountsSet;
        // The older code serves where the newer parameter is not available; SetSinusoidal and
        // ResetCommutation use the one chosen here.
        m_syncCode = IsAvailable(kSynchronizationMode) ? kSynchronizationMode : kOldSynchronizationMode;
        InitialiseControls();
        UpdateModeRadios(m_encoderUsed);
    } catch (const _com_error& error) {
        Report(error);
    }
    // SetSinusoidal compares these with the current state to see whether a commit is needed, and
    // Apply uses the last one to detect a move to sinusoidal. They are taken after the controls
    // have settled, and also when loading failed.
    m_snapIndexSync = m_indexSyncAvailable;
    m_snapEncoderUsed = m_encoderUsed;
    m_snapHalls = m_hallCheck == 1;
    m_snapSinusoidal = IsChecked(IDC_COMM_SINUSOIDAL);
    m_initialising = false;
    return TRUE;
}

// Steps 3 to 9 of the start; the reset runs them again.
void CCommutationPane::InitialiseControls()
{
    SetDlgItemText(IDC_COMM_RESET, "Reset Commutation");
    Reload();
    UpdateData(FALSE);
    // UpdateForMotorAndFeedback returns before its enabling code when the pane is read-only, so
    // what is disabled here is not enabled again by it.
    if (m_readOnly) {
        for (const int id : {IDC_COMM_PHASE_PAIR, IDC_COMM_TRAPEZOIDAL, IDC_COMM_SINUSOIDAL, IDC_COMM_HALLS,
                             IDC_COMM_HALL_SPACING, IDC_COMM_RESET})
            Enable(id, false);
    }
    m_initialised = true;
    // These words are the brush type (3) and the induction types: 5 and 6 carry bit 4, 13 and 14
    // add bit 8 for linear. The call below sets the button again from the motor and option code.
    const int word = m_commutationWord;
    if (word == 3 || word == 5 || word == 6 || word == 13 || word == 14)
        Enable(IDC_COMM_RESET, false);
    SetMotorAndFeedback(m_brushless, m_optionCode);
    LoadPhasePair();
    // UpdateForMotorAndFeedback enables the spacing list wherever halls are allowed; this narrows
    // it to a checked hall box, so it has to come after.
    Enable(IDC_COMM_HALL_SPACING, !m_readOnly && IsChecked(IDC_COMM_HALLS));
    if (!m_layoutDone) {
        // The brush controls take the place of the hidden brushless ones.
        m_layoutDone = true;
        CWnd* halls = GetDlgItem(IDC_COMM_HALLS);
        CWnd* label = GetDlgItem(IDC_COMM_PHASING_LABEL);
        CWnd* spacing = GetDlgItem(IDC_COMM_HALL_SPACING);
        CWnd* pair = GetDlgItem(IDC_COMM_PHASE_PAIR);
        if (halls != nullptr && label != nullptr && spacing != nullptr && pair != nullptr) {
            CRect rect;
            // GetWindowRect gives screen coordinates while MoveWindow expects those of the pane,
            // hence the conversion.
            halls->GetWindowRect(&rect);
            ScreenToClient(&rect);
            label->MoveWindow(rect.left, rect.top + 3, rect.Width() - 50, rect.Height());
            spacing->GetWindowRect(&rect);
            ScreenToClient(&rect);
            pair->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
        }
    }
}

void CCommutationPane::Reload()
{
    if (auto* pairs = GetDlgItemAs<CComboBox>(IDC_COMM_PHASE_PAIR)) {
        // Reload runs more than once, so the list is emptied before it is filled.
        pairs->ResetContent();
        for (const PhasePair& pair : kPhasePairs)
            pairs->SetItemData(pairs->AddString(pair.text), static_cast<DWORD_PTR>(pair.value));
    }
    // Works from m_brushless and m_optionCode, not from the motor word read next.
    UpdateForMotorAndFeedback();
    m_commutationWord = GetInt(kMotorType);
    // Low bits of 2 mean sinusoidal; any other value selects trapezoidal. A word of 10 (8 + 2)
    // gives index 1.
    m_modeIndex = (m_commutationWord & 3) == 2 ? 1 : 0;
    const std::string phasing = GetString(kMotorHallPhasing);
    if (auto* spacing = GetDlgItemAs<CComboBox>(IDC_COMM_HALL_SPACING)) {
        spacing->ResetContent();
        spacing->AddString("60");
        spacing->AddString("120");
        // An empty phasing is shown as 120. Any text other than the two spacings gets an extra
        // "Other" entry, so the list does not show a spacing that is not stored.
        if (phasing == "60")
            spacing->SetCurSel(0);
        else if (phasing == "120" || phasing.empty())
            spacing->SetCurSel(1);
        else
            spacing->SetCurSel(spacing->AddString("Other"));
    }
    // Puts m_modeIndex and m_hallCheck into the controls; until then the radios show the earlier
    // mode.
    UpdateData(FALSE);
}

void CCommutationPane::LoadPhasePair()
{
    const std::string pair = GetString(kMotorPhasePair);
    if (auto* pairs = GetDlgItemAs<CComboBox>(IDC_COMM_PHASE_PAIR))
        pairs->SetCurSel(pairs->FindStringExact(-1, pair));
}

// Brushless motors get the hall and mode controls, the others the phase pair in their place. Halls
// need a brushless motor and option code -1, 0 or 3; otherwise the box is cleared through
// HallClicked, so the cache and the radios follow.
void CCommutationPane::UpdateForMotorAndFeedback()
{
    for (const int id : {IDC_COMM_PHASING_LABEL, IDC_COMM_PHASE_PAIR})
        Show(id, !m_brushless);
    for (const int id : {IDC_COMM_HALLS, IDC_COMM_HALL_SPACING, IDC_COMM_ANGLE_LABEL, IDC_COMM_RESET,
                         IDC_COMM_TRAPEZOIDAL, IDC_COMM_SINUSOIDAL})
        Show(id, m_brushless);
    // A read-only pane still shows the right controls, but leaves the check box and the cache
    // alone.
    if (m_readOnly)
        return;
    const bool hallsAllowed = m_brushless && (m_optionCode == -1 || m_optionCode == 0 || m_optionCode == 3);
    if (IsResolverInput(m_optionCode) || !hallsAllowed) {
        Enable(IDC_COMM_TRAPEZOIDAL, false);
        CheckDlgButton(IDC_COMM_HALLS, BST_UNCHECKED);
        HallClicked();
    }
    for (const int id : {IDC_COMM_HALLS, IDC_COMM_HALL_SPACING, IDC_COMM_ANGLE_LABEL, IDC_COMM_RESET})
        Enable(id, hallsAllowed);
}

void CCommutationPane::SetACInductionState()
{
    CheckDlgButton(IDC_COMM_HALLS, BST_UNCHECKED);
    m_hallCheck = 0;
    for (const int id : {IDC_COMM_PHASE_PAIR, IDC_COMM_HALL_SPACING, IDC_COMM_HALLS, IDC_COMM_RESET,
                         IDC_COMM_TRAPEZOIDAL, IDC_COMM_SINUSOIDAL, IDC_COMM_ANGLE_LABEL})
        Show(id, false);
    Show(IDC_COMM_PHASING_LABEL, true);
    SetDlgItemText(IDC_COMM_PHASING_LABEL, "Commutation N/A");
    // The word is 65 with index synchronisation and 64 without. It is stored and the parent told
    // only when it differs, so opening the pane on a matching drive marks nothing as changed.
    const int word = m_indexSyncAvailable ? 65 : 64;
    if (GetInt(kSynchronizationMode) != word) {
        SetInt(kSynchronizationMode, word);
        NotifyParent();
    }
}

// Switches the pane to another motor or feedback. Leaving brushless clears the halls; coming back
// checks them again if they were in use at the start. UpdateForMotorAndFeedback runs last and may
// still clear them, for example for option code 2.
void CCommutationPane::SetMotorAndFeedback(bool brushless, int optionCode)
{
    m_brushless = brushless;
    m_optionCode = optionCode;
    if (!brushless) {
        CheckDlgButton(IDC_COMM_HALLS, BST_UNCHECKED);
        HallClicked();
        // Changes only the cached mask: the angles stay and nothing is written until Apply.
        CommutationCache::ClearHallTable(false, false);
    } else if (m_hallsUsedAtStart) {
        CheckDlgButton(IDC_COMM_HALLS, BST_CHECKED);
        HallClicked();
    }
    if (IsACInduction())
        SetACInductionState();
    else
        UpdateForMotorAndFeedback();
}

// Derives the permitted modes from the two sensors. Encoder and halls leave both modes open, an
// encoder alone forces sinusoidal, halls alone force trapezoidal, and with neither the radios stay
// as they are. Hidden radios are skipped, but the encoder flag is still recorded for HallClicked
// and SynchronizationWord.
void CCommutationPane::UpdateModeRadios(bool encoderUsed)
{
    if (IsVisible(IDC_COMM_TRAPEZOIDAL) && IsVisible(IDC_COMM_SINUSOIDAL)) {
        const bool trapezoidalAllowed = !m_readOnly && !IsResolverInput(m_optionCode);
        const bool sinusoidalAllowed = !m_readOnly;
        const bool halls = IsChecked(IDC_COMM_HALLS);
        if (encoderUsed) {
            if (halls) {
                Enable(IDC_COMM_TRAPEZOIDAL, trapezoidalAllowed);
                Enable(IDC_COMM_SINUSOIDAL, sinusoidalAllowed);
            } else {
                CheckDlgButton(IDC_COMM_TRAPEZOIDAL, BST_UNCHECKED);
                Enable(IDC_COMM_TRAPEZOIDAL, false);
                Enable(IDC_COMM_SINUSOIDAL, sinusoidalAllowed);
                CheckDlgButton(IDC_COMM_SINUSOIDAL, BST_CHECKED);
                // Kept equal to the radio just checked, because OnModeClicked compares against it
                // to recognise a real change.
                m_modeIndex = 1;
            }
        } else if (halls) {
            Enable(IDC_COMM_SINUSOIDAL, false);
            CheckDlgButton(IDC_COMM_SINUSOIDAL, BST_UNCHECKED);
            Enable(IDC_COMM_TRAPEZOIDAL, trapezoidalAllowed);
            CheckDlgButton(IDC_COMM_TRAPEZOIDAL, BST_CHECKED);
            m_modeIndex = 0;
        }
    }
    m_encoderUsed = encoderUsed;
}

void CCommutationPane::OnHallClicked()
{
    try {
        HallClicked();
    } catch (const _com_error& error) {
        Report(error);
    }
}

// Takes the state of the box as the request and either accepts it or checks the box again. The
// refusals come before the cache is touched, so a refused click leaves cache and radios unchanged.
// Callers that set the box in code must call this afterwards.
void CCommutationPane::HallClicked()
{
    const bool checked = IsChecked(IDC_COMM_HALLS);
    // Brush and induction motors commutate without the halls: clearing the
    // (hidden) box for them is no choice to refuse.
    if (!checked && !m_encoderUsed && m_brushless) {
        AfxMessageBox("Cannot disable both encoder and commutation sensor.", MB_OK | MB_ICONWARNING);
        CheckDlgButton(IDC_COMM_HALLS, BST_CHECKED);
        m_hallCheck = 1;
        return;
    }
    // A brushless motor also keeps its halls while either velocity feedback selects them as its
    // source.
    if (!checked && m_brushless &&
        (GetInt(kVelocityFeedback0) == kHallVelocitySource || GetInt(kVelocityFeedback1) == kHallVelocitySource)) {
        AfxMessageBox("Cannot disable the commutation sensor - it is being used for Velocity Feedback.",
                      MB_OK | MB_ICONWARNING);
        CheckDlgButton(IDC_COMM_HALLS, BST_CHECKED);
        m_hallCheck = 1;
        return;
    }
    m_hallCheck = checked ? 1 : 0;
    // Only the cache changes here; Apply writes the device to the drive.
    CommutationCache::SetHallSensorUsed(checked);
    Enable(IDC_COMM_HALL_SPACING, !m_readOnly && checked);
    UpdateModeRadios(m_encoderUsed);
    if (!m_initialising)
        NotifyParent();
}

void CCommutationPane::OnModeClicked()
{
    // UpdateData overwrites m_modeIndex, so the old mode is saved first; the refusals and the
    // error path put it back and refresh the radios from it.
    const int previous = m_modeIndex;
    UpdateData(TRUE);
    if (m_modeIndex == previous)
        return;
    try {
        IMotorServices* services = GetMotorServices();
        // The mode must not change while homing or phase detection is active. Without motor
        // services neither check is made and the change is accepted.
        if (services != nullptr && services->IsHomingActive()) {
            m_modeIndex = previous;
            UpdateData(FALSE);
            AfxMessageBox(AfxLoadString(IDS_HOMING_ASSERTED), MB_OK | MB_ICONWARNING);
        } else if (services != nullptr && services->IsPhaseDetectActive()) {
            m_modeIndex = previous;
            UpdateData(FALSE);
            AfxMessageBox(AfxLoadString(IDS_PHASE_DETECT_ASSERTED), MB_OK | MB_ICONWARNING);
        } else {
            NotifyParent();
        }
    } catch (const _com_error& error) {
        m_modeIndex = previous;
        UpdateData(FALSE);
        Report(error);
    }
}

void CCommutationPane::OnPhasePairChanged()
{
    NotifyParent();
}

void CCommutationPane::OnSpacingChanged()
{
    NotifyParent();
}

LRESULT CCommutationPane::OnEncoderState(WPARAM wParam, LPARAM)
{
    // Option codes 1, 4 and 5 keep the encoder in use even when the message says otherwise.
    UpdateModeRadios(wParam == 1 || IsResolverInput(m_optionCode));
    return 1;
}

LRESULT CCommutationPane::OnIndexState(WPARAM wParam, LPARAM)
{
    // The flag takes part in SynchronizationWord, so a change here alters what the next commit
    // stores.
    m_indexSyncAvailable = wParam == 1;
    UpdateModeRadios(m_encoderUsed);
    return 1;
}

// The tests run in order of precedence. Encoder with index gives 65 even when the halls are
// checked, and so does a motor that is not brushless. Halls without that pairing give 64, and a
// brushless motor with neither gives 8.
int CCommutationPane::SynchronizationWord() const
{
    if ((m_indexSyncAvailable && m_encoderUsed) || !m_brushless)
        return 65;
    if (m_hallCheck == 1)
        return 64;
    return 8;
}

// Writes the choices in the pane, using control visibility to pick the part that fits the motor.
// Errors are not caught here and reach the caller, so a failure part way leaves the earlier writes
// done.
void CCommutationPane::Apply()
{
    // Brings m_hallCheck up to date, which SynchronizationWord reads further down.
    UpdateData(TRUE);
    // These option codes work without halls, so the flag is cleared before the device code is
    // built from it: with an encoder in use the code becomes 1 instead of 3.
    if (m_optionCode == 1 || m_optionCode == 2 || m_optionCode == 4 || m_optionCode == 5)
        CommutationCache::SetHallSensorUsed(false);
    CommutationCache::WriteFeedbackDevice();
    if (IsVisible(IDC_COMM_PHASE_PAIR)) {
        auto* pairs = GetDlgItemAs<CComboBox>(IDC_COMM_PHASE_PAIR);
        // The position indexes kPhasePairs, so the list must keep the table's order. Without a
        // selection the first pair, "A and B", is written.
        const int selected = pairs != nullptr && pairs->GetCurSel() >= 0 ? pairs->GetCurSel() : 0;
        SetInt(kSynchronizationMode, SynchronizationWord());
        WriteParameter(kNoMergeRequest | kSynchronizationMode);
        SetInt(kAuxiliaryCommutationMode, kPhasePairs[selected].value);
        WriteParameter(kNoMergeRequest | kAuxiliaryCommutationMode);
        SetString(kMotorPhasePair, kPhasePairs[selected].text);
        WriteParameter(kMotorPhasePair);
    }
    if (IsVisible(IDC_COMM_TRAPEZOIDAL) && IsVisible(IDC_COMM_SINUSOIDAL)) {
        if (IsChecked(IDC_COMM_TRAPEZOIDAL))
            SetTrapezoidal();
        else if (IsChecked(IDC_COMM_SINUSOIDAL))
            SetSinusoidal();
    }
    if (IsVisible(IDC_COMM_HALLS)) {
        if (IsChecked(IDC_COMM_HALLS)) {
            auto* spacing = GetDlgItemAs<CComboBox>(IDC_COMM_HALL_SPACING);
            const std::string text =
                spacing != nullptr && spacing->GetCurSel() >= 0 ? spacing->GetLBText(spacing->GetCurSel()) : "";
            // An unchanged spacing writes nothing, which leaves the drive's hall table as it is.
            if (text != GetString(kMotorHallPhasing)) {
                WriteMotorHallPhasing(text);
                if (text == "60")
                    CommutationCache::SetHallTable60(true);
                else if (text == "120")
                    CommutationCache::SetHallTable120(true);
            }
        } else {
            // The angles are cleared only on a move to sinusoidal since the pane opened. In other
            // cases just the mask is reset, and the table is written either way.
            const bool newlySinusoidal = IsChecked(IDC_COMM_SINUSOIDAL) && !m_snapSinusoidal;
            CommutationCache::ClearHallTable(newlySinusoidal, true);
        }
    }
}

void CCommutationPane::SetTrapezoidal()
{
    // Replaces the low two bits and keeps the type bits: 10 (linear, sinusoidal) becomes 9.
    SetInt(kMotorType, (GetInt(kMotorType) & ~3) | 1);
    Commit();
}

void CCommutationPane::SetSinusoidal()
{
    SetInt(kMotorType, (GetInt(kMotorType) & ~3) | 2);
    // Sinusoidal that was already in force with the same sensors needs no commit, so applying an
    // untouched pane does not write the control block from here.
    const bool changed = m_snapIndexSync != m_indexSyncAvailable || m_snapEncoderUsed != m_encoderUsed ||
                         m_snapHalls != (m_hallCheck == 1) || (IsChecked(IDC_COMM_SINUSOIDAL) && !m_snapSinusoidal);
    if (changed) {
        SetInt(m_syncCode, 8);
        Commit();
    }
}

void CCommutationPane::Commit()
{
    // The word must be stored before the block is written. The value read afterwards then reflects
    // the new settings.
    SetInt(kSynchronizationMode, SynchronizationWord());
    WriteParameter(kCurrentLoopControlBlock);
    ReadParameter(kMotorCommutationValue);
}

void CCommutationPane::OnReset()
{
    try {
        ResetCommutation();
    } catch (const _com_error& error) {
        // ResetCommutation disables the button while it works; after a failure it has to be usable
        // again for another try.
        Enable(IDC_COMM_RESET, !m_readOnly);
        Report(error);
    }
}

// Rebuilds the commutation settings from the stored motor values, lets InitMotorCommutationFields
// complete them, and stores and writes the result. The transfers, the drive's memory, the project
// state and the controls are then brought in line, in that order. Refusing either question at the
// top leaves everything unchanged.
void CCommutationPane::ResetCommutation()
{
    CommutationSettings settings;
    IEditingServices* editing = GetEditingServices();
    qvx_drive::TransferManager* transfers = editing != nullptr ? editing->GetTransferManager() : nullptr;
    if (transfers != nullptr && !transfers->ApproveChange(kDriveConfigurationTransfer))
        return;
    const bool connected = IsConnected();
    // Only a connected drive is asked about, since only then does the reset store to its memory.
    if (connected && AfxMessageBox("This will store the Project to NVM, are you sure you want to continue?",
                                   MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    Enable(IDC_COMM_RESET, false);
    int device = GetInt(kMotorFeedbackDevice);
    // A device code outside 0 to 4 counts as no device, which later leads to synchronisation word
    // 8.
    if (device > 4 || device < 0)
        device = 0;
    settings.feedbackDevice = device;
    const int word = GetInt(kMotorType);
    settings.commutationMode = word & 3;
    settings.motorType = MotorTypeText(word);
    std::string phasing = GetString(kMotorHallPhasing);
    // Anything but the two known spacings falls back to 120, and the stored text is corrected to
    // match.
    if (phasing != "60" && phasing != "120") {
        phasing = "120";
        SetString(kMotorHallPhasing, phasing);
    }
    settings.hallSpacing = phasing;
    settings.hallAngleClockwise = AngleUnitsToDegrees(GetInt(kStoredHallCW));
    settings.hallAngleCounterClockwise = AngleUnitsToDegrees(GetInt(kStoredHallCCW));
    settings.indexAngleClockwise = AngleUnitsToDegrees(GetInt(kEncoderClockwiseSyncCount));
    settings.indexAngleCounterClockwise = AngleUnitsToDegrees(GetInt(kEncoderCounterClockwiseSyncCount));
    // Both index angles must be zero or more; one negative angle marks the pair as invalid.
    settings.indexAnglesValid = settings.indexAngleClockwise >= 0 && settings.indexAngleCounterClockwise >= 0 ? 1 : 0;
    if (IsAvailable(m_syncCode))
        settings.synchronizationMode = GetInt(m_syncCode);
    qvx_motor::InitMotorCommutationFields(settings);

    // Brush keeps 3. Other types combine the mode with the type bits: "Linear Brushless" with mode
    // 2 and device 1 gives 2 + 8 = 10.
    int newWord = 3;
    if (settings.motorType != "Brush") {
        newWord = settings.commutationMode;
        newWord |= (settings.feedbackDevice == 2 || settings.commutationMode == 1) ? 1 : 2;
        if (settings.motorType.find("AC Induction") != std::string::npos)
            newWord |= 4;
        if (settings.motorType.find("Linear") != std::string::npos)
            newWord |= 8;
    }
    SetInt(kMotorType, newWord);
    // Without a device, or with mode 8, the word is 8. Otherwise bit 1 says whether the index
    // angles are valid and bits 2 and 4 are carried over: mode 6 with valid angles gives 7.
    const int sync =
        settings.feedbackDevice == 0 || settings.synchronizationMode == 8
            ? 8
            : (settings.indexAnglesValid & 1) + (settings.synchronizationMode & 2) + (settings.synchronizationMode & 4);
    SetInt(m_syncCode, sync);
    for (int i = 0; i < 8; ++i)
        SetInt(kHallAngle1 + i, settings.hallAngles[static_cast<size_t>(i)]);
    SetInt(kValidHallStateMask, settings.validHallMask);
    if (settings.motorType.find("Linear") != std::string::npos)
        SetInt(kEncoderCountsAdjustAmount, 0);
    const int indexCW = DegreesToAngleUnits(settings.indexAngleClockwise);
    const int indexCCW = DegreesToAngleUnits(settings.indexAngleCounterClockwise);
    const int hallCW = DegreesToAngleUnits(settings.hallAngleClockwise);
    const int hallCCW = DegreesToAngleUnits(settings.hallAngleCounterClockwise);
    // Each angle is stored under two codes, the working one and the stored one, and the pairs must
    // stay equal.
    SetInt(kIndexAngleCW, indexCW);
    SetInt(kIndexAngleCCW, indexCCW);
    SetInt(kHallAngleCW, hallCW);
    SetInt(kHallAngleCCW, hallCCW);
    SetInt(kEncoderClockwiseSyncCount, indexCW);
    SetInt(kEncoderCounterClockwiseSyncCount, indexCCW);
    SetInt(kStoredHallCW, hallCW);
    SetInt(kStoredHallCCW, hallCCW);
    SetInt(kHallAdjustment, kAdjustment);
    SetInt(kIndexAdjustment, kAdjustment);
    SetInt(kHallErrorWindow, kErrorWindow);
    SetInt(kIndexErrorWindow, kErrorWindow);
    WriteParameter(kStoredMotorData2Store);
    // These two limits have to be set before the second write, which follows the stored motor
    // block.
    SetInt(kMaxPhaseAngleAdjustment, kAdjustment);
    SetInt(kMaxPhaseAngleError, kErrorWindow);
    WriteParameter(kCurrentLoopStore);
    if (transfers != nullptr) {
        // The classes are all read before the first one is reverted.
        for (const int cls : kResetTransfers)
            transfers->ReadTransfer(cls, 0);
        for (const int cls : kResetTransfers)
            transfers->RevertTransfer(cls);
    }
    if (connected) {
        if (IMotorServices* services = GetMotorServices())
            services->StoreToDrive();
    }
    if (editing != nullptr)
        editing->SetProjectModified();
    // Keeps the rebuilding of the controls from being reported to the parent as a user's change.
    m_initialising = true;
    InitialiseControls();
    UpdateModeRadios(m_encoderUsed);
    m_initialising = false;
    Enable(IDC_COMM_RESET, !m_readOnly);
}

// Ctrl with a right click in the top-right corner opens the advanced
// commutation settings.
void CCommutationPane::OnRButtonDown(UINT flags, CPoint point)
{
    // The corner is 60 units wide and high with its edges excluded: in a client area 300 wide, x
    // runs from 241 to 299 and y from 1 to 59.
    CRect client;
    GetClientRect(&client);
    const bool control = (flags & MK_CONTROL) != 0 || GetKeyState(VK_CONTROL) < 0;
    if (control && point.x > client.right - 60 && point.x < client.right && point.y > 0 && point.y < client.top + 60) {
        try {
            CCommutationParametersForm form(this);
            if (form.DoModal() == IDOK) {
                // After OK the form may have changed the stored values, so the controls are read
                // again and the permitted modes worked out afresh.
                Reload();
                UpdateModeRadios(m_encoderUsed);
            }
        } catch (const _com_error& error) {
            Report(error);
        }
    }
    // Reached on each path, so the click also gets its normal handling.
    Default();
}
