/*
 * Edits the motor brake: whether brake control is on, and the delays for applying and releasing
 * it. Values are read into members when the dialog opens, move between members and controls
 * through DoDataExchange, and reach the drive parameters only in Apply. Switching brake control
 * also changes the event actions, so the user is asked first and Apply updates them along with the
 * parameters. The parent window is told whenever changes become pending or are settled.
 */
#include "app/motor/MotorBrakingPane.h"

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/EventActionSettings.h"
#include "app/model/MonitoringSection.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motor/ServerCalls.h"
#include "app/resources/MotorResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

namespace {
namespace motor_braking_pane {

constexpr int kAppliedDelay = 0x440000;
constexpr int kReleaseDelay = 0x440001;
constexpr int kBrakeControl = 0x24002D;
// Used for the single write at the end of Apply, whereas the three ids above are used to get and
// set one value each.
constexpr int kBrakeBlock = 0x40440000;
constexpr int kEventActionsTransfer = 16;

bool HasExclusiveAccess()
{
    IEditingServices* services = GetEditingServices();
    // Having no editing services counts as having access, so the pane is then editable.
    return services == nullptr || services->HasExclusiveAccess();
}

}  // namespace motor_braking_pane
}  // namespace

BEGIN_MESSAGE_MAP(CMotorBrakingPane, CDialogEx)
ON_BN_CLICKED(IDC_BRAKE_CONTROL, &CMotorBrakingPane::OnBrakeClicked)
ON_EN_CHANGE(IDC_BRAKE_APPLIED_DELAY, &CMotorBrakingPane::OnDelayChanged)
ON_EN_CHANGE(IDC_BRAKE_RELEASE_DELAY, &CMotorBrakingPane::OnDelayChanged)
END_MESSAGE_MAP()

CMotorBrakingPane::CMotorBrakingPane(CWnd* parent)
    : CDialogEx((EnsureMotorResources(), IDD_MOTOR_BRAKING_PANE), parent),
      m_parent(parent),
      m_readOnly(!motor_braking_pane::HasExclusiveAccess())
{
}

CMotorBrakingPane::~CMotorBrakingPane() = default;

UINT CMotorBrakingPane::TemplateId()
{
    EnsureMotorResources();
    return IDD_MOTOR_BRAKING_PANE;
}

BOOL CMotorBrakingPane::OnInitDialog()
{
    // Filling the edits raises change notices just as typing does. The flag makes OnDelayChanged
    // ignore them, so it stays set until both loading and control set-up are done; otherwise
    // opening the dialog would report a change.
    m_loading = true;
    CDialog::OnInitDialog();
    LoadValues();
    SetUpControls();
    m_loading = false;
    return TRUE;
}

// Works in both directions: UpdateData(TRUE) copies all three controls into the members,
// UpdateData(FALSE) copies the members out.
void CMotorBrakingPane::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_BRAKE_CONTROL, m_brakeControl);
    DDX_Text(pDX, IDC_BRAKE_APPLIED_DELAY, m_appliedDelay);
    DDX_Text(pDX, IDC_BRAKE_RELEASE_DELAY, m_releaseDelay);
}

void CMotorBrakingPane::LoadValues()
{
    NotifyChanged(false);
    m_appliedDelay = qvx_motor::GetInt(motor_braking_pane::kAppliedDelay);
    m_releaseDelay = qvx_motor::GetInt(motor_braking_pane::kReleaseDelay);
    m_brakeControl = qvx_motor::GetInt(motor_braking_pane::kBrakeControl);
    UpdateData(FALSE);
}

