/*
 * Puts the drive's present commutation settings on the AutoComm page and keeps its controls and
 * edit state in step. OnInitialUpdate creates the motor and feedback objects, InitView resets the
 * members and fetches the record, and Refresh fills the combos and loads the present values.
 * InitView has to come before Refresh, since the layout follows m_optionCode. The handlers turn a
 * user's change into an enabled Apply, while m_settingControls marks writes by the page itself so
 * that OnValueChanged ignores them.
 */
#include "app/motor/AutoCommDataConfirmationView.h"

#include <cmath>
#include <cstdlib>

#include "app/config/WiringCheckDialog.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/commander/AutoCommCommander.h"
#include "app/model/commander/PhaseDetectCommander.h"
#include "app/motor/AutoCommDataConfirmationViewSupport.h"
#include "app/motor/AutoCommEvaluation.h"
#include "app/motor/AutoCommPhaseDetect.h"
#include "app/motor/AutoCommProgressDialog.h"
#include "app/motor/AutoCommPrompts.h"
#include "app/motor/AutoCommSave.h"
#include "app/motor/AutoCommServices.h"
#include "app/motor/AutoCommStart.h"
#include "app/motor/CommutationCache.h"
#include "app/motor/ConnectionFailureDialog.h"
#include "app/motor/MotorFeedbackDigitalObject.h"
#include "app/motor/MotorObjects.h"
#include "app/motor/MotorServices.h"
#include "app/motor/ServerCalls.h"
#include "app/resources/AutoCommViewResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;
using qvx_motor::AutoCommutationData;

using namespace auto_comm_confirmation;

IMPLEMENT_DYNCREATE(CAutoCommDataConfirmationView)

BEGIN_MESSAGE_MAP(CAutoCommDataConfirmationView, CQVXFormView)
ON_BN_CLICKED(IDC_AC_START, &CAutoCommDataConfirmationView::OnStartAutoCommutation)
ON_BN_CLICKED(IDC_AC_INDEX, &CAutoCommDataConfirmationView::OnIndexClicked)
ON_CBN_SELCHANGE(IDC_AC_TYPE, &CAutoCommDataConfirmationView::OnTypeChanged)
ON_EN_CHANGE(IDC_AC_RESOLUTION, &CAutoCommDataConfirmationView::OnValueChanged)
ON_CBN_SELCHANGE(IDC_AC_POLARITY, &CAutoCommDataConfirmationView::OnValueChanged)
ON_CBN_SELCHANGE(IDC_AC_PHASING, &CAutoCommDataConfirmationView::OnValueChanged)
ON_CBN_SELCHANGE(IDC_AC_SYNC, &CAutoCommDataConfirmationView::OnValueChanged)
END_MESSAGE_MAP()

CAutoCommDataConfirmationView::CAutoCommDataConfirmationView() : CQVXFormView(EnsureTemplate(), 0)
{
    m_record = qvx_motor::AutoCommutationViewDefaults();
    m_wiring.countsPerTorqueCycle = 1.0;
    m_wiring.countsPerRevolution = 1.0;
}

// Defaulted here and not in the header, which only forward-declares the classes held by
// unique_ptr; deleting them needs the complete types included above.
CAutoCommDataConfirmationView::~CAutoCommDataConfirmationView() = default;

void CAutoCommDataConfirmationView::DoDataExchange(CDataExchange* pDX)
{
    CQVXFormView::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_AC_PRESENT_PHASING, m_presentPhasing);
    DDX_Text(pDX, IDC_AC_PRESENT_RESOLUTION, m_presentResolution);
    DDX_Text(pDX, IDC_AC_RESOLUTION, m_proposedResolution);
}

BOOL CAutoCommDataConfirmationView::PreTranslateMessage(MSG* pMsg)
{
    return CQVXFormView::PreTranslateMessage(pMsg);
}

void CAutoCommDataConfirmationView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(kTitle);
    try {
        m_motor = CreateMotorDataObject("");
        m_feedback = CreateMotorFeedbackObject(qvx_motor::GetOptionCode());
        CheckBrushlessMotor();
    } catch (const _com_error& error) {
        Report(error);
    }
    // The first exchange puts the members into the controls: no edit.
    const bool setting = m_settingControls;
    m_settingControls = true;
    CQVXFormView::OnInitialUpdate();
    m_settingControls = setting;
}

bool CAutoCommDataConfirmationView::CheckBrushlessMotor()
{
    if (m_motor != nullptr && m_motor->IsBrushless())
        return true;
    AfxMessageBox(kNotBrushless, MB_OK | MB_ICONINFORMATION);
    // Posted, not sent, so the close is handled only after OnInitialUpdate has finished its first
    // exchange.
    if (CFrameWnd* frame = GetParentFrame())
        frame->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    return false;
}

