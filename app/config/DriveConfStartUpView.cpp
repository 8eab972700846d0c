/*
 * Moves the power-up choices between the page's controls and the startup options of the edited
 * model, and writes them out on apply. OnChoice stores the whole page through DoDataExchange and
 * then compares the edited options with the drive's to set the apply state. Refresh works out what
 * the drive permits, caches it for IsControlEnabled, and shows the model again. OnApply writes the
 * transfer and marks the project modified. The models come from the transfer manager of the
 * editing services, and each step copes with their being null.
 */
#include "app/config/DriveConfStartUpView.h"

#include <cstdio>
#include <exception>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/CurrentLoopSettings.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/PowerStageSection.h"
#include "app/model/StartupOptionsSettings.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/LimitResources.h"
#include "app/units/NumberText.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/VirtualKeys.h"

using namespace kv_resources;

namespace {
namespace drive_conf_start_up_view {

constexpr const char* kTitle = "Power-up";
// This class and kSetpointCode together select the setpoint that Refresh reads through GetValue.
constexpr int kPositionIndicationClass = 30;
constexpr int kSetpointCode = 0x3C0000;
// The shared devices of the drive configuration.
constexpr int kSharedDevices = 2;

// Called from the constructor's initializer, so the resources are ensured before the base class
// receives the template id.
UINT EnsureTemplate()
{
    EnsureLimitResources();
    return IDD_STARTUP;
}

// The three radios form one group, and IsControlEnabled gives them one common answer.
bool IsPhaseDetectRadio(int id)
{
    return id == IDC_SU_NO_PHASE_DETECT || id == IDC_SU_PHASE_DETECT_NOW || id == IDC_SU_PHASE_DETECT_FIRST_ENABLE;
}

}  // namespace drive_conf_start_up_view
}  // namespace

// All the buttons in the map below go to OnChoice, which reads the whole page and so need not know
// which one was clicked.
IMPLEMENT_DYNCREATE(CDriveConfStartUpView)

BEGIN_MESSAGE_MAP(CDriveConfStartUpView, CQVXSetupView)
ON_BN_CLICKED(IDC_SU_SOFTWARE_ENABLE, &CDriveConfStartUpView::OnChoice)
ON_BN_CLICKED(IDC_SU_SOFTWARE_DISABLE, &CDriveConfStartUpView::OnChoice)
ON_BN_CLICKED(IDC_SU_CONFIGURATION_0, &CDriveConfStartUpView::OnChoice)
ON_BN_CLICKED(IDC_SU_CONFIGURATION_1, &CDriveConfStartUpView::OnChoice)
ON_BN_CLICKED(IDC_SU_NO_PHASE_DETECT, &CDriveConfStartUpView::OnChoice)
ON_BN_CLICKED(IDC_SU_PHASE_DETECT_NOW, &CDriveConfStartUpView::OnChoice)
ON_BN_CLICKED(IDC_SU_PHASE_DETECT_FIRST_ENABLE, &CDriveConfStartUpView::OnChoice)
ON_BN_CLICKED(IDC_SU_SET_POSITION, &CDriveConfStartUpView::OnChoice)
ON_BN_CLICKED(IDC_SU_MOTION_DISABLE, &CDriveConfStartUpView::OnChoice)
ON_BN_CLICKED(IDC_SU_MOTION_ENABLE, &CDriveConfStartUpView::OnChoice)
END_MESSAGE_MAP()

CDriveConfStartUpView::CDriveConfStartUpView() : CQVXSetupView(drive_conf_start_up_view::EnsureTemplate(), 0)
{
    static const int enables[] = {
        IDC_SU_SOFTWARE_ENABLE, IDC_SU_SOFTWARE_DISABLE, IDC_SU_CONFIGURATION_0,           IDC_SU_CONFIGURATION_1,
        IDC_SU_NO_PHASE_DETECT, IDC_SU_PHASE_DETECT_NOW, IDC_SU_PHASE_DETECT_FIRST_ENABLE, IDC_SU_SET_POSITION,
        IDC_SU_MOTION_DISABLE,  IDC_SU_MOTION_ENABLE};
    // The count must match the array above: ten ids, 10.
    AddEnableControls(enables, 10);
}

CDriveConfStartUpView::~CDriveConfStartUpView() = default;

qvx_drive::TransferManager* CDriveConfStartUpView::Manager() const
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr ? services->GetTransferManager() : nullptr;
}

// Index 0 gives the drive's model and any other index the edited one; Edited() passes 1.
qvx_drive::DriveModel* CDriveConfStartUpView::Model(int index) const
{
    qvx_drive::TransferManager* manager = Manager();
    if (manager == nullptr)
        return nullptr;
    return index == 0 ? manager->GetDriveModel() : manager->GetEditedModel();
}

// Points into the edited model itself, so its setters change that model at once, before anything
// is applied.
qvx_drive::StartupOptionsSettings* CDriveConfStartUpView::Edited() const
{
    qvx_drive::DriveModel* edited = Model(1);
    return edited != nullptr ? &edited->GetControl().GetStartupOptions() : nullptr;
}

