/*
 * Owns the motor and feedback objects that the Motor page edits and carries them to the drive.
 * Opening creates the motor, then the feedback, then links them; a later change of type must link
 * them again. Apply writes both objects, reads the affected transfers back, and only then compares
 * the refreshed drive model with the new motor. Those last checks may change velocity limits or
 * phase detection, write the transfer concerned and tell the user.
 */
#include "app/motor/MotorDataDocument.h"

#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/MonitoringSection.h"
#include "app/model/MotorSettings.h"
#include "app/model/PowerStageSection.h"
#include "app/model/StartupOptionsSettings.h"
#include "app/model/VelocityIndicationSettings.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motor/MotorObjects.h"
#include "app/motor/MotorServices.h"
#include "platform/ui/MessageBoxService.h"

namespace {

// Transfer classes.
constexpr int kCurrentLoopTransfer = 11;
constexpr int kFeedbackTransfer = 18;
constexpr int kMotorTransfer = 26;
constexpr int kStartupOptionsTransfer = 39;
constexpr int kVelocityIndicationTransfer = 46;
constexpr int kMotorOverSpeedLimit = 0x330000;
constexpr int kEditedModel = 1;

qvx_drive::TransferManager* Transfers()
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr ? services->GetTransferManager() : nullptr;
}

// Null without editing services or a drive adapter; the checks below then do nothing.
qvx_drive::DriveModel* EditedModel()
{
    IEditingServices* services = GetEditingServices();
    if (services == nullptr || services->GetDriveAdapter() == nullptr)
        return nullptr;
    // The models are kept by the adapter's requester interface.
    return qvx_drive::GetDriveModel(services->GetDriveAdapter(), kEditedModel);
}

}  // namespace

CMotorDataDocument::CMotorDataDocument() = default;

CMotorDataDocument::~CMotorDataDocument() = default;

// Both objects must exist before Load, which hands the motor to the feedback object.
void CMotorDataDocument::Open()
{
    SetMotorType("");
    CreateFeedbackObject();
    Load();
}

bool CMotorDataDocument::Load()
{
    if (qvx_drive::TransferManager* transfers = Transfers()) {
        transfers->EnsureTransfer(kMotorTransfer);
        transfers->EnsureTransfer(kFeedbackTransfer);
        transfers->EnsureTransfer(kCurrentLoopTransfer);
    }
    if (m_feedback)
        m_feedback->SetMotor(m_motor.get());
    return true;
}

// Uses both objects unchecked, so Open must have succeeded first. The feedback is written before
// the motor, which takes over its option code. The result is always true, because failures leave
// as exceptions.
bool CMotorDataDocument::Apply()
{
    m_feedback->WriteToDrive();
    m_motor->ApplyToDrive(m_feedback->OptionCode);
    if (qvx_drive::TransferManager* transfers = Transfers()) {
        for (const int transfer : {kMotorTransfer, kFeedbackTransfer, kCurrentLoopTransfer})
            transfers->ReadTransfer(transfer, 0);
        for (const int transfer : {kMotorTransfer, kFeedbackTransfer, kCurrentLoopTransfer})
            transfers->RevertTransfer(transfer);
    }
    qvx_motor::WriteSourceDependentData();
    // Set up again before CheckVelocityLimits, which converts the motor's maximum speed through
    // this translation.
    if (CUserUnitsTranslation* translation = GetUserUnitsTranslation())
        translation->Initialize();
    CheckVelocityLimits();
    CheckPhaseDetect();
    return true;
}

// The old motor is destroyed before its successor is created, so a failed creation leaves no
// motor. The feedback is not linked to the new one here; Load and ChangeMotorType do that.
void CMotorDataDocument::SetMotorType(const std::string& typeName)
{
    m_motor.reset();
    m_motor = CreateMotorObject(typeName);
}

