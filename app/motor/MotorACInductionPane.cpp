/*
 * Edits an induction motor, rotary or linear, in one dialog whose edits are bound to fields of a
 * shared motor object. Initialization attaches the edits, then sets labels and the sub-pane, binds
 * the fields and fills the lists, in that order. The phase description in InductionModel decides
 * which of two sub-panes exists, and at most one does at a time. Unit and phase choices are stored
 * in the motor at once and reported to the parent window. The rotary pole count is the exception:
 * it is held in the pane until Apply copies it to the motor.
 */
#include "app/motor/MotorACInductionPane.h"

#include <initializer_list>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/model/transfer/ParameterConversion.h"
#include "app/motor/MotorACIndECPane.h"
#include "app/motor/MotorACIndPowerPane.h"
#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorPMPane.h"
#include "app/resources/MotorResources.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

namespace {

// The edits in the order of m_edits.
constexpr int kEditIds[] = {IDC_ACI_NO_LOAD,     IDC_ACI_RATED_CURRENT, IDC_ACI_PEAK,      IDC_ACI_SPEED,
                            IDC_ACI_RATED_SPEED, IDC_ACI_POLES,         IDC_ACI_FREQUENCY, IDC_ACI_VOLTAGE,
                            IDC_ACI_TEMPERATURE, IDC_ACI_POWER};

// Entries are matched by their text with the motor's VelocityUnits, and the chosen text is stored
// back there, so these spellings are data as well as labels.
const std::initializer_list<const char*> kRotarySpeedUnits{"cnt/s", "rad/s", "rpm", "rps"};
const std::initializer_list<const char*> kLinearSpeedUnits{"cm/s", "cnt/s", "ft/s", "in/s", "m/s", "mm/s"};

}  // namespace

// The handlers are reached through control notifications. The rated speed edit has a focus handler
// here because its limits are worked out anew when the user leaves it.
BEGIN_MESSAGE_MAP(CMotorACInductionPane, CDialogEx)
ON_CBN_SELCHANGE(IDC_ACI_PHASE_PARAMETERS, &CMotorACInductionPane::OnPhaseParameters)
ON_CBN_SELCHANGE(IDC_ACI_SPEED_UNITS, &CMotorACInductionPane::OnSpeedUnits)
ON_CBN_SELCHANGE(IDC_ACI_POLE_PITCH_UNITS, &CMotorACInductionPane::OnPolePitchUnits)
ON_CBN_SELCHANGE(IDC_ACI_TEMPERATURE_UNITS, &CMotorACInductionPane::OnTemperatureUnits)
ON_CBN_SELCHANGE(IDC_ACI_POWER_UNITS, &CMotorACInductionPane::OnPowerUnits)
ON_CBN_SELCHANGE(IDC_ACI_RATED_SPEED_UNITS, &CMotorACInductionPane::OnRatedSpeedUnits)
ON_EN_KILLFOCUS(IDC_ACI_RATED_SPEED, &CMotorACInductionPane::OnRatedSpeedKillFocus)
END_MESSAGE_MAP()

CMotorACInductionPane::CMotorACInductionPane(CMotorDataObject* motor, bool linear, CWnd* parent)
    : CDialogEx((EnsureMotorResources(), IDD_MOTOR_AC_INDUCTION_PANE), parent),
      m_motor(motor),
      m_linear(linear),
      m_parent(parent)
{
    IEditingServices* services = GetEditingServices();
    // The sub-panes make the same test for themselves when they are created; this flag covers only
    // the edits and lists of this dialog.
    m_readOnly = services != nullptr && !services->HasExclusiveAccess();
}

// The sub-panes go first because they hold this pane as owner and parent.
CMotorACInductionPane::~CMotorACInductionPane()
{
    DestroySubPanes();
}

UINT CMotorACInductionPane::TemplateId()
{
    EnsureMotorResources();
    return IDD_MOTOR_AC_INDUCTION_PANE;
}

