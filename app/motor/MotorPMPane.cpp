/*
 * Shows a motor object's ratings and constants in a child dialog for editing. The edits are bound
 * straight to the motor's fields, except for a rotary motor's pole count, which goes through
 * m_poleCount and reaches the motor in Apply. The unit combos copy their text into the motor's
 * unit fields. After a change of unit the pane takes over the edits with UpdateData and then
 * informs the parent window by message.
 */
#include "app/motor/MotorPMPane.h"

#include <initializer_list>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/model/transfer/ParameterConversion.h"
#include "app/motor/MotorDataObject.h"
#include "app/resources/MotorResources.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

namespace {
namespace motor_pm_pane {

// The edits in the order of m_edits.
constexpr int kEditIds[] = {IDC_PM_PEAK,       IDC_PM_CONTINUOUS, IDC_PM_SPEED, IDC_PM_POLES,      IDC_PM_RESISTANCE,
                            IDC_PM_INDUCTANCE, IDC_PM_KE,         IDC_PM_KT,    IDC_PM_TEMPERATURE};

// The unit texts offered for one quantity, by kind of motor.
struct UnitLists {
    std::initializer_list<const char*> rotary;
    std::initializer_list<const char*> linear;
};

// The selected text itself is stored in the motor and later looked up again, so a changed spelling
// here would no longer match units already stored.
const UnitLists kSpeedUnits{{"cnt/s", "rad/s", "rpm", "rps"}, {"cm/s", "cnt/s", "ft/s", "in/s", "m/s", "mm/s"}};
const UnitLists kPolePitchUnits{{"in/e.c", "mm/e.c"}, {"in/e.c", "mm/e.c"}};
const UnitLists kBackEmfUnits{{"V/Krpm", "V/rad/s"}, {"V/m/s", "V/in/s"}};
const UnitLists kTorqueUnits{{"N-m/A", "lb-in/A", "oz-in/A", "lb-ft/A"}, {"N/A", "Lb/A", "Oz/A"}};
const UnitLists kTemperatureUnits{{kDegreesCelsius, kDegreesFahrenheit}, {kDegreesCelsius, kDegreesFahrenheit}};

bool HasExclusiveAccess()
{
    IEditingServices* services = GetEditingServices();
    // Without editing services the access counts as exclusive and the pane can be edited.
    return services == nullptr || services->HasExclusiveAccess();
}

}  // namespace motor_pm_pane
}  // namespace

BEGIN_MESSAGE_MAP(CMotorPMPane, CDialogEx)
ON_CBN_SELCHANGE(IDC_PM_SPEED_UNITS, &CMotorPMPane::OnSpeedUnits)
ON_CBN_SELCHANGE(IDC_PM_TEMPERATURE_UNITS, &CMotorPMPane::OnTemperatureUnits)
ON_CBN_SELCHANGE(IDC_PM_POLE_PITCH_UNITS, &CMotorPMPane::OnPolePitchUnits)
ON_CBN_SELCHANGE(IDC_PM_KE_UNITS, &CMotorPMPane::OnBackEmfUnits)
ON_CBN_SELCHANGE(IDC_PM_KT_UNITS, &CMotorPMPane::OnTorqueUnits)
END_MESSAGE_MAP()

CMotorPMPane::CMotorPMPane(CMotorDataObject* motor, CWnd* parent)
    : CDialogEx((EnsureMotorResources(), IDD_MOTOR_PM_PANE), parent),
      m_parent(parent),
      m_motor(motor),
      m_readOnly(!motor_pm_pane::HasExclusiveAccess())
{
}

CMotorPMPane::~CMotorPMPane() = default;

UINT CMotorPMPane::TemplateId()
{
    EnsureMotorResources();
    return IDD_MOTOR_PM_PANE;
}

BOOL CMotorPMPane::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The controls exist only once the dialog has been created, so they cannot be bound in the
    // constructor.
    InitControls();
    return TRUE;
}

// Finds an edit by its place in kEditIds, which must keep the order of m_edits. An id not listed
// there gives the first edit, peak current, so a new edit needs an entry in the list.
CQVXMaskedEdit& CMotorPMPane::Edit(int controlId)
{
    for (std::size_t k = 0; k < std::size(motor_pm_pane::kEditIds); ++k) {
        if (motor_pm_pane::kEditIds[k] == controlId)
            return m_edits[k];
    }
    return m_edits[0];
}

