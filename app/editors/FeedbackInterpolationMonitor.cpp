/*
 * Decides whether a change to the feedback or working-units class may go ahead when a digital
 * absolute motor encoder supplies the velocity feedback, asking the user how velocity counts
 * should be scaled. The constructor subscribes to both classes, and ApproveChange compares the
 * drive's model with the edited one to see whether the question is due. AskAndApplyScaling puts
 * the answer into the edited unit table, writes the working units and re-initialises the unit
 * translation. Cancel or an exception on the way refuses the change.
 */
#include "app/editors/FeedbackInterpolationMonitor.h"

#include <cmath>
#include <exception>
#include <string>

#include "app/framework/controls/DriveDataUserList.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/DigitalAbsoluteEncoder.h"
#include "app/model/DriveModel.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/transfer/TransferManager.h"
#include "app/units/UnitRegistry.h"
#include "platform/ui/MessageBoxService.h"

namespace {

constexpr int kCountPerSecondUnitId = 22;
constexpr int kPositionQuantity = 0;
constexpr int kVelocityQuantity = 1;
constexpr int kLoadPart = 0;
constexpr int kFeedbackPart = 1;

const char kQuestion[] = "For digital absolute encoders, velocoity counts and\n"
                         "position counts may represent different amounts of travel.\n"
                         "\n"
                         "Click Yes to adjust the load scaling to display velocity in\n"
                         "position counts, No for feedback counts, or Cancel to change\n"
                         "the configuration.";

// Both velocity units (load and feedback) of the table are counts per second.
bool VelocityInCounts(const qvx_drive::UnitConversionTable* table)
{
    const Unit* counts = UnitRegistry::Instance().GetUnit(kCountPerSecondUnitId);
    if (table == nullptr || counts == nullptr) {
        return false;
    }
    for (int part : {kLoadPart, kFeedbackPart}) {
        const Unit* unit = table->GetUnit(part, kVelocityQuantity);
        if (unit == nullptr || !unit->Equals(*counts)) {
            return false;
        }
    }
    return true;
}

// Suspends the drive-data users for its lifetime and resumes them when it
// ends, whichever way the scaling's write and re-initialisation end.
class SuspendedDriveDataUsers {
public:
    explicit SuspendedDriveDataUsers(qvx_drive::IParamTransfer* adapter) : m_adapter(adapter)
    {
        if (DriveDataUserList::Exists()) {
            SuspendDriveDataUsers(DriveDataUserList::Instance());
        }
    }
    ~SuspendedDriveDataUsers()
    {
        // Asked again instead of remembered from the constructor, as the list may have appeared or
        // gone in the meantime.
        if (DriveDataUserList::Exists()) {
            DriveDataUserList::Instance()->NotifyAll(m_adapter);
        }
    }
    // A copy's destructor would resume the users while the original still needs them suspended.
    SuspendedDriveDataUsers(const SuspendedDriveDataUsers&) = delete;
    SuspendedDriveDataUsers& operator=(const SuspendedDriveDataUsers&) = delete;

private:
    qvx_drive::IParamTransfer* m_adapter;
};

}  // namespace

FeedbackInterpolationMonitor::FeedbackInterpolationMonitor(qvx_drive::TransferManager* manager,
                                                           qvx_drive::DriveModel* driveModel,
                                                           qvx_drive::DriveModel* editedModel)
    : m_manager(manager),
      m_driveModel(driveModel),
      m_editedModel(editedModel)
{
    if (m_manager != nullptr) {
        m_manager->Subscribe(this, {kFeedbackClass, kWorkingUnitsClass});
    }
}

int32_t FeedbackInterpolationMonitor::DriveInterpolationBits()
{
    // A dynamic_cast of null gives null, so a missing model, no feedback and another feedback type
    // all yield -1.
    auto* encoder = dynamic_cast<const qvx_drive::DigitalAbsoluteEncoder*>(
        m_driveModel != nullptr ? m_driveModel->GetPowerStage().GetMotorFeedback() : nullptr);
    return encoder != nullptr ? encoder->GetInterpolationShift() : -1;
}