void CAutoCommDataConfirmationView::InitView()
{
    m_presentPhasing.clear();
    m_proposedResolution.clear();
    m_message.clear();
    m_optionCode = qvx_motor::GetOptionCode();
    m_presentCountsPerCycle = 0.0;
    m_presentSyncMode = 0;
    m_presentMotorType = 0;
    IEditingServices* services = GetEditingServices();
    m_optionCode2Or3 = services != nullptr && services->HasOptionCode2Or3() ? 1 : 0;
    SetHelpContext(kHelpTopic, kHelpId);
    // Each read has its own try block, so a failed fetch leaves m_record as it was and the status
    // block is still read.
    try {
        m_record = qvx_motor::FetchAutoCommutationData(qvx_motor::AcquirePellix());
        TakeToleranceDefaults(m_record);
    } catch (const _com_error& error) {
        Report(error);
    }
    try {
        qvx_motor::ReadParameter(kStatusBlock);
    } catch (const _com_error& error) {
        Report(error);
    }
}

void CAutoCommDataConfirmationView::Refresh()
{
    // Keeps the former value instead of clearing the flag at the end, because the guards nest:
    // ShowMembers and ResetResultControls run inside this one. If they set it to false, controls
    // written after them would count as edits and enable Apply.
    const bool setting = m_settingControls;
    m_settingControls = true;
    ShowRow({IDC_AC_HIDDEN_COMBO}, false);
    for (int id : {IDC_AC_PRESENT_ENCODER, IDC_AC_PRESENT_INDEX, IDC_AC_PRESENT_HALLS})
        Enable(id, false);
    // Emptied first, so that a second refresh keeps the entries' positions.
    if (auto* phasing = GetDlgItemAs<CComboBox>(IDC_AC_PHASING)) {
        phasing->ResetContent();
        phasing->InsertString(0, "Other");
        phasing->InsertString(1, "60");
        phasing->InsertString(2, "120");
    }
    // The positions carry meaning: ShowResults selects 1 for a non-zero encoderPolarity and 0
    // otherwise, so Inverted must stay first.
    if (auto* polarity = GetDlgItemAs<CComboBox>(IDC_AC_POLARITY)) {
        polarity->ResetContent();
        polarity->InsertString(0, "Inverted");
        polarity->InsertString(1, "Standard");
    }
    Enable(IDC_AC_TYPE, false);
    Enable(IDC_AC_SYNC, false);
    try {
        // Needs the phasing combo filled already, because ShowPresentValues looks the drive's text
        // up in it and would otherwise show Other for 60 and 120 too.
        LoadPresentValues();
    } catch (const _com_error& error) {
        Report(error);
    }
    ResetResultControls();
    IEditingServices* services = GetEditingServices();
    Enable(IDC_AC_START, services != nullptr && services->HasExclusiveAccess());
    CQVXFormView::Refresh();
    m_settingControls = setting;
}

// Reads the drive first, then derives the members that ShowPresentValues computes from. Without
// both objects nothing is read or shown; a read that throws ends the load midway and is reported
// by Refresh.
void CAutoCommDataConfirmationView::LoadPresentValues()
{
    if (m_motor == nullptr || m_feedback == nullptr)
        return;
    m_motor->ReadFromDrive();
    m_feedback->SetMotor(m_motor.get());
    CommutationCache::Reset();
    // Adding 0.5 before truncating rounds to the nearest whole number, so 3.9999 gives 4 poles. A
    // linear motor instead keeps twice the parameter in m_polePitch, 30 giving 60, and
    // m_numberOfPoles is left unchanged.
    const float poles = qvx_motor::GetFloat(kMotorNumberOfPoles);
    if (!m_motor->IsLinear())
        m_numberOfPoles = qvx_motor::TruncateToInt(static_cast<double>(poles) + 0.5);
    else
        m_polePitch = 2.0f * poles;
    m_numberOfIndices = qvx_motor::GetInt(kMotorNumberOfIndices);
    m_presentSyncMode = qvx_motor::GetInt(kSynchronizationMode);
    m_presentMotorType = qvx_motor::GetInt(kMotorType);
    // Whole counts plus a fraction: 2048 with numerator 1 and denominator 3 gives about 2048.33
    // counts per cycle.
    const LONG whole = qvx_motor::GetInt(kEncoderCountsPerElectricalCycle);
    const LONG denominator = qvx_motor::GetInt(kElectricalCycleAdjustCount);
    const LONG numerator = qvx_motor::GetInt(kEncoderCountsAdjustAmount);
    // A fraction without a denominator adds nothing.
    m_presentCountsPerCycle =
        whole + (denominator != 0 ? static_cast<double>(numerator) / static_cast<double>(denominator) : 0.0);
    ShowPresentValues();
    ShowMembers();
}

