/*
 * Moves the start-up options between the two model records and parameter class 0x2A. A write does
 * nothing when the records are equal; otherwise it puts the options into the parameter cache,
 * updates the drive-values record and sends the class in one go. ReadFromDrive only requests the
 * class, and ReadIntoModel then turns the cached integers into options of the selected record.
 */
#include "app/model/transfer/StartupOptionsTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/StartupOptionsSettings.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

namespace qvx_drive {

namespace {
namespace startup_options_transfer {

// The codes below carry this class number above their low 16 bits: 0x2A0005 is parameter 5 of
// class 0x2A.
constexpr int kStartupClass = 0x2A;
constexpr int kSequenceControl = 0x2A0000;    // 0: software enables the bridge
constexpr int kPhaseDetectConfig = 0x2A0001;  // 0 immediately, 1 on first enable
constexpr int kStartConfiguration = 0x2A0003;
constexpr int kPhaseDetectAtStartup = 0x2A0004;
constexpr int kSetPosition = 0x2A0005;
constexpr int kMotionEngineEnable = 0x2A0006;

}  // namespace startup_options_transfer
}  // namespace

// Both record pointers are taken once here, so the two models must outlive the transfer.
StartupOptionsTransfer::StartupOptionsTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                               DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetControl().GetStartupOptions()),
      m_edited(&editedModel_->GetControl().GetStartupOptions())
{
}

bool StartupOptionsTransfer::WriteToDrive(bool, bool verified)
{
    if (m_drive->Equals(*m_edited))
        return true;
    selectEdited = 1;
    const StartupOptionsSettings& e = *m_edited;
    // The sense is inverted: software enable on is sent as 0, off as 1, and ReadIntoModel undoes
    // this with value == 0.
    paramTransfer->SetParameterValueInt(startup_options_transfer::kSequenceControl, e.GetSoftwareEnable() ? 0 : 1);
    paramTransfer->SetParameterValueInt(startup_options_transfer::kStartConfiguration,
                                        e.GetStartConfiguration() == 1 ? 1 : 0);
    // One option is spread over two parameters: whether to detect the phase at start-up, and when.
    switch (e.GetPhaseDetect()) {
    case StartupOptionsSettings::kPhaseDetectNone:
        paramTransfer->SetParameterValueInt(startup_options_transfer::kPhaseDetectAtStartup, 0);
        paramTransfer->SetParameterValueInt(startup_options_transfer::kPhaseDetectConfig, 0);
        break;
    case StartupOptionsSettings::kPhaseDetectImmediately:
    case StartupOptionsSettings::kPhaseDetectOnFirstEnable:
        paramTransfer->SetParameterValueInt(startup_options_transfer::kPhaseDetectAtStartup, 1);
        // The subtraction needs the two enum values to be 1 and 2, which gives 0 for immediately
        // and 1 for first enable, the same numbers ReadIntoModel maps back.
        paramTransfer->SetParameterValueInt(startup_options_transfer::kPhaseDetectConfig, e.GetPhaseDetect() - 1);
        break;
    default:
        // Any other value leaves both phase parameters in the cache as they were.
        break;
    }
    paramTransfer->SetParameterValueInt(startup_options_transfer::kSetPosition, e.GetSetPosition() ? 1 : 0);
    paramTransfer->SetParameterValueInt(startup_options_transfer::kMotionEngineEnable,
                                        e.GetMotionEngineEnable() ? 1 : 0);
    m_drive->CopyFrom(e);
    return paramTransfer->WriteParameterToDrive(WholeClassCode(startup_options_transfer::kStartupClass), verified);
}

bool StartupOptionsTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    StartupOptionsSettings& record = GetSelectedModel()->GetControl().GetStartupOptions();
    // Each option is stored only if its own parameter can be fetched; otherwise the record keeps
    // what it had.
    int value = 0;
    if (paramTransfer->GetParameterValueInt(startup_options_transfer::kSequenceControl, value))
        record.SetSoftwareEnable(value == 0);
    if (paramTransfer->GetParameterValueInt(startup_options_transfer::kStartConfiguration, value))
        record.SetStartConfiguration(value != 0 ? 1 : 0);
    if (paramTransfer->GetParameterValueInt(startup_options_transfer::kPhaseDetectAtStartup, value)) {
        // The timing parameter counts only when detection is on. For example, 1 with timing 1
        // gives first enable, while 1 with timing 2 falls back to none.
        if (value == 0) {
            record.SetPhaseDetect(StartupOptionsSettings::kPhaseDetectNone);
        } else if (paramTransfer->GetParameterValueInt(startup_options_transfer::kPhaseDetectConfig, value)) {
            record.SetPhaseDetect(value == 0   ? StartupOptionsSettings::kPhaseDetectImmediately
                                  : value == 1 ? StartupOptionsSettings::kPhaseDetectOnFirstEnable
                                               : StartupOptionsSettings::kPhaseDetectNone);
        }
    }
    // Here only 1 means on, so a 2 reads as off, unlike the start configuration, where any nonzero
    // value becomes 1.
    if (paramTransfer->GetParameterValueInt(startup_options_transfer::kSetPosition, value))
        record.SetSetPosition(value == 1);
    if (paramTransfer->GetParameterValueInt(startup_options_transfer::kMotionEngineEnable, value))
        record.SetMotionEngineEnable(value == 1);
    // The result tells whether the drive and edited records now differ, not whether the parameters
    // could be fetched.
    return !m_drive->Equals(*m_edited);
}

bool StartupOptionsTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(startup_options_transfer::kStartupClass), verified);
}

void StartupOptionsTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

}  // namespace qvx_drive