// Finds an edit by control id through the position it shares with kEditIds: IDC_ACI_PEAK is third
// in the list and gives m_edits[2]. An id that is not in the list gives the first edit, the
// no-load current, with no error, so a new edit needs an entry in kEditIds and room in m_edits.
CQVXMaskedEdit& CMotorACInductionPane::Edit(int controlId)
{
    for (std::size_t k = 0; k < std::size(kEditIds); ++k) {
        if (kEditIds[k] == controlId)
            return m_edits[k];
    }
    return m_edits[0];
}

BOOL CMotorACInductionPane::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The edits are attached before anything else because SetUpLabels and BindFields both
    // configure them through Edit().
    for (std::size_t k = 0; k < std::size(kEditIds); ++k)
        m_edits[k].SubclassDlgItem(kEditIds[k], this);
    SetUpLabels();
    BindFields();
    FillCombos();
    return TRUE;
}

void CMotorACInductionPane::SetUpLabels()
{
    UpdateData(TRUE);
    // One edit serves two quantities: a whole number of poles for a rotary motor, or a pole pitch
    // with a decimal point and a unit list for a linear one. BindFields makes the same choice from
    // the motor's IsLinear, so the flag given to the constructor has to agree with the motor.
    if (!m_linear) {
        if (CWnd* combo = GetDlgItem(IDC_ACI_POLE_PITCH_UNITS))
            combo->ShowWindow(SW_HIDE);
        if (CWnd* hertz = GetDlgItem(IDC_ACI_FREQUENCY_UNIT))
            hertz->ShowWindow(SW_HIDE);
        SetDlgItemText(IDC_ACI_POLES_LABEL, "Motor Poles:");
        Edit(IDC_ACI_POLES).SetValidChars("1234567890");
    } else {
        SetDlgItemText(IDC_ACI_POLES_LABEL, "Pole Pitch:");
        Edit(IDC_ACI_POLES).SetValidChars("1234567890.");
        SetDlgItemText(IDC_ACI_FREQUENCY_UNIT, "Hz");
        if (CWnd* hertz = GetDlgItem(IDC_ACI_FREQUENCY_UNIT))
            hertz->ShowWindow(SW_SHOW);
        if (CWnd* combo = GetDlgItem(IDC_ACI_POLE_PITCH_UNITS))
            combo->ShowWindow(SW_SHOW);
    }
    const std::pair<int, const char*> units[] = {{IDC_ACI_PEAK_UNIT, "Adc"},
                                                 {IDC_ACI_RATED_CURRENT_UNIT, "Arms"},
                                                 {IDC_ACI_VOLTAGE_UNIT, "Vrms"},
                                                 {IDC_ACI_NO_LOAD_UNIT, "Arms"}};
    for (const auto& [id, text] : units) {
        SetDlgItemText(id, text);
        if (CWnd* label = GetDlgItem(id))
            label->ShowWindow(SW_SHOW);
    }
    // Opening a sub-pane also writes InductionModel back as 0 or 1. A stored 2, for instance,
    // opens the name plate and becomes 1, so FillCombos later finds a valid list index in it.
    if (m_motor->InductionModel == 0)
        ShowEquivalentCircuitPane();
    else
        ShowPowerPane();
    // Each of the two edits gets the other as its partner, so the rule that no-load current stays
    // at or below rated current is registered from both sides, each with its own message.
    Edit(IDC_ACI_NO_LOAD)
        .SetRangeCheck(&Edit(IDC_ACI_RATED_CURRENT), "No-Load Current cannot Exceed Rated Current.", 0, false);
    Edit(IDC_ACI_RATED_CURRENT)
        .SetRangeCheck(&Edit(IDC_ACI_NO_LOAD), "Rated Current cannot be less than No-Load Current.", 1, false);
    UpdateData(FALSE);
}