void CMotorBrakingPane::SetUpControls()
{
    for (const int id : {IDC_BRAKE_CONTROL, IDC_BRAKE_APPLIED_DELAY, IDC_BRAKE_RELEASE_DELAY}) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(!m_readOnly);
    }
    // Each edit has to be attached to its control before its characters, decimals and binding are
    // set. The bound integers are the same members that DoDataExchange uses.
    m_appliedEdit.SubclassDlgItem(IDC_BRAKE_APPLIED_DELAY, this);
    m_releaseEdit.SubclassDlgItem(IDC_BRAKE_RELEASE_DELAY, this);
    m_appliedEdit.SetValidChars("1234567890.");
    m_releaseEdit.SetValidChars("1234567890.");
    // Whole milliseconds: the page's data exchange reads them as integers.
    for (CQVXMaskedEdit* edit : {&m_appliedEdit, &m_releaseEdit})
        edit->SetDecimals(0);
    m_appliedEdit.BindInt(this, &m_appliedDelay, 0, 65536, "", m_readOnly);
    m_releaseEdit.BindInt(this, &m_releaseDelay, 0, 65536, "", m_readOnly);
}

void CMotorBrakingPane::OnBrakeClicked()
{
    // Saved before UpdateData overwrites the member, since it is needed if the user declines. The
    // question below depends on the new state: 1 asks about adding the brake action, 0 about
    // removing it.
    const int previous = m_brakeControl;
    UpdateData(TRUE);
    const char* question =
        m_brakeControl == 1
            ? "Enabling brake control will add \"Apply Brake\" to any Event Configuration\nactions assigned "
              "\"Disable Power Bridge\" or \"Dynamic Brake\". \nDo you wish to make these changes?"
            : "Disabling brake control will remove \"Apply Brake\" from associated Event Configuration "
              "actions.\nDo you wish to make these changes?";
    if (AfxMessageBox(question, MB_YESNO) != IDYES) {
        // Only the box goes back: rewriting the delay edits would report
        // them as changed.
        m_brakeControl = previous;
        // Setting the check state from code sends no click notice, so this handler is not entered
        // again.
        CheckDlgButton(IDC_BRAKE_CONTROL, previous != 0 ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    NotifyChanged(true);
}

void CMotorBrakingPane::OnDelayChanged()
{
    // Access is asked for anew at each change, while m_readOnly keeps the answer from
    // construction.
    if (m_loading || !motor_braking_pane::HasExclusiveAccess())
        return;
    UpdateData(TRUE);
    NotifyChanged(true);
}

void CMotorBrakingPane::Apply()
{
    // Read before the new value is set, as the comparison below would otherwise find no
    // difference.
    const int old = qvx_motor::GetInt(motor_braking_pane::kBrakeControl);
    qvx_motor::SetInt(motor_braking_pane::kBrakeControl, m_brakeControl);
    // The event actions are touched only when brake control really switches. Going from 0 to 1
    // enables the brake actions and writes them; applying 1 over 1 skips straight to the delays.
    if (m_brakeControl != old) {
        IEditingServices* services = GetEditingServices();
        qvx_drive::TransferManager* transfers = services != nullptr ? services->GetTransferManager() : nullptr;
        IDriveAdapter* adapter = services != nullptr ? services->GetDriveAdapter() : nullptr;
        if (transfers != nullptr && adapter != nullptr) {
            transfers->EnsureTransfer(motor_braking_pane::kEventActionsTransfer);
            if (qvx_drive::DriveModel* edited = qvx_drive::GetDriveModel(adapter, 1))
                edited->GetMonitoring().GetEventActions().SetBrakeActionsEnabled(m_brakeControl == 1);
            transfers->WriteTransfer(motor_braking_pane::kEventActionsTransfer, true, false);
        }
    }
    qvx_motor::SetInt(motor_braking_pane::kAppliedDelay, m_appliedDelay);
    qvx_motor::SetInt(motor_braking_pane::kReleaseDelay, m_releaseDelay);
    // One write follows after brake control and both delays have been set, so it has to stay
    // behind the SetInt calls.
    qvx_motor::WriteParameter(motor_braking_pane::kBrakeBlock);
    // Tells the parent that nothing is pending any more.
    NotifyChanged(false);
}

void CMotorBrakingPane::NotifyChanged(bool pending)
{
    if (m_parent != nullptr)
        m_parent->SendMessage(WM_DATA_CHANGED, pending ? 1 : 0, 0);
}
