/*
 * Feeds the shared gain calculation with values of an induction motor, read from the model at each
 * call through one lookup that both getters share.
 */
#include "app/loops/PIFluxLoopEditor.h"

#include <limits>

#include "app/model/DriveModel.h"
#include "app/model/MotorInductionDynamics.h"

namespace {

// A pointer cast gives null for other dynamics instead of throwing, so callers need one null test
// for both cases.
const qvx_drive::Motor::MotorInductionDynamics* InductionOf(qvx_drive::DriveModel* model)
{
    if (model == nullptr) {
        return nullptr;
    }
    return dynamic_cast<const qvx_drive::Motor::MotorInductionDynamics*>(
        &model->GetPowerStage().GetMotor().GetDynamics());
}

}  // namespace

PIFluxLoopEditor::PIFluxLoopEditor(IDriveAdapter* adapter_, qvx_drive::TransferManager* manager)
    : PICurrentLoopEditor(adapter_, manager, kFluxLoop)
{
}

double PIFluxLoopEditor::GetLoopResistance()
{
    const auto* induction = InductionOf(driveModel);
    // A 0 here would lead to gains of 0, which the range might accept; NaN fails the finite check.
    return induction != nullptr ? induction->GetRotorResistance() : std::numeric_limits<double>::quiet_NaN();
}

double PIFluxLoopEditor::GetLoopInductance()
{
    const auto* induction = InductionOf(driveModel);
    return induction != nullptr ? induction->GetMagnetizingInductance() : std::numeric_limits<double>::quiet_NaN();
}