// Uses m_motor and m_feedback without checking them, so the caller must have done so, as
// LoadPresentValues does. The steps are in order: later ones overwrite ticks and the unit set by
// the layout, and the last write stands.
void CAutoCommDataConfirmationView::ShowPresentValues()
{
    const bool resolver = IsResolverFeedback();
    const bool linear = m_motor->IsLinear();
    // 1. The layout of the option code's feedback.
    switch (m_optionCode) {
    case 1:
    case 4:
    case 5:
        ShowRow(kIndexRow, true);
        ShowRow(kPolarityRow, true);
        ShowRow(kResolutionRow, true);
        ShowRow(kHallsSection, false);
        ShowRow(kCommutationSection, false);
        m_commutationShown = false;
        SetCheck(IDC_AC_PRESENT_ENCODER, true);
        SetCheck(IDC_AC_PRESENT_INDEX, true);
        SetCheck(IDC_AC_PRESENT_HALLS, false);
        SetDlgItemText(IDC_AC_RESOLUTION_UNIT, "counts/rev");
        SetDlgItemText(IDC_AC_ENCODER_LABEL, "Resolver:");
        SetDlgItemText(IDC_AC_POLARITY_LABEL, "Polarity:");
        break;
    case 6:
    case 7:
        for (auto row : {kIndexRow, kPolarityRow, kResolutionRow, kCommutationSection})
            ShowRow(row, true);
        ShowRow(kHallsSection, false);
        m_commutationShown = true;
        SetDlgItemText(IDC_AC_ENCODER_LABEL, "Motor Encoder:");
        break;
    default:
        for (auto row : {kIndexRow, kPolarityRow, kResolutionRow, kHallsSection, kCommutationSection})
            ShowRow(row, true);
        m_commutationShown = true;
        SetDlgItemText(IDC_AC_ENCODER_LABEL, "Motor Encoder:");
        break;
    }
    // 2. Units, polarity and index of the feedback object.
    SetDlgItemText(IDC_AC_RESOLUTION_UNIT, m_feedback->GetResolutionUnits());
    // These words must equal the polarity combo's entries, because PolarityChanged is given both
    // texts to compare.
    m_presentPolarity = m_feedback->EncoderDirection0 == 1 ? "Standard" : "Inverted";
    SetDlgItemText(IDC_AC_PRESENT_POLARITY, m_presentPolarity);
    SetCheck(IDC_AC_PRESENT_INDEX, m_feedback->SyncCountsSet);
    // 3. The present resolution.
    const double poles = qvx_motor::GetFloat(kMotorNumberOfPoles);
    // Turns counts per electrical cycle into a resolution. A rotary motor has half as many cycles
    // per revolution as poles: 4 poles with 2048 counts give 4 * 0.5 * 2048 = 4096. A linear motor
    // divides by twice the parameter: 2048 / (2 * 32) = 32.
    double resolution = linear ? m_presentCountsPerCycle / (2.0 * poles) : poles * 0.5 * m_presentCountsPerCycle;
    // Scales that figure by feedback. With the option 2 or 3 flag 4096 becomes 4096 / 256 = 16.
    // Codes 6 and 7 drop the figure for the feedback object's own line count or, on a rotary
    // motor, its bits (0 if the object is not a digital one). Otherwise a non-resolver gets a
    // quarter, 1024, and a resolver keeps 4096.
    if (m_optionCode2Or3 != 0) {
        resolution *= 1.0 / 256.0;
    } else if (m_optionCode == 6 || m_optionCode == 7) {
        auto* digital = dynamic_cast<CMotorFeedbackDigitalObject*>(m_feedback.get());
        if (linear)
            resolution = m_feedback->LinearLineCount;
        else
            resolution = digital != nullptr ? digital->SingleTurnBits : 0;
    } else if (!resolver) {
        resolution *= 0.25;
    }
    m_presentResolution = PresentNumber(resolution);
    // 4. The halls.
    bool encoderUsed = true;
    // A resolver is not looked up in the cache: it shows no halls and counts as a used encoder.
    if (resolver) {
        SetCheck(IDC_AC_PRESENT_HALLS, false);
        m_presentPhasing = "N/A";
    } else {
        encoderUsed = CommutationCache::IsEncoderUsed();
        if (CommutationCache::IsHallSensorUsed()) {
            SetCheck(IDC_AC_PRESENT_HALLS, true);
            m_presentPhasing = qvx_motor::GetString(kMotorHallPhasing);
            // The Motor page's commutation angle: no text is 120 degrees.
            if (m_presentPhasing.empty())
                m_presentPhasing = "120";
            // A text the combo does not know, such as 90, is shown as Other, so the present
            // phasing can later be matched with a combo entry.
            auto* phasing = GetDlgItemAs<CComboBox>(IDC_AC_PHASING);
            if (phasing == nullptr || phasing->FindString(-1, m_presentPhasing) < 0)
                m_presentPhasing = "Other";
        } else {
            SetCheck(IDC_AC_PRESENT_HALLS, false);
            m_presentPhasing = "N/A";
        }
    }
    // 5. The encoder.
    if (!encoderUsed) {
        SetCheck(IDC_AC_PRESENT_ENCODER, false);
        m_presentResolution = "0";
        SetCheck(IDC_AC_PRESENT_INDEX, false);
    } else {
        SetCheck(IDC_AC_PRESENT_ENCODER, true);
    }
    // 6. Type and synchronisation.
    ShowPresentCommutation();
}