int CMotorDataDocument::ChangeMotorType(const std::string& typeName)
{
    if (m_motor && m_motor->GetTypeName() == typeName)
        return 0;
    SetMotorType(typeName);
    // The new object's constructor has read its type name from the server, which still holds the
    // previous type. The chosen name replaces it, so that a later Apply writes the matching type
    // code.
    m_motor->SetTypeName(typeName);
    if (m_motor && m_feedback)
        m_feedback->SetMotor(m_motor.get());
    return 2;
}

std::unique_ptr<CMotorDataObject> CMotorDataDocument::CreateMotorObject(const std::string& typeName)
{
    return CreateMotorDataObject(typeName);
}

// The new feedback object has no motor until Load or ChangeMotorType links one.
void CMotorDataDocument::CreateFeedbackObject()
{
    m_feedback.reset();
    m_feedback = CreateMotorFeedbackObject(qvx_motor::GetOptionCode());
}

void CMotorDataDocument::CheckVelocityLimits()
{
    qvx_drive::TransferManager* transfers = Transfers();
    qvx_drive::DriveModel* model = EditedModel();
    if (transfers == nullptr || model == nullptr)
        return;
    // The limits are held in engineering units (counts of the velocity
    // feedback a second times its scale), the motor's maximum speed in the
    // drive's motor-page unit (rpm for a rotary motor): the maximum becomes
    // counts a second first. Without a count rate for it (no calibration of
    // the velocity feedback and a motor-page unit that is not counts)
    // nothing is known to hold the limits to.
    const double scale = model->GetSourceScale(4, 2);
    CUserUnitsTranslation* translation = GetUserUnitsTranslation();
    const double counts =
        translation != nullptr
            ? translation->MotorPageToDriveVelocity(model->GetPowerStage().GetMotor().GetMaximumSpeed())
            : 0.0;
    if (counts <= 0)
        return;
    const double speed = counts * scale;
    double resolution = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    transfers->GetRange(kVelocityIndicationTransfer, kMotorOverSpeedLimit, &resolution, &minimum, &maximum);
    // Half a resolution step, scaled, keeps rounding from counting as a violation. With scale 0.5,
    // resolution 2 and 1000 counts a second, speed is 500 and the tolerance 0.5: a limit of 500.4
    // stays, 500.6 becomes 500, and -500.6 becomes -500. Limits already inside the motor's speed
    // are never raised.
    const double tolerance = scale * 0.5 * resolution;

    qvx_drive::VelocityIndicationSettings& limits = model->GetMonitoring().GetVelocityIndication();
    bool changed = false;
    if (limits.GetMotorOverSpeedLimit() - speed > tolerance) {
        limits.SetMotorOverSpeedLimit(speed);
        changed = true;
    }
    if (limits.GetPositiveVelocityLimit() - speed > tolerance) {
        limits.SetPositiveVelocityLimit(speed);
        changed = true;
    }
    if (limits.GetNegativeVelocityLimit() + speed < -tolerance) {
        limits.SetNegativeVelocityLimit(-speed);
        changed = true;
    }
    // One write and one message cover all the limits changed above.
    if (changed) {
        transfers->WriteTransfer(kVelocityIndicationTransfer, true, true);
        AfxMessageBox("Velocity limits were adjusted to match the motor's Max Speed.", MB_OK);
    }
}

// Acts only when the motor's dynamics kind is not 0 and phase detection is still on, so repeated
// applies neither write nor show the message again.
void CMotorDataDocument::CheckPhaseDetect()
{
    qvx_drive::TransferManager* transfers = Transfers();
    qvx_drive::DriveModel* model = EditedModel();
    if (transfers == nullptr || model == nullptr)
        return;
    if (model->GetPowerStage().GetMotor().GetDynamicsKind() == 0)
        return;
    qvx_drive::StartupOptionsSettings& startup = model->GetControl().GetStartupOptions();
    if (startup.GetPhaseDetect() == qvx_drive::StartupOptionsSettings::kPhaseDetectNone)
        return;
    startup.SetPhaseDetect(qvx_drive::StartupOptionsSettings::kPhaseDetectNone);
    transfers->WriteTransfer(kStartupOptionsTransfer, true, true);
    AfxMessageBox("Disabled phase detect in Power-Up Settings.", MB_OK);
}
