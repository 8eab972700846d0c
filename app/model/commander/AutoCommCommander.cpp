/*
 * Prepares a drive for auto-commutation and puts its earlier settings back afterwards. The
 * constructor captures the parameter values, Start captures the drive mode and the motor type
 * before overwriting them, and Restore writes them all back. Both sequences switch the bridge off
 * before they change anything on the drive, and only Start switches it on again. One object should
 * therefore span a whole run, from before Start to after Restore.
 */
#include "app/model/commander/AutoCommCommander.h"

#include "app/model/ParameterCodes.h"
#include "app/model/transfer/IMotionController.h"
#include "app/model/transfer/IParamTransfer.h"

namespace qvx_drive {

namespace {

constexpr int kCommutationMode = 0x30012;
constexpr int kSynchronizationMode = 0x3002C;
constexpr int kValidHallStates = 0x3001E;
constexpr int kCommutationBlock = 0x40030000;
constexpr int kWiringPolarity = 0x420000;
constexpr int kPositionInterpolation = 0x420007;
constexpr int kPhaseDetectBlock = 0x40420000;
constexpr int kOptionWriteToDrive = 2;

}  // namespace

AutoCommCommander::AutoCommCommander(IDataRequester* adapter_, IDriveClock* clock_) : DriveCommander(adapter_, clock_)
{
    // Must run before Start overwrites these parameters, since Start does not capture them again.
    SaveValues();
    // A Restore without a Start writes the motor type back too, so it is
    // kept here with the others.
    parameters->GetParameterValueInt(codes::kMotorType, m_motorType);
}

void AutoCommCommander::SaveValues()
{
    parameters->GetParameterValueInt(kCommutationMode, m_commutationMode);
    parameters->GetParameterValueInt(kWiringPolarity, m_wiringPolarity);
    parameters->GetParameterValueInt(kPositionInterpolation, m_positionInterpolation);
    parameters->GetParameterValueInt(kSynchronizationMode, m_synchronizationMode);
    parameters->GetParameterValueInt(kValidHallStates, m_validHallStates);
}

bool AutoCommCommander::IsAutoCommActive()
{
    // A mode that cannot be read comes back all zero and so counts as not active.
    ActiveDriveMode mode{};
    GetActiveDriveMode(mode, 0);
    return mode.CommandSourceControl == kSourceAutoCommutation;
}

bool AutoCommCommander::Start()
{
    // The mode as the drive has it, kept as it is for Restore.
    if (!motionController)
        return false;
    ActiveDriveMode driveMode{};
    // Asks the motion controller directly because the commander's own GetActiveDriveMode may fill
    // in a ControlLoopConfiguration of 0, and that substitute would then be written back by
    // Restore.
    motionController->GetActiveDriveMode(driveMode, 1);
    ActiveDriveMode current{};
    GetActiveDriveMode(current, 0);
    // Already running: the mode saved by the first Start stays.
    if (current.CommandSourceControl == kSourceAutoCommutation)
        return true;
    // Saved only after the check above; otherwise a second Start would save the auto-commutation
    // mode itself and Restore would return to it.
    m_savedMode = driveMode;

    motionController->SetBridgeState(false);

    parameters->SetParameterValueInt(kCommutationMode, 3);
    // Read again right before the change, so Restore returns the motor type as it was at this
    // Start, not at construction.
    parameters->GetParameterValueInt(codes::kMotorType, m_motorType);
    // Clears the two lowest bits and keeps the rest: 7 becomes 4.
    parameters->SetParameterValueInt(codes::kMotorType, m_motorType & ~3);
    parameters->SetParameterValueInt(kSynchronizationMode, 65);
    parameters->SetParameterValueInt(kValidHallStates, 255);
    parameters->WriteParameterToDrive(kCommutationBlock, false);

    // Starts from the saved mode so that fields not set below keep the drive's own values.
    ActiveDriveMode mode = m_savedMode;
    mode.LoopConfiguration = static_cast<LoopConfigurations>(0);
    mode.ControlLoopConfiguration = static_cast<ControlLoopConfigurations>(1);
    mode.CommandProfilerSelection = static_cast<CommandProfilerSelect>(1);
    mode.SourceModifierSelection = static_cast<SourceModifierSelect>(1);
    mode.LoopOffsetSourceSelection = static_cast<LoopOffsetSourceSelect>(1);
    mode.CommandSourceControl = static_cast<CommandSourceControls>(kSourceAutoCommutation);
    motionController->SetActiveDriveMode(mode, kOptionWriteToDrive);

    parameters->SetParameterValueInt(kWiringPolarity, 1);
    parameters->SetParameterValueInt(kPositionInterpolation, 6);
    parameters->WriteParameterToDrive(kPhaseDetectBlock, false);

    motionController->SetBridgeDirections(true, true);
    // Comes last, so the bridge is powered only after the parameters and the mode have been sent.
    motionController->SetBridgeState(true);
    return true;
}

bool AutoCommCommander::Restore()
{
    if (!motionController)
        return false;
    // The bridge goes off and the commanded input goes to zero first, so no leftover command is
    // waiting when the old mode returns.
    motionController->SetBridgeState(false);
    parameters->SetParameterValueDouble(codes::kCommandedInputFour, 0.0);
    parameters->WriteParameterToDrive(codes::kCommandedInputFour, false);

    parameters->SetParameterValueInt(kWiringPolarity, m_wiringPolarity);
    parameters->SetParameterValueInt(kPositionInterpolation, m_positionInterpolation);
    parameters->WriteParameterToDrive(kPhaseDetectBlock, false);

    parameters->SetParameterValueInt(kCommutationMode, m_commutationMode);
    parameters->SetParameterValueInt(codes::kMotorType, m_motorType);
    parameters->SetParameterValueInt(kSynchronizationMode, m_synchronizationMode);
    parameters->SetParameterValueInt(kValidHallStates, m_validHallStates);
    parameters->WriteParameterToDrive(kCommutationBlock, false);

    // The mode follows the parameters it works with. The bridge stays off, and enabling it again
    // is left to the caller.
    motionController->SetActiveDriveMode(m_savedMode, kOptionWriteToDrive);
    return true;
}

}  // namespace qvx_drive
