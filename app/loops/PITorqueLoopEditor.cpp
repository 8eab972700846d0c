/*
 * Supplies the gain calculation with motor values read from the model at each call, so nothing is
 * cached here.
 */
#include "app/loops/PITorqueLoopEditor.h"

#include "app/model/DriveModel.h"

PITorqueLoopEditor::PITorqueLoopEditor(IDriveAdapter* adapter_, qvx_drive::TransferManager* manager)
    : PICurrentLoopEditor(adapter_, manager, kTorqueLoop)
{
}

double PITorqueLoopEditor::GetLoopResistance()
{
    // Without a model the calculation also has no switching frequency and stops before it uses
    // this 0.
    return driveModel != nullptr ? driveModel->GetPowerStage().GetMotor().GetDynamics().GetResistance() : 0.0;
}

double PITorqueLoopEditor::GetLoopInductance()
{
    return driveModel != nullptr ? driveModel->GetPowerStage().GetMotor().GetDynamics().GetInductance() : 0.0;
}
