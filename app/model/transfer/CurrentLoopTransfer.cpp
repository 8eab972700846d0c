/*
 * Carries the motor type, the current-loop gains and the field-weakening speed between the drive
 * record, the edited record and the parameter server. The motor type and the gains go through a
 * common row table, while the speed has its own path because the drive keeps it as an integer 60
 * times larger. A write compares the two records, sets what differs in the server, and then sends
 * either single parameters or the whole class. Reading runs the other way and reports whether the
 * records still differ. The format table and GetScale together define the quantisation that
 * GetValue applies for display.
 */
#include "app/model/transfer/CurrentLoopTransfer.h"

#include "app/model/CurrentLoopSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/MotorInductionDynamics.h"
#include "app/model/ParameterCodes.h"
#include "app/model/transfer/FieldTravel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <array>

namespace qvx_drive {

namespace {
namespace current_loop_transfer {

constexpr int kTransferClass = 11;
constexpr int kCurrentLoopClass = 0x03;
using codes::kFieldWeakeningSpeed;
using codes::kFluxIntegral;
using codes::kFluxProportional;
using codes::kTorqueIntegral;
using codes::kTorqueProportional;
// The drive holds the field-weakening speed times 60.
constexpr double kSpeedFactor = 60.0;

// In the order they are written; the field-weakening speed follows them.
constexpr std::array<FieldRow<CurrentLoopSettings>, 5> kRows = {
    Row<&CurrentLoopSettings::GetMotorType, &CurrentLoopSettings::SetMotorType>(codes::kMotorType, Travel::kInt),
    Row<&CurrentLoopSettings::GetTorqueProportionalGain, &CurrentLoopSettings::SetTorqueProportionalGain>(
        kTorqueProportional, Travel::kDouble),
    Row<&CurrentLoopSettings::GetTorqueIntegralGain, &CurrentLoopSettings::SetTorqueIntegralGain>(kTorqueIntegral,
                                                                                                  Travel::kDouble),
    Row<&CurrentLoopSettings::GetFluxProportionalGain, &CurrentLoopSettings::SetFluxProportionalGain>(kFluxProportional,
                                                                                                      Travel::kDouble),
    Row<&CurrentLoopSettings::GetFluxIntegralGain, &CurrentLoopSettings::SetFluxIntegralGain>(kFluxIntegral,
                                                                                              Travel::kDouble),
};

// Describes the fixed-point layout of one parameter: a raw count is worth 2 to the power of minus
// fractionBits, before GetScale is applied.
struct CodeFormat {
    int code;
    bool isSigned;
    int totalBits;
    int fractionBits;
};

// The torque gains have 9 fraction bits, so they move in steps of 1/512 and end just below 64. The
// flux integral gain has 22 of 32 bits, which gives a span of about ±512 in much finer steps. The
// motor type has no entry, as it is not a fixed-point quantity.
constexpr std::array<CodeFormat, 5> kFormats = {{
    {kTorqueProportional, true, 16, 9},
    {kTorqueIntegral, true, 16, 9},
    {kFieldWeakeningSpeed, false, 16, 0},
    {kFluxProportional, true, 32, 16},
    {kFluxIntegral, true, 32, 22},
}};

}  // namespace current_loop_transfer
}  // namespace

// Keeps pointers into both models, which must therefore outlive this object.
CurrentLoopTransfer::CurrentLoopTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                         DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetControl().GetCurrentLoop()),
      m_edited(&editedModel_->GetControl().GetCurrentLoop())
{
}

int CurrentLoopTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(current_loop_transfer::kTransferClass, classes);
}