bool FeedbackInterpolationMonitor::UsesDigitalAbsoluteVelocityFeedback()
{
    if (m_driveModel == nullptr) {
        return false;
    }
    const qvx_drive::Feedback* feedback = m_driveModel->GetPowerStage().GetMotorFeedback();
    if (feedback == nullptr || (feedback->GetType() != qvx_drive::kFeedbackDigitalAbsolute &&
                                feedback->GetType() != qvx_drive::kFeedbackDigitalAbsoluteOther)) {
        return false;
    }
    // Having such an encoder is not enough; it must also be the source of the velocity feedback
    // slot.
    return m_driveModel->GetControl().GetDriveConfiguration().SourceEquals(
        qvx_drive::kSlotVelocityFeedback, qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0));
}

bool FeedbackInterpolationMonitor::ApproveChange(int classNumber)
{
    if (!UsesDigitalAbsoluteVelocityFeedback()) {
        return true;
    }
    // Taken from the drive's model, so it describes the units before the change; the edited model
    // holds those to come.
    const bool countsNow = VelocityInCounts(m_driveModel->GetSoftware().GetWorkingUnits().GetConversionTable());
    if (classNumber == kFeedbackClass) {
        // A feedback change passes unasked unless velocity is already in counts and the shift
        // differs from the remembered one; 4 remembered and 4 read needs no question.
        if (!countsNow || DriveInterpolationBits() == m_rememberedBits) {
            return true;
        }
    } else if (classNumber == kWorkingUnitsClass) {
        // Only the move into counts raises the question: the drive's table is not yet in counts
        // and the edited one is. Staying in counts or leaving them passes.
        if (countsNow || m_editedModel == nullptr ||
            !VelocityInCounts(m_editedModel->GetSoftware().GetWorkingUnits().GetConversionTable())) {
            return true;
        }
        // Stored before asking, because AskAndApplyScaling builds the scale from it and later
        // feedback changes are compared with it.
        m_rememberedBits = DriveInterpolationBits();
    } else {
        return true;
    }
    return AskAndApplyScaling();
}

bool FeedbackInterpolationMonitor::AskAndApplyScaling()
{
    const int answer = AfxMessageBox(kQuestion, MB_YESNOCANCEL | MB_ICONQUESTION);
    // Returns before the table is touched, so cancelling leaves the edited scaling as it was.
    if (answer == IDCANCEL) {
        return false;
    }
    qvx_drive::UnitConversionTable* table =
        m_editedModel != nullptr ? m_editedModel->GetSoftware().GetWorkingUnits().GetConversionTable() : nullptr;
    if (table != nullptr) {
        // Feedback amount 1 to load amount 2^bits: a velocity count then
        // reads in position counts.
        const double load = answer == IDYES ? std::ldexp(1.0, m_rememberedBits) : 1.0;
        // With 3 remembered bits, Yes sets a scale of 1 to 8 and No sets 1 to 1.
        table->SetScale(kVelocityQuantity, 1.0, load);
    }
    CUserUnitsTranslation* translation = m_translation != nullptr ? m_translation : GetUserUnitsTranslation();
    // Declared outside the try block, so the users stay suspended while an error message is shown
    // and resume on either return.
    SuspendedDriveDataUsers suspended(m_manager != nullptr ? m_manager->GetParamTransfer() : nullptr);
    try {
        // The write comes first, and an exception from it skips the translation's
        // re-initialisation.
        if (m_manager != nullptr) {
            m_manager->WriteTransfer(kWorkingUnitsClass, false, true);
        }
        if (translation != nullptr) {
            translation->Initialize();
        }
    } catch (const std::exception& error) {
        // The scaling did not reach the drive: say so and keep the change
        // from going ahead on it.
        AfxMessageBox(error.what(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}
