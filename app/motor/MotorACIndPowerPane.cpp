/*
 * Shows the name-plate values of an induction motor in masked edits bound straight to the float
 * fields of the motor object, which has to outlive the pane.
 */
#include "app/motor/MotorACIndPowerPane.h"

#include "app/framework/editing/EditingServices.h"
#include "app/motor/MotorDataObject.h"
#include "app/resources/MotorResources.h"

using namespace kv_resources;

CMotorACIndPowerPane::CMotorACIndPowerPane(CMotorDataObject* motor, CWnd* parent)
    : CDialogEx((EnsureMotorResources(), IDD_MOTOR_ACI_POWER_PANE), parent),
      m_motor(motor),
      m_parent(parent)
{
    IEditingServices* services = GetEditingServices();
    // Read once, at construction: a later change of access does not reach edits that are already
    // bound.
    m_readOnly = services != nullptr && !services->HasExclusiveAccess();
}

CMotorACIndPowerPane::~CMotorACIndPowerPane() = default;

UINT CMotorACIndPowerPane::TemplateId()
{
    EnsureMotorResources();
    return IDD_MOTOR_ACI_POWER_PANE;
}

BOOL CMotorACIndPowerPane::OnInitDialog()
{
    CDialog::OnInitDialog();
    struct Row {
        int id;
        float* field;
        int maximum;
        const char* name;
    };
    // The maximum differs per row, with 0 as the common minimum: power factor runs from 0 to 1,
    // efficiency from 0 to 100. The row count has to match the size of m_edits.
    const Row rows[] = {
        {IDC_ACI_STATOR_RESISTANCE, &m_motor->StatorResistance, 99999, "Stator Resistance"},
        {IDC_ACI_STATOR_INDUCTANCE, &m_motor->StatorInductance, 99999, "Stator Transient"},
        {IDC_ACI_POWER_FACTOR, &m_motor->PowerFactor, 1, "Power Factor"},
        {IDC_ACI_EFFICIENCY, &m_motor->Efficiency, 100, "Efficiency"},
    };
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        m_edits[k].SubclassDlgItem(rows[k].id, this);
        m_edits[k].BindFloat(m_parent, rows[k].field, 0, rows[k].maximum, rows[k].name, m_readOnly);
    }
    return TRUE;
}