bool CurrentLoopTransfer::WriteToDrive(bool perParameter, bool verified)
{
    // Returns before selectEdited is touched when there is nothing to send.
    if (m_drive == m_edited || m_drive->Equals(*m_edited))
        return true;
    selectEdited = 1;
    bool ok = true;
    for (const auto& row : current_loop_transfer::kRows)
        WriteRow(*this, *paramTransfer, row, *m_drive, *m_edited, perParameter, verified, &ok);

    // The speed is handled outside the table because both records take back the rounded value
    // afterwards.
    const double speed = m_edited->GetFieldWeakeningSpeed();
    if (speed != m_drive->GetFieldWeakeningSpeed()) {
        double value = 0.0;
        // The value in drive units is the speed divided by GetScale, that is, times 60: a speed of
        // 50 becomes the count 3000. If no drive value can be formed, nothing is set and the write
        // counts as failed.
        if (DriveValueOf(*this, current_loop_transfer::kFieldWeakeningSpeed, Travel::kCount, speed, &value)) {
            paramTransfer->SetParameterValueInt(current_loop_transfer::kFieldWeakeningSpeed, static_cast<int>(value));
            if (perParameter &&
                !paramTransfer->WriteParameterToDrive(current_loop_transfer::kFieldWeakeningSpeed, verified))
                ok = false;
            // Both records take the speed the server now holds. An edit of 33.341 is about 2000.46
            // counts; the integer 2000 comes back as 33.333. Without this step the records would
            // keep a fraction the drive cannot store and would go on comparing as different.
            int readBack = 0;
            if (paramTransfer->GetParameterValueInt(current_loop_transfer::kFieldWeakeningSpeed, readBack)) {
                m_drive->SetFieldWeakeningSpeed(readBack / current_loop_transfer::kSpeedFactor);
                m_edited->SetFieldWeakeningSpeed(readBack / current_loop_transfer::kSpeedFactor);
            }
        } else {
            ok = false;
        }
    }

    if (perParameter)
        return ok;
    // Sends the values set above in one transfer of the whole class.
    return paramTransfer->WriteParameterToDrive(WholeClassCode(current_loop_transfer::kCurrentLoopClass), verified);
}

bool CurrentLoopTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    CurrentLoopSettings& record = GetSelectedModel()->GetControl().GetCurrentLoop();
    for (const auto& row : current_loop_transfer::kRows)
        ReadRow(*this, *paramTransfer, row, record);
    int speed = 0;
    // A speed the server cannot supply leaves the record's value as it was.
    if (paramTransfer->GetParameterValueInt(current_loop_transfer::kFieldWeakeningSpeed, speed))
        record.SetFieldWeakeningSpeed(speed / current_loop_transfer::kSpeedFactor);
    return !m_drive->Equals(*m_edited);
}

bool CurrentLoopTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(current_loop_transfer::kCurrentLoopClass), verified);
}

void CurrentLoopTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

void CurrentLoopTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    // The base range follows from the format and scale; the cases below narrow its limits and keep
    // its resolution.
    ClassTransfer::GetRange(code, &r, &lo, &hi);
    switch (code) {
    case current_loop_transfer::kTorqueProportional:
    case current_loop_transfer::kTorqueIntegral:
    case current_loop_transfer::kFluxProportional:
    case current_loop_transfer::kFluxIntegral:
        // The gain formats are signed, but a negative gain is not offered.
        lo = 0.0;
        break;
    case current_loop_transfer::kFieldWeakeningSpeed: {
        selectEdited = 1;
        // Only an induction motor's field can be weakened.
        const auto* induction =
            dynamic_cast<const Motor::MotorInductionDynamics*>(&editedModel->GetPowerStage().GetMotor().GetDynamics());
        lo = 0.0;
        // For another kind of motor, or an induction record of kind 0, the upper limit is 0 and
        // the range shrinks to the single value 0. Otherwise the rated base speed is the ceiling.
        hi = induction && induction->GetKind() != 0 ? induction->GetRatedBaseSpeed() : 0.0;
        break;
    }
    default:
        break;
    }
    if (resolution)
        *resolution = r;
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
}

double CurrentLoopTransfer::GetValue(int code, double displayFactor)
{
    selectEdited = 1;
    const FixedPointFormat* format = GetFormat(code);
    // The motor type has a row but no format, so it ends here and yields 0, like an unknown code.
    if (!format)
        return 0.0;
    double value = 0.0;
    if (code == current_loop_transfer::kFieldWeakeningSpeed) {
        value = m_edited->GetFieldWeakeningSpeed();
    } else {
        for (const auto& row : current_loop_transfer::kRows) {
            if (row.code == code)
                value = row.get(*m_edited);
        }
    }
    // Rounds to what the drive can hold before converting to display units, so the user sees the
    // value that would be stored.
    return format->QuantizeScaled(value, GetScale(code), displayFactor);
}

double CurrentLoopTransfer::GetScale(int code)
{
    // Model units per drive count: one count of the speed is 1/60. The unsigned 16-bit format
    // therefore reaches 65535 / 60, or 1092.25.
    return code == current_loop_transfer::kFieldWeakeningSpeed ? 1.0 / current_loop_transfer::kSpeedFactor : 1.0;
}

const FixedPointFormat* CurrentLoopTransfer::GetFormat(int code)
{
    for (const current_loop_transfer::CodeFormat& f : current_loop_transfer::kFormats) {
        if (f.code == code)
            return GetFixedPointFormat(f.isSigned, f.totalBits, f.fractionBits);
    }
    // Null tells callers that the code has no fixed-point form; GetValue relies on it.
    return nullptr;
}

}  // namespace qvx_drive