void CMotorACInductionPane::BindFields()
{
    UpdateData(TRUE);
    // Set ahead of the binds as the general number of decimals; the whole-number edits, frequency
    // and poles, override it with 0 for themselves.
    SetMaskedEditDefaultDecimals(3);
    CMotorDataObject& motor = *m_motor;
    Edit(IDC_ACI_NO_LOAD).BindDouble(this, &motor.NoLoadMagnetizationCurrent, 0, 99999, "No Load Current", m_readOnly);
    Edit(IDC_ACI_RATED_CURRENT).BindFloat(this, &motor.RatedLineCurrent, 0, 99999, "Rated Current", m_readOnly);
    Edit(IDC_ACI_PEAK).BindFloat(this, &motor.PeakCurrent, 0, 99999, "Peek Current", m_readOnly);
    Edit(IDC_ACI_SPEED).BindFloat(this, &motor.MaximumSpeed, 0, 1410065408, "Max Speed", m_readOnly);
    Edit(IDC_ACI_RATED_SPEED).BindDouble(this, &motor.RatedSpeed, 0, 65535, "Rated Speed", m_readOnly);
    Edit(IDC_ACI_POWER).BindFloat(this, &motor.Power, 0, 65535, "Motor Power", m_readOnly);
    Edit(IDC_ACI_TEMPERATURE).BindFloat(this, &motor.MaximumTemperature, 0, 99999, "Max Motor Temperature", m_readOnly);
    Edit(IDC_ACI_FREQUENCY).SetDecimals(0);
    Edit(IDC_ACI_FREQUENCY).BindInt(this, &motor.RatedLineFrequency, 0, 9999, "Base Frequency", m_readOnly);
    Edit(IDC_ACI_VOLTAGE).BindFloat(this, &motor.BackEmfConstant, 0, 99999, "Rated Voltage", m_readOnly);
    if (motor.IsLinear()) {
        Edit(IDC_ACI_POLES).BindDouble(this, &motor.PolePitch, 0, 99990, "Pole Pitch", m_readOnly);
    } else {
        // The edit binds to an integer, so the motor's pole count is copied into m_poleCount here
        // and goes back in Apply. Its limits, 2 and 99998, are even themselves, in line with the
        // even-only rule.
        m_poleCount = qvx_drive::ToParameterInt(motor.Poles, qvx_drive::Rounding::kTruncate);
        Edit(IDC_ACI_POLES).SetDecimals(0);
        Edit(IDC_ACI_POLES).BindInt(this, &m_poleCount, 2, 99998, "Motor Poles", m_readOnly);
        Edit(IDC_ACI_POLES).SetEvenOnly(true);
    }
    UpdateData(FALSE);
}

void CMotorACInductionPane::FillCombos()
{
    auto combo = [this](int id) { return GetDlgItemAs<CComboBox>(id); };
    if (CComboBox* temperature = combo(IDC_ACI_TEMPERATURE_UNITS)) {
        temperature->ResetContent();
        // Each inserted at the top: the list reads Fahrenheit, Celsius.
        temperature->InsertString(0, kDegreesCelsius);
        temperature->InsertString(0, kDegreesFahrenheit);
        temperature->EnableWindow(!m_readOnly);
    }
    if (CComboBox* power = combo(IDC_ACI_POWER_UNITS)) {
        power->ResetContent();
        // Each entry is inserted at the top, so the list reads W, hp. PowerUnits stores the list
        // index, 0 for W and 1 for hp, so changing this order would change the meaning of stored
        // values.
        power->InsertString(0, "hp");
        power->InsertString(0, "W");
        power->EnableWindow(!m_readOnly);
    }
    if (CComboBox* phase = combo(IDC_ACI_PHASE_PARAMETERS)) {
        phase->ResetContent();
        // The positions are the values of InductionModel: 0 for the equivalent circuit, 1 for the
        // name plate.
        phase->AddString("Equivalent Circuit");
        phase->AddString("Name Plate");
        phase->EnableWindow(!m_readOnly);
    }
    if (CComboBox* pitch = combo(IDC_ACI_POLE_PITCH_UNITS)) {
        pitch->ResetContent();
        pitch->AddString("in/e.c");
        pitch->AddString("mm/e.c");
        pitch->EnableWindow(!m_readOnly);
    }
    // Both speed lists get the same entries, since both show the motor's single VelocityUnits.
    for (const int id : {IDC_ACI_SPEED_UNITS, IDC_ACI_RATED_SPEED_UNITS}) {
        if (CComboBox* speed = combo(id)) {
            speed->ResetContent();
            for (const char* text : m_linear ? kLinearSpeedUnits : kRotarySpeedUnits)
                speed->AddString(text);
            speed->EnableWindow(!m_readOnly);
        }
    }
    CMotorPMPane::SelectComboText(combo(IDC_ACI_TEMPERATURE_UNITS), m_motor->TemperatureUnits);
    CMotorPMPane::SelectComboText(combo(IDC_ACI_SPEED_UNITS), m_motor->VelocityUnits);
    CMotorPMPane::SelectComboText(combo(IDC_ACI_POLE_PITCH_UNITS), m_motor->PolePitchUnits);
    CMotorPMPane::SelectComboText(combo(IDC_ACI_RATED_SPEED_UNITS), m_motor->VelocityUnits);
    // Disabled even when the pane is editable: this list only mirrors the unit chosen for the
    // maximum speed. It has to come after the loop above, which enables it.
    if (CWnd* rated = GetDlgItem(IDC_ACI_RATED_SPEED_UNITS))
        rated->EnableWindow(FALSE);
    if (CComboBox* power = combo(IDC_ACI_POWER_UNITS))
        power->SetCurSel(m_motor->PowerUnits);
    if (CComboBox* phase = combo(IDC_ACI_PHASE_PARAMETERS))
        phase->SetCurSel(m_motor->InductionModel);
    UpdateData(FALSE);
}

