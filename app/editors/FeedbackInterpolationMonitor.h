#pragma once

// Watches the feedback (18) and working-units (50) classes of a drive whose
// motor feedback is a digital absolute encoder serving the velocity feedback:
// there velocity counts and position counts may differ by the encoder's
// interpolation, so before such a change is written the user chooses whether
// velocities are shown in position counts (the load velocity ratio becomes
// 1 : 2^bits) or in feedback counts (1 : 1), or goes back to the settings.

#include <cstdint>
#include <functional>

#include "app/model/transfer/ITransferSubscriber.h"

namespace qvx_drive {
class DriveModel;
class TransferManager;
}  // namespace qvx_drive
class CUserUnitsTranslation;

class FeedbackInterpolationMonitor : public qvx_drive::ITransferSubscriber {
public:
    static constexpr int kFeedbackClass = 18;
    static constexpr int kWorkingUnitsClass = 50;

    // Subscribes to classes 18 and 50; the manager deletes the monitor.
    FeedbackInterpolationMonitor(qvx_drive::TransferManager* manager, qvx_drive::DriveModel* driveModel,
                                 qvx_drive::DriveModel* editedModel);

    // The interpolation bit count the motor data view has just taken, before
    // it asks for approval of the feedback class.
    void SetRememberedInterpolationBits(int32_t bits) { m_rememberedBits = bits; }
    int32_t GetRememberedInterpolationBits() const { return m_rememberedBits; }
    // The translation that is initialised again after the working units were
    // written; the application's by default.
    void SetTranslation(CUserUnitsTranslation* translation) { m_translation = translation; }

    bool ApproveChange(int classNumber) override;
    bool TransferWritten(int) override { return true; }
    bool TransferRead(int) override { return true; }

private:
    // The drive-values model's motor feedback interpolation; -1 when the
    // motor feedback is no digital absolute encoder.
    int32_t DriveInterpolationBits();
    bool UsesDigitalAbsoluteVelocityFeedback();
    // Asks the user and writes the chosen velocity scaling; false on Cancel.
    bool AskAndApplyScaling();

    qvx_drive::TransferManager* m_manager;
    qvx_drive::DriveModel* m_driveModel;
    qvx_drive::DriveModel* m_editedModel;
    CUserUnitsTranslation* m_translation = nullptr;
    int32_t m_rememberedBits = 0;
};
