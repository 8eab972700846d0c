/*
 * Shows the five equivalent-circuit values of an induction motor in masked edits bound straight to
 * the float fields of the motor object, so the motor has to outlive the pane.
 */
#include "app/motor/MotorACIndECPane.h"

#include "app/framework/editing/EditingServices.h"
#include "app/motor/MotorDataObject.h"
#include "app/resources/MotorResources.h"

using namespace kv_resources;

CMotorACIndECPane::CMotorACIndECPane(CMotorDataObject* motor, CWnd* parent)
    : CDialogEx((EnsureMotorResources(), IDD_MOTOR_ACI_EC_PANE), parent),
      m_motor(motor),
      m_parent(parent)
{
    IEditingServices* services = GetEditingServices();
    // Without editing services the pane stays editable; only services that lack exclusive access
    // make it read-only.
    m_readOnly = services != nullptr && !services->HasExclusiveAccess();
}

CMotorACIndECPane::~CMotorACIndECPane() = default;

UINT CMotorACIndECPane::TemplateId()
{
    EnsureMotorResources();
    return IDD_MOTOR_ACI_EC_PANE;
}

BOOL CMotorACIndECPane::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateData(TRUE);
    UpdateData(FALSE);
    struct Row {
        int id;
        float* field;
        const char* name;
    };
    const Row rows[] = {
        {IDC_ACI_R1, &m_motor->R1, "R1"}, {IDC_ACI_R2, &m_motor->R2, "r2"}, {IDC_ACI_X1, &m_motor->X1, "X1"},
        {IDC_ACI_X2, &m_motor->X2, "X2"}, {IDC_ACI_XM, &m_motor->Xm, "Xm"},
    };
    // Row k drives edit k, so the table may not have more rows than m_edits has elements.
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        m_edits[k].SubclassDlgItem(rows[k].id, this);
        m_edits[k].BindFloat(m_parent, rows[k].field, 0, 99999, rows[k].name, m_readOnly);
    }
    return TRUE;
}