// DetectChanges compares these texts with the combos' selections, so the wording has to match
// FillTypeSyncCombos letter for letter.
void CAutoCommDataConfirmationView::ShowPresentCommutation()
{
    // As the Motor page shows it: a brushless motor (the only one this page
    // stays open for) is commutated sinusoidally when bits 0-1 say so and
    // trapezoidally otherwise.
    std::string type = "Trapezoidal";
    std::string sync = "None";
    switch (m_presentMotorType & 3) {
    case kSinusoidal:
        type = "Sinusoidal";
        // Bit 1 switches synchronisation on and bit 0 picks the source: mode 2 gives Halls, 3
        // gives Index or Resolver Index, 0 and 1 give None.
        if ((m_presentSyncMode & 2) != 0) {
            if ((m_presentSyncMode & 1) == 0)
                sync = "Halls";
            else if (m_motor != nullptr && m_motor->GetCommutationType() == 2 && IsResolverFeedback())
                sync = "Resolver Index";
            else
                sync = "Index";
        }
        break;
    default:
        break;
    }
    SetDlgItemText(IDC_AC_PRESENT_TYPE, type);
    SetDlgItemText(IDC_AC_PRESENT_SYNC, sync);
}

// Empties the proposal and locks the result controls until ShowResults and DetectChanges enable
// those a run allows. The guard keeps the change notice of the emptied box from enabling Apply.
void CAutoCommDataConfirmationView::ResetResultControls()
{
    m_proposedResolution.clear();
    const bool setting = m_settingControls;
    m_settingControls = true;
    SetDlgItemText(IDC_AC_RESOLUTION, m_proposedResolution);
    m_settingControls = setting;
    for (int id : {IDC_AC_PHASING, IDC_AC_RESOLUTION, IDC_AC_POLARITY, IDC_AC_INDEX, IDC_AC_ENCODER, IDC_AC_HALLS})
        Enable(id, false);
}

// Later assignments win, so the proposal prefers sinusoidal to trapezoidal, and index to halls to
// none. With halls, encoder and index all 1 the result is Sinusoidal with Index; with halls only
// it is Trapezoidal with None, and an index without an encoder is ignored. A resolver counts as
// both encoder and index.
void CAutoCommDataConfirmationView::FillTypeSyncCombos(int halls, int encoder, int index, int& sync, int& type)
{
    auto* types = GetDlgItemAs<CComboBox>(IDC_AC_TYPE);
    auto* syncs = GetDlgItemAs<CComboBox>(IDC_AC_SYNC);
    sync = kSyncNone;
    type = 0;
    if (types == nullptr || syncs == nullptr)
        return;
    types->ResetContent();
    syncs->ResetContent();
    auto add = [](CComboBox* combo, const char* text, int data) {
        const int at = combo->AddString(text);
        combo->SetItemData(at, static_cast<DWORD_PTR>(data));
    };
    add(syncs, "None", kSyncNone);
    // Compares the whole word, not bits 0-1, and leaves External as the one type, whatever the run
    // found.
    if (m_presentMotorType == 3) {
        add(types, "External", kExternal);
        type = kExternal;
        return;
    }
    const bool resolver = IsResolverFeedback();
    if (halls == 1) {
        add(types, "Trapezoidal", kTrapezoidal);
        type = kTrapezoidal;
    }
    if (encoder == 1 || resolver) {
        add(types, "Sinusoidal", kSinusoidal);
        type = kSinusoidal;
        if (halls == 1) {
            add(syncs, "Halls", kSyncHalls);
            sync = kSyncHalls;
        }
        if (index == 1 || resolver) {
            add(syncs, resolver ? "Resolver Index" : "Index", kSyncIndex);
            sync = kSyncIndex;
        }
    }
}