void CDriveConfStartUpView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(drive_conf_start_up_view::kTitle);
    CQVXSetupView::OnInitialUpdate();
}

void CDriveConfStartUpView::InitView()
{
    SetPendingFlag(false);
    if (qvx_drive::TransferManager* manager = Manager()) {
        // These include the class the page edits and the one that holds the setpoint shown by
        // Refresh.
        for (int cls : {9, 11, 13, kStartupClass, drive_conf_start_up_view::kPositionIndicationClass, 18})
            manager->EnsureTransfer(cls);
    }
    SetHelpContext(kHelpTopic, kHelpId);
}

// Runs in both directions. When showing, the members are filled from the model before the DDX
// calls put them on the controls; when saving, the DDX calls fill the members first and the
// setters follow.
void CDriveConfStartUpView::DoDataExchange(CDataExchange* pDX)
{
    CQVXSetupView::DoDataExchange(pDX);
    qvx_drive::StartupOptionsSettings* settings = Edited();
    if (!pDX->m_bSaveAndValidate && settings != nullptr) {
        // The index is the reverse of the flag, because the enable button comes first in its
        // group: enabled gives 0 and disabled 1. The save below turns it back with m_bridge == 0.
        m_bridge = settings->GetSoftwareEnable() ? 0 : 1;
        // Only 1 selects the second button; any other stored number shows as the first.
        m_configuration = settings->GetStartConfiguration() == 1 ? 1 : 0;
        m_phaseDetect = settings->GetPhaseDetect();
        m_setPosition = settings->GetSetPosition() ? 1 : 0;
        m_motionEngine = settings->GetMotionEngineEnable() ? 1 : 0;
    }
    DDX_Radio(pDX, IDC_SU_SOFTWARE_ENABLE, m_bridge);
    DDX_Radio(pDX, IDC_SU_CONFIGURATION_0, m_configuration);
    DDX_Radio(pDX, IDC_SU_NO_PHASE_DETECT, m_phaseDetect);
    DDX_Check(pDX, IDC_SU_SET_POSITION, m_setPosition);
    DDX_Radio(pDX, IDC_SU_MOTION_DISABLE, m_motionEngine);
    if (!pDX->m_bSaveAndValidate || settings == nullptr)
        return;
    // Without exclusive access the members have taken the user's choice but the model stays
    // untouched. OnChoice relies on this when it reloads the page.
    IEditingServices* services = GetEditingServices();
    if (services != nullptr && !services->HasExclusiveAccess())
        return;
    settings->SetSoftwareEnable(m_bridge == 0);
    // DDX_Radio yields -1 when no button of the group is selected; such an index is not stored.
    if (m_configuration >= 0)
        settings->SetStartConfiguration(m_configuration);
    if (m_phaseDetect >= 0)
        settings->SetPhaseDetect(m_phaseDetect);
    settings->SetSetPosition(m_setPosition != 0);
    settings->SetMotionEngineEnable(m_motionEngine == 1);
}

void CDriveConfStartUpView::OnChoice()
{
    // Stores the controls in the edited model, which the comparison at the end needs.
    // DoDataExchange refuses the store without exclusive access.
    UpdateData(TRUE);
    IEditingServices* services = GetEditingServices();
    if (services != nullptr && !services->HasExclusiveAccess()) {
        // The choices stay those of the model.
        UpdateData(FALSE);
        return;
    }
    qvx_drive::DriveModel* drive = Model(0);
    qvx_drive::StartupOptionsSettings* edited = Edited();
    // Compared with the drive instead of just noting a click, so going back clears the state. If
    // the drive starts in configuration 0, choosing 1 gives true and choosing 0 again gives false.
    if (drive != nullptr && edited != nullptr)
        SetApplyState(!edited->Equals(drive->GetControl().GetStartupOptions()), 0);
}

BOOL CDriveConfStartUpView::PreTranslateMessage(MSG* pMsg)
{
    // Enter stores the choices before the base class sees the key; the message is passed on in
    // either case.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
        OnChoice();
    return CQVXSetupView::PreTranslateMessage(pMsg);
}

// Decides in stages. Without a drive model the answer is yes. Mode words 1, 2, 6 and 7 are
// accepted at once, 0 and 3 go on to the feedback and motor tests, and the rest are refused. For
// example, word 5 gives false straight away, while word 3 with no matching shared device and motor
// type 7 gives true.
bool CDriveConfStartUpView::OffersPhaseDetect() const
{
    qvx_drive::DriveModel* drive = Model(0);
    if (drive == nullptr)
        return true;
    const int option = drive->GetControlBoard().GetFirmware().GetModeWord();
    if (option == 1 || option == 2 || option == 6 || option == 7)
        return true;
    if (option != 0 && option != 3)
        return false;
    // A shared device found for the motor feedback source rules phase detection out, whatever the
    // motor type.
    const qvx_drive::ControlSource motorFeedback(qvx_drive::kSourceMotorFeedback, 0);
    if (drive->GetPowerStage().GetDevices().FindDeviceForSource(motorFeedback,
                                                                drive_conf_start_up_view::kSharedDevices) != nullptr)
        return false;
    switch (drive->GetControl().GetCurrentLoop().GetMotorType()) {
    case 4:
    case 5:
    case 6:
    case 12:
    case 13:
    case 14:
        return false;
    default:
        return true;
    }
}