void CMotorPMPane::InitControls()
{
    SetMaskedEditDefaultDecimals(3);
    // Every edit is attached to its control before the binding below addresses it.
    for (std::size_t k = 0; k < std::size(motor_pm_pane::kEditIds); ++k)
        m_edits[k].SubclassDlgItem(motor_pm_pane::kEditIds[k], this);
    // The motor must not be null. The bindings receive addresses of its fields, so it has to live
    // as long as the edits use them.
    CMotorDataObject& motor = *m_motor;
    Edit(IDC_PM_CONTINUOUS).BindFloat(this, &motor.ContinuousCurrent, 0, 99999, "Continuous Current", m_readOnly);
    Edit(IDC_PM_TEMPERATURE).BindFloat(this, &motor.MaximumTemperature, 0, 9999, "Max Motor Temperature", m_readOnly);
    Edit(IDC_PM_PEAK).BindFloat(this, &motor.PeakCurrent, 0, 99999, "Peek Current", m_readOnly);
    Edit(IDC_PM_SPEED).BindFloat(this, &motor.MaximumSpeed, 0, 1410065408, "Max Speed", m_readOnly);
    Edit(IDC_PM_RESISTANCE).BindFloat(this, &motor.Resistance, 0, 9999, "Motor Resistance", m_readOnly);
    Edit(IDC_PM_INDUCTANCE).BindFloat(this, &motor.Inductance, 0, 99999, "Motor Inductance", m_readOnly);
    Edit(IDC_PM_KE).BindFloat(this, &motor.BackEmfConstant, 0, 99999, "Motor Ke", m_readOnly);
    Edit(IDC_PM_KT).BindFloat(this, &motor.TorqueConstant, 0, 99999, "Motor Kt", m_readOnly);

    // Each of the two currents names the other as its partner, so both edits carry the rule that
    // continuous current stays within peak current.
    Edit(IDC_PM_CONTINUOUS)
        .SetRangeCheck(&Edit(IDC_PM_PEAK), "Continuous Current cannot Exceed Peak Current", 0, false);
    Edit(IDC_PM_PEAK)
        .SetRangeCheck(&Edit(IDC_PM_CONTINUOUS), "Peak Current has to be higher then Continuous Current", 1, false);

    // One control serves two quantities: a linear motor's pole pitch with decimals, or a rotary
    // motor's whole pole count.
    if (motor.IsLinear()) {
        Edit(IDC_PM_POLES).BindDouble(this, &motor.PolePitch, 0, 9999, "Pole Pitch", m_readOnly);
    } else {
        // The integer binding needs an int, so the count is edited in a copy and the motor keeps
        // its old Poles until Apply.
        m_poleCount = qvx_drive::ToParameterInt(motor.Poles, qvx_drive::Rounding::kTruncate);
        Edit(IDC_PM_POLES).SetDecimals(0);
        Edit(IDC_PM_POLES).BindInt(this, &m_poleCount, 2, 9998, "Motor Poles", m_readOnly);
        // Poles come in pairs, so an odd count is not a valid entry.
        Edit(IDC_PM_POLES).SetEvenOnly(true);
    }
    FillUnitCombos();
    UpdateFieldVisibility();
    // Must stay last: filling the combos runs OnPolePitchUnits, which reports a pending change,
    // and this message with 0 follows it so that merely opening the pane does not end on that
    // report.
    NotifyChanged(false);
}

void CMotorPMPane::SelectComboText(CComboBox* combo, const std::string& text)
{
    if (combo == nullptr)
        return;
    const int index = combo->FindStringExact(-1, text);
    // A text that is not in the list selects the first entry, and the motor's field is not changed
    // here.
    combo->SetCurSel(index >= 0 ? index : 0);
}