void CAutoCommDataConfirmationView::SelectTypeAndSync(int sync, int type)
{
    // Searches by item data because an entry's position depends on which others were added. When
    // no entry carries the value, found stays -1 and the selection is cleared.
    auto select = [this](int id, int data) {
        auto* combo = GetDlgItemAs<CComboBox>(id);
        if (combo == nullptr)
            return;
        int found = -1;
        for (int i = 0; i < combo->GetCount() && found < 0; ++i) {
            if (static_cast<int>(combo->GetItemData(i)) == data)
                found = i;
        }
        combo->SetCurSel(found);
    };
    select(IDC_AC_TYPE, type);
    select(IDC_AC_SYNC, sync);
}

void CAutoCommDataConfirmationView::OnTypeChanged()
{
    // Brings the typed resolution into m_proposedResolution, so that a later ShowMembers does not
    // write the former text over it.
    UpdateData(TRUE);
    // Trapezoidal takes no synchronisation, so None is forced and the combo locked. Going back to
    // another type unlocks it but keeps None until the user chooses.
    if (SelectedData(IDC_AC_TYPE) == kTrapezoidal) {
        SelectTypeAndSync(kSyncNone, kTrapezoidal);
        Enable(IDC_AC_SYNC, false);
    } else {
        Enable(IDC_AC_SYNC, true);
    }
    SetApplyState(true, 0);
}

// Rebuilds both combos from the three ticks, replacing the user's former choice with a new
// proposal: with halls and encoder ticked and no resolver, clearing the index turns Index into
// Halls. If the rebuild fails, it returns before selecting anything and Apply keeps its state.
void CAutoCommDataConfirmationView::OnIndexClicked()
{
    UpdateData(TRUE);
    int sync = 0;
    int type = 0;
    try {
        FillTypeSyncCombos(IsTicked(IDC_AC_HALLS) ? 1 : 0, IsTicked(IDC_AC_ENCODER) ? 1 : 0,
                           IsTicked(IDC_AC_INDEX) ? 1 : 0, sync, type);
    } catch (const _com_error& error) {
        Report(error);
        return;
    }
    SelectTypeAndSync(sync, type);
    SetApplyState(true, 0);
}

void CAutoCommDataConfirmationView::OnValueChanged()
{
    if (m_settingControls)
        return;
    SetApplyState(true, 0);
}

// Asks for the parameter on each call and keeps no copy, so callers must be ready for a
// _com_error, as OnIndexClicked is.
bool CAutoCommDataConfirmationView::IsResolverFeedback()
{
    return qvx_motor::GetInt(kMotorFeedbackDevice) == kResolverDevice;
}

void CAutoCommDataConfirmationView::ShowRow(std::initializer_list<int> ids, bool show)
{
    for (int id : ids) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

void CAutoCommDataConfirmationView::Enable(int id, bool enable)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(enable ? TRUE : FALSE);
}

void CAutoCommDataConfirmationView::SetCheck(int id, bool ticked)
{
    CheckDlgButton(id, ticked ? BST_CHECKED : BST_UNCHECKED);
}

bool CAutoCommDataConfirmationView::IsTicked(int id) const
{
    return IsDlgButtonChecked(id) == BST_CHECKED;
}

std::string CAutoCommDataConfirmationView::ComboText(int id) const
{
    auto* combo = GetDlgItemAs<CComboBox>(id);
    if (combo == nullptr)
        return {};
    const int at = combo->GetCurSel();
    return at >= 0 ? combo->GetLBText(at) : std::string();
}

// 0 means no combo or no selection, but also an entry whose data is 0; the caller cannot tell
// these apart.
int CAutoCommDataConfirmationView::SelectedData(int id) const
{
    auto* combo = GetDlgItemAs<CComboBox>(id);
    const int at = combo != nullptr ? combo->GetCurSel() : -1;
    return at >= 0 ? static_cast<int>(combo->GetItemData(at)) : 0;
}

bool CAutoCommDataConfirmationView::IsTypeComboVisible() const
{
    return m_commutationShown;
}

// Overwrites all three exchanged fields, including a resolution typed but not yet read back; call
// UpdateData(TRUE) first where an edit must survive.
void CAutoCommDataConfirmationView::ShowMembers()
{
    const bool setting = m_settingControls;
    m_settingControls = true;
    UpdateData(FALSE);
    m_settingControls = setting;
}
