/*
 * Moves the start-up settings between the drive's parameters and two records, the drive's own and
 * the edited one. A write sets the four edited fields as parameters and then sends them as one
 * block. ReadFromDrive fetches that block, and ReadIntoModel copies the fields into the selected
 * record, where a field whose parameter has no value keeps what it held.
 */
#include "app/model/transfer/MotionEngineStartupTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/MotionEngineStartupSettings.h"
#include "app/model/transfer/IParamTransfer.h"

namespace qvx_drive {

namespace {
namespace motion_engine_startup_transfer {

// The block's code has the class part of the field codes, 0x6D, with 0x40000000 added.
constexpr int kStartupBlock = 0x406D0000;
constexpr int kDefaultMode = 0x6D0001;
constexpr int kMotionSelectSource = 0x6D0002;
constexpr int kStartupSequence = 0x6D0003;
constexpr int kExecuteOnFirstEnable = 0x6D0004;

}  // namespace motion_engine_startup_transfer
}  // namespace

MotionEngineStartupTransfer::MotionEngineStartupTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                                         DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetMotion().GetMotionEngineStartup()),
      m_edited(&editedModel_->GetMotion().GetMotionEngineStartup())
{
}

bool MotionEngineStartupTransfer::WriteToDrive(bool, bool verified)
{
    if (m_drive->Equals(*m_edited))
        return true;
    selectEdited = 1;
    bool allSet =
        paramTransfer->SetParameterValueInt(motion_engine_startup_transfer::kDefaultMode, m_edited->GetDefaultMode());
    // The call stands before the && so that the remaining fields are still set after one has
    // failed; allSet stays false from the first failure on.
    allSet = paramTransfer->SetParameterValueInt(motion_engine_startup_transfer::kMotionSelectSource,
                                                 m_edited->GetMotionSelectSource()) &&
             allSet;
    // The flag goes out as 1 or 0, while the read takes any non-zero value as set: 5 reads as true
    // and is written back as 1.
    allSet = paramTransfer->SetParameterValueInt(motion_engine_startup_transfer::kExecuteOnFirstEnable,
                                                 m_edited->GetExecuteSequenceOnFirstEnable() ? 1 : 0) &&
             allSet;
    allSet = paramTransfer->SetParameterValueInt(motion_engine_startup_transfer::kStartupSequence,
                                                 m_edited->GetStartupSequence()) &&
             allSet;
    m_drive->CopyFrom(*m_edited);
    // With a field that could not be set, the block would carry an old value among the new ones,
    // so it is not sent.
    if (!allSet)
        return false;
    return paramTransfer->WriteParameterToDrive(motion_engine_startup_transfer::kStartupBlock, verified);
}

bool MotionEngineStartupTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    MotionEngineStartupSettings& record = GetSelectedModel()->GetMotion().GetMotionEngineStartup();
    int value = 0;
    if (paramTransfer->GetParameterValueInt(motion_engine_startup_transfer::kExecuteOnFirstEnable, value))
        record.SetExecuteSequenceOnFirstEnable(value != 0);
    if (paramTransfer->GetParameterValueInt(motion_engine_startup_transfer::kDefaultMode, value))
        record.SetDefaultMode(value);
    if (paramTransfer->GetParameterValueInt(motion_engine_startup_transfer::kStartupSequence, value))
        record.SetStartupSequence(value);
    if (paramTransfer->GetParameterValueInt(motion_engine_startup_transfer::kMotionSelectSource, value))
        record.SetMotionSelectSource(value);
    // Whichever record was filled, the answer is whether the two now differ, not whether the
    // parameters could be read.
    return !m_drive->Equals(*m_edited);
}

bool MotionEngineStartupTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(motion_engine_startup_transfer::kStartupBlock, verified);
}

void MotionEngineStartupTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

}  // namespace qvx_drive