void CMotorPMPane::FillUnitCombos()
{
    const bool linear = m_motor->IsLinear();
    const std::pair<int, const motor_pm_pane::UnitLists*> combos[] = {
        {IDC_PM_SPEED_UNITS, &motor_pm_pane::kSpeedUnits},
        {IDC_PM_POLE_PITCH_UNITS, &motor_pm_pane::kPolePitchUnits},
        {IDC_PM_KE_UNITS, &motor_pm_pane::kBackEmfUnits},
        {IDC_PM_KT_UNITS, &motor_pm_pane::kTorqueUnits},
        {IDC_PM_TEMPERATURE_UNITS, &motor_pm_pane::kTemperatureUnits},
    };
    for (const auto& [id, lists] : combos) {
        auto* combo = GetDlgItemAs<CComboBox>(id);
        if (combo == nullptr)
            continue;
        // Emptying the list first keeps a second call from doubling the entries.
        combo->ResetContent();
        combo->EnableWindow(!m_readOnly);
        for (const char* text : linear ? lists->linear : lists->rotary)
            combo->AddString(text);
    }
    SelectComboText(GetDlgItemAs<CComboBox>(IDC_PM_SPEED_UNITS), m_motor->VelocityUnits);
    SelectComboText(GetDlgItemAs<CComboBox>(IDC_PM_KE_UNITS), m_motor->BackEmfUnits);
    SelectComboText(GetDlgItemAs<CComboBox>(IDC_PM_POLE_PITCH_UNITS), m_motor->PolePitchUnits);
    // Setting the selection from code sends no selection message, so the handler is called
    // directly. It stores the shown text in the motor, which replaces an unknown pole-pitch unit
    // by the first entry, and informs the parent.
    OnPolePitchUnits();
    SelectComboText(GetDlgItemAs<CComboBox>(IDC_PM_KT_UNITS), m_motor->TorqueUnits);
    SelectComboText(GetDlgItemAs<CComboBox>(IDC_PM_TEMPERATURE_UNITS), m_motor->TemperatureUnits);
    UpdateData(FALSE);
}

void CMotorPMPane::UpdateFieldVisibility()
{
    const bool linear = m_motor->IsLinear();
    // The field is shown for brushless motors and for linear ones; its unit combo appears only
    // with a linear motor, because a pole count has no unit.
    const bool showPoles = m_motor->IsBrushless() || linear;
    const int show = showPoles ? SW_SHOW : SW_HIDE;
    Edit(IDC_PM_POLES).ShowWindow(show);
    if (CWnd* label = GetDlgItem(IDC_PM_POLES_LABEL))
        label->ShowWindow(show);
    if (CWnd* units = GetDlgItem(IDC_PM_POLE_PITCH_UNITS))
        units->ShowWindow(linear ? SW_SHOW : SW_HIDE);
    if (m_motor->IsBrushless()) {
        SetDlgItemText(IDC_PM_POLES_LABEL, "Motor Poles:");
        Edit(IDC_PM_POLES).SetValidChars("1234567890");
        // A pitch may have a fraction, so the decimal point is allowed in addition to the digits.
        if (linear) {
            SetDlgItemText(IDC_PM_POLES_LABEL, "Pole Pitch:");
            Edit(IDC_PM_POLES).SetValidChars("1234567890.");
        }
    }
}

void CMotorPMPane::Apply()
{
    // A linear motor's pitch is bound directly and m_poleCount is never loaded for it, so copying
    // the count would overwrite its Poles with a meaningless value.
    if (!m_motor->IsLinear())
        m_motor->Poles = m_poleCount;
}

void CMotorPMPane::NotifyChanged(bool pending)
{
    // The edits are taken over first, because SendMessage returns only after the parent has
    // handled the message, and the parent may read the motor meanwhile.
    UpdateData(TRUE);
    if (m_parent != nullptr)
        m_parent->SendMessage(WM_DATA_CHANGED, pending ? 1 : 0, 0);
}

void CMotorPMPane::TakeComboText(int comboId, std::string& field)
{
    UpdateData(TRUE);
    // Without a selection the index is negative and the field keeps its old text.
    if (auto* combo = GetDlgItemAs<CComboBox>(comboId); combo != nullptr && combo->GetCurSel() >= 0)
        field = combo->GetLBText(combo->GetCurSel());
}

void CMotorPMPane::OnSpeedUnits()
{
    // Stores the new unit text only; this handler does not convert the speed value. The other unit
    // handlers follow the same pattern.
    TakeComboText(IDC_PM_SPEED_UNITS, m_motor->VelocityUnits);
    NotifyChanged(true);
}

void CMotorPMPane::OnTemperatureUnits()
{
    TakeComboText(IDC_PM_TEMPERATURE_UNITS, m_motor->TemperatureUnits);
    NotifyChanged(true);
}

void CMotorPMPane::OnPolePitchUnits()
{
    TakeComboText(IDC_PM_POLE_PITCH_UNITS, m_motor->PolePitchUnits);
    // The motor already holds the new unit when the parent gets this extra message, and the usual
    // change report comes after it.
    if (m_parent != nullptr)
        m_parent->SendMessage(WM_APP + 2, 0, 0);
    NotifyChanged(true);
}

void CMotorPMPane::OnBackEmfUnits()
{
    TakeComboText(IDC_PM_KE_UNITS, m_motor->BackEmfUnits);
    NotifyChanged(true);
}

void CMotorPMPane::OnTorqueUnits()
{
    TakeComboText(IDC_PM_KT_UNITS, m_motor->TorqueUnits);
    NotifyChanged(true);
}
