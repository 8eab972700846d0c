/*
 * Moves two text parameters between the parameter access and the drive and edited records of the
 * user parameters. A table pairs each parameter code with its getter and setter, and the write and
 * read loops both run over it. Writing compares the two records and handles only the fields that
 * differ, while reverting copies the drive record over the edited one.
 */
#include "app/model/transfer/UserParametersTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/UserParameterSettings.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <array>
#include <string>

namespace qvx_drive {

namespace {
namespace user_parameters_transfer {

// This is the upper part of the field codes below (0x250018 >> 16 is 0x25), not the transfer class
// number 44.
constexpr int kUserParametersClass = 0x25;

struct TextField {
    int code;
    const std::string& (UserParameterSettings::*get)() const;
    void (UserParameterSettings::*set)(const std::string&);
};

// A further text field needs only a row here, as long as Equals and CopyFrom of the settings cover
// it too.
constexpr std::array<TextField, 2> kFields = {{
    {0x250000, &UserParameterSettings::GetDriveName, &UserParameterSettings::SetDriveName},        // "Drive_Name"
    {0x250018, &UserParameterSettings::GetFirmwareName, &UserParameterSettings::SetFirmwareName},  // "Firmware_Name"
}};

}  // namespace user_parameters_transfer
}  // namespace

UserParametersTransfer::UserParametersTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                               DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetSoftware().GetUserParameters()),
      m_edited(&editedModel_->GetSoftware().GetUserParameters())
{
}

bool UserParametersTransfer::WriteToDrive(bool perParameter, bool verified)
{
    if (m_drive->Equals(*m_edited))
        return true;
    selectEdited = 1;
    bool ok = true;
    for (const user_parameters_transfer::TextField& field : user_parameters_transfer::kFields) {
        if ((m_drive->*field.get)() == (m_edited->*field.get)())
            continue;
        paramTransfer->SetParameterString(field.code, (m_edited->*field.get)());
        // The call stands before ok so that a failure on one field does not skip the write of the
        // next.
        if (perParameter)
            ok = paramTransfer->WriteParameterToDrive(field.code, verified) && ok;
        // Both records take the text that the parameter access returns after the set, not the
        // edited text directly.
        std::string text;
        if (paramTransfer->GetParameterString(field.code, text)) {
            (m_drive->*field.set)(text);
            (m_edited->*field.set)(text);
        }
    }
    if (perParameter)
        return ok;
    // Without perParameter the loop has only set the strings; this single call writes the whole
    // class.
    return paramTransfer->WriteParameterToDrive(WholeClassCode(user_parameters_transfer::kUserParametersClass),
                                                verified);
}

bool UserParametersTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    UserParameterSettings& record = GetSelectedModel()->GetSoftware().GetUserParameters();
    for (const user_parameters_transfer::TextField& field : user_parameters_transfer::kFields) {
        std::string text;
        // A text that cannot be read leaves the record's previous value in place.
        if (paramTransfer->GetParameterString(field.code, text))
            (record.*field.set)(text);
    }
    // Tells whether the two records differ, not whether the reads succeeded.
    return !m_drive->Equals(*m_edited);
}

bool UserParametersTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(user_parameters_transfer::kUserParametersClass),
                                                 verified);
}

void UserParametersTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

}  // namespace qvx_drive