// Puts a sub-pane over the placeholder control. The placeholder's rectangle comes in screen
// coordinates and is converted, because a child window is positioned in its parent's client
// coordinates. Hiding the placeholder does not lose its rectangle, so this works again at each
// switch. Without a placeholder the pane is neither moved nor shown here.
void CMotorACInductionPane::PlaceSubPane(CWnd* pane)
{
    CWnd* place = GetDlgItem(IDC_ACI_SUB_PANE_PLACE);
    if (place == nullptr)
        return;
    CRect rect;
    place->GetWindowRect(&rect);
    ScreenToClient(&rect);
    place->ShowWindow(SW_HIDE);
    pane->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
}

// Does nothing if this sub-pane is already open, which keeps its edits as they are. Otherwise the
// other one is destroyed first and InductionModel is set, even if the window then cannot be
// created. The pane is kept only after a successful Create; otherwise the local pointer frees it
// and no sub-pane is open.
void CMotorACInductionPane::ShowEquivalentCircuitPane()
{
    if (m_ecPane)
        return;
    DestroySubPanes();
    m_motor->InductionModel = 0;
    auto pane = std::make_unique<CMotorACIndECPane>(m_motor, this);
    if (pane->Create(CMotorACIndECPane::TemplateId(), this)) {
        PlaceSubPane(pane.get());
        m_ecPane = std::move(pane);
    }
}

// The counterpart of ShowEquivalentCircuitPane, with the same order of steps, for InductionModel
// 1.
void CMotorACInductionPane::ShowPowerPane()
{
    if (m_powerPane)
        return;
    DestroySubPanes();
    m_motor->InductionModel = 1;
    auto pane = std::make_unique<CMotorACIndPowerPane>(m_motor, this);
    if (pane->Create(CMotorACIndPowerPane::TemplateId(), this)) {
        PlaceSubPane(pane.get());
        m_powerPane = std::move(pane);
    }
}

void CMotorACInductionPane::DestroySubPanes()
{
    // The window is destroyed while its object is still whole; only then is the object freed. The
    // empty pointer lets the next Show call build a new pane.
    if (m_ecPane) {
        m_ecPane->DestroyWindow();
        m_ecPane.reset();
    }
    if (m_powerPane) {
        m_powerPane->DestroyWindow();
        m_powerPane.reset();
    }
}