// Answers from the two flags cached by the last Refresh and does not ask the drive again.
bool CDriveConfStartUpView::IsControlEnabled(int controlId)
{
    if (controlId == IDC_SU_CONFIGURATION_1)
        return m_secondConfiguration;
    if (drive_conf_start_up_view::IsPhaseDetectRadio(controlId))
        return m_phaseDetectOffered;
    return true;
}

void CDriveConfStartUpView::Refresh()
{
    qvx_drive::TransferManager* manager = Manager();
    qvx_drive::DriveModel* drive = Model(0);
    qvx_drive::StartupOptionsSettings* edited = Edited();
    // Without a drive model the flag keeps its last value, which is true at the start.
    if (drive != nullptr)
        m_secondConfiguration = drive->GetControl().GetDriveConfiguration().IsSecondConfigurationEnabled();
    m_phaseDetectOffered = OffersPhaseDetect();
    // The edited options still ask for phase detection although the drive does not offer it, so
    // they are set to none and written out.
    if (!m_phaseDetectOffered && edited != nullptr &&
        edited->GetPhaseDetect() != qvx_drive::StartupOptionsSettings::kPhaseDetectNone) {
        IEditingServices* services = GetEditingServices();
        const int option = services != nullptr ? services->GetOptionCode() : 0;
        // This code comes from the editing services, not from the firmware mode word used in
        // OffersPhaseDetect. With 6 or 7 the stored choice is left alone; without services it
        // counts as 0 and the reset goes ahead.
        if (option != 6 && option != 7 && manager != nullptr) {
            edited->SetPhaseDetect(qvx_drive::StartupOptionsSettings::kPhaseDetectNone);
            try {
                manager->WriteTransfer(kStartupClass, false, false);
            } catch (const std::exception& failure) {
                GetMessageBoxService().Show(this, failure.what(), drive_conf_start_up_view::kTitle,
                                            MB_OK | MB_ICONERROR);
            }
            // Reached after the catch as well, so the apply state is set even when the write
            // threw.
            SetApplyState(true, 0);
        }
    }
    if (CUserUnitsTranslation* translation = GetUserUnitsTranslation())
        SetDlgItemText(IDC_SU_SETPOINT_UNIT, translation->GetPositionUnitLabel());
    if (manager != nullptr && drive != nullptr) {
        const qvx_drive::UnitConversionTable* table = drive->GetSoftware().GetWorkingUnits().GetConversionTable();
        // Converting 1.0 gives the scale to user units; without a table the scale is 1.
        const double factor = table != nullptr ? table->ToUserUnits(0, 1.0) : 1.0;
        char text[64];
        // %g keeps six significant digits and turns to exponent form for large values: 1234567
        // becomes 1.23457e+06. Hence the exponent is trimmed below too.
        std::snprintf(text, sizeof text, "%g",
                      manager->GetValue(drive_conf_start_up_view::kPositionIndicationClass,
                                        drive_conf_start_up_view::kSetpointCode, factor));
        std::string shown = text;
        TrimBlanks(shown);
        TrimTrailingZeros(shown);
        TrimExponentZeros(shown);
        SetDlgItemText(IDC_SU_SETPOINT, shown);
    }
    // Must follow the updates of m_secondConfiguration and m_phaseDetectOffered, since
    // IsControlEnabled answers from them.
    EnableListedControls();
    CQVXSetupView::Refresh();
    // Comes last so that the radios also show a phase detection that was reset above.
    UpdateData(FALSE);
}

bool CDriveConfStartUpView::IsDataValid()
{
    qvx_drive::TransferManager* manager = Manager();
    // With no transfer manager there is nothing to approve, and the data counts as valid.
    return manager == nullptr || manager->ApproveChange(kStartupClass);
}

void CDriveConfStartUpView::OnApply()
{
    // Cleared first, so each early return leaves LastApplySucceeded false, also when there was
    // nothing to apply.
    m_applied = false;
    if (!IsModified())
        return;
    qvx_drive::TransferManager* manager = Manager();
    if (manager == nullptr)
        return;
    // A write that failed leaves the page pending and the project as it was;
    // the framework's apply tells the user.
    if (!manager->WriteTransfer(kStartupClass, false, false))
        return;
    // The pending state goes only after a successful write, and before the other documents are
    // told to update.
    SetApplyState(false, 0);
    IEditingServices* services = GetEditingServices();
    if (services != nullptr) {
        services->SetProjectModified();
        services->UpdateAllDocuments(this);
    }
    m_applied = true;
}