// Only the rotary pole count needs this step, because the other edits, pole pitch included, are
// bound to the motor's own fields.
void CMotorACInductionPane::Apply()
{
    if (!m_motor->IsLinear())
        m_motor->Poles = m_poleCount;
}

// Passes 1 for unsaved changes and 0 for none. SendMessage returns only after the parent has
// handled the notice, so the motor has to be up to date before this is called.
void CMotorACInductionPane::NotifyChanged(bool pending)
{
    UpdateData(TRUE);
    if (m_parent != nullptr)
        m_parent->SendMessage(WM_DATA_CHANGED, pending ? 1 : 0, 0);
}

void CMotorACInductionPane::OnPhaseParameters()
{
    auto* phase = GetDlgItemAs<CComboBox>(IDC_ACI_PHASE_PARAMETERS);
    // Any index but 0 opens the name plate, including -1 for no selection; a missing list falls
    // back to the equivalent circuit. Picking the entry already shown leaves the sub-pane alone
    // but still reports a change.
    if (phase != nullptr && phase->GetCurSel() != 0)
        ShowPowerPane();
    else
        ShowEquivalentCircuitPane();
    NotifyChanged(true);
}

void CMotorACInductionPane::OnSpeedUnits()
{
    UpdateData(TRUE);
    auto* speed = GetDlgItemAs<CComboBox>(IDC_ACI_SPEED_UNITS);
    if (speed != nullptr && speed->GetCurSel() >= 0)
        m_motor->VelocityUnits = speed->GetLBText(speed->GetCurSel());
    // Keeps the disabled rated speed list in step. The speed values themselves are not converted:
    // 100 under rpm stays 100 under rps.
    CMotorPMPane::SelectComboText(GetDlgItemAs<CComboBox>(IDC_ACI_RATED_SPEED_UNITS), m_motor->VelocityUnits);
    NotifyChanged(true);
}

void CMotorACInductionPane::OnPolePitchUnits()
{
    UpdateData(TRUE);
    auto* pitch = GetDlgItemAs<CComboBox>(IDC_ACI_POLE_PITCH_UNITS);
    if (pitch != nullptr && pitch->GetCurSel() >= 0)
        m_motor->PolePitchUnits = pitch->GetLBText(pitch->GetCurSel());
    // This unit has a notice of its own, which the parent handles before the general change
    // notice.
    if (m_parent != nullptr)
        m_parent->SendMessage(WM_APP + 2, 0, 0);
    NotifyChanged(true);
}

void CMotorACInductionPane::OnTemperatureUnits()
{
    UpdateData(TRUE);
    auto* temperature = GetDlgItemAs<CComboBox>(IDC_ACI_TEMPERATURE_UNITS);
    if (temperature != nullptr && temperature->GetCurSel() >= 0)
        m_motor->TemperatureUnits = temperature->GetLBText(temperature->GetCurSel());
    NotifyChanged(true);
}

void CMotorACInductionPane::OnPowerUnits()
{
    UpdateData(TRUE);
    auto* power = GetDlgItemAs<CComboBox>(IDC_ACI_POWER_UNITS);
    if (power != nullptr && power->GetCurSel() >= 0)
        m_motor->PowerUnits = power->GetCurSel();
    NotifyChanged(true);
}

// Empty because the list is disabled and OnSpeedUnits sets its selection.
void CMotorACInductionPane::OnRatedSpeedUnits() {}

// Replaces the fixed limits from BindFields, 0 to 65535, with those the motor gives for its
// present rated speed. Both limits are cut to whole numbers before they are set.
void CMotorACInductionPane::OnRatedSpeedKillFocus()
{
    UpdateData(TRUE);
    double low = 0.0;
    double high = 0.0;
    m_motor->CheckRatedSpeed(m_motor->RatedSpeed, low, high);
    Edit(IDC_ACI_RATED_SPEED).SetMinimum(qvx_drive::ToParameterInt(low, qvx_drive::Rounding::kTruncate), true);
    Edit(IDC_ACI_RATED_SPEED).SetMaximum(qvx_drive::ToParameterInt(high, qvx_drive::Rounding::kTruncate), true);
}
