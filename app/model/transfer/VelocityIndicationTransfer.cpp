/*
 * Carries the velocity limits and windows and the integrator decay window between the two settings
 * records and the parameter server. One row table drives writing, reading and value lookup, while
 * the scale, divisor and format methods supply the conversions for the shared row helpers, which
 * receive this object. selectEdited decides which model those conversions take their loop rate and
 * feedback scale from, so writing, reading and value lookup set it first. A write refreshes the
 * drive record, compares, passes on the rows and then, in block mode, sends the whole class.
 */
#include "app/model/transfer/VelocityIndicationTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/VelocityIndicationSettings.h"
#include "app/model/transfer/FieldTravel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <array>
#include <cmath>

namespace qvx_drive {

namespace {
namespace velocity_indication_transfer {

constexpr int kTransferClass = 46;
constexpr int kIndicationClass = 0x33;
constexpr int kNegativeLimit = 0x330005;
constexpr int kDecayWindow = 0x330006;

using Settings = VelocityIndicationSettings;

// In the order they are written; the decay window follows them.
constexpr std::array<FieldRow<Settings>, 6> kRows = {
    Row<&Settings::GetMotorOverSpeedLimit, &Settings::SetMotorOverSpeedLimit>(0x330000, Travel::kDouble),
    Row<&Settings::GetNegativeVelocityLimit, &Settings::SetNegativeVelocityLimit>(kNegativeLimit, Travel::kDouble),
    Row<&Settings::GetPositiveVelocityLimit, &Settings::SetPositiveVelocityLimit>(0x330004, Travel::kDouble),
    Row<&Settings::GetZeroSpeedLimit, &Settings::SetZeroSpeedLimit>(0x330001, Travel::kDouble),
    Row<&Settings::GetAtSpeedLimit, &Settings::SetAtSpeedLimit>(0x330002, Travel::kDouble),
    Row<&Settings::GetVelocityFollowingErrorLimit, &Settings::SetVelocityFollowingErrorLimit>(0x330003,
                                                                                              Travel::kDouble),
};
constexpr auto kDecay =
    Row<&Settings::GetIntegratorDecayWindow, &Settings::SetIntegratorDecayWindow>(kDecayWindow, Travel::kDouble);

// The range takes in the decay window as well as the six limits, so codes 0x330000 to 0x330006
// share one format and one scale.
bool IsVelocityCode(int code)
{
    return code >= 0x330000 && code <= kDecayWindow;
}

}  // namespace velocity_indication_transfer
}  // namespace

// The two records are looked up once and kept as plain pointers, so both models must outlive this
// object and keep their records in place.
VelocityIndicationTransfer::VelocityIndicationTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                                       DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetMonitoring().GetVelocityIndication()),
      m_edited(&editedModel_->GetMonitoring().GetVelocityIndication())
{
}

int VelocityIndicationTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(velocity_indication_transfer::kTransferClass, classes);
}

bool VelocityIndicationTransfer::WriteToDrive(bool perParameter, bool verified)
{
    if (m_drive == m_edited)
        return true;
    // Compare with what the server holds now, not with the last read.
    ReadIntoModel(0);
    if (m_drive->Equals(*m_edited))
        return true;
    // The refresh above left selectEdited at 0. The rows must be converted with the edited model's
    // scales, so it is switched before the first one.
    selectEdited = 1;
    bool ok = true;
    for (const auto& row : velocity_indication_transfer::kRows)
        WriteRow(*this, *paramTransfer, row, *m_drive, *m_edited, perParameter, verified, &ok);
    if (m_drive->GetDecayWindowAvailable())
        WriteRow(*this, *paramTransfer, velocity_indication_transfer::kDecay, *m_drive, *m_edited, perParameter,
                 verified, &ok);

    // With perParameter set, the row helper was told to handle each code singly, so no class write
    // follows. Otherwise one write sends class 0x33 and its answer is the result.
    if (perParameter)
        return ok;
    return paramTransfer->WriteParameterToDrive(WholeClassCode(velocity_indication_transfer::kIndicationClass),
                                                verified);
}

bool VelocityIndicationTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    velocity_indication_transfer::Settings& record = GetSelectedModel()->GetMonitoring().GetVelocityIndication();
    return ReadRowsWithDecayWindow(*this, *paramTransfer, velocity_indication_transfer::kRows,
                                   velocity_indication_transfer::kDecay, record, *m_drive, *m_edited);
}

bool VelocityIndicationTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(velocity_indication_transfer::kIndicationClass),
                                                 verified);
}

// Changes the edited model only; nothing goes to the parameter server.
void VelocityIndicationTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

void VelocityIndicationTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    ScaledRange(*this, code, &r, &lo, &hi);
    // The scaled range spans both signs. The negative limit keeps the lower half up to 0, and the
    // other velocity codes keep the half from 0 upwards.
    if (code == velocity_indication_transfer::kNegativeLimit)
        hi = 0.0;
    else if (velocity_indication_transfer::IsVelocityCode(code))
        lo = 0.0;
    StoreRange(r, lo, hi, resolution, minimum, maximum);
}

double VelocityIndicationTransfer::GetValue(int code, double displayFactor)
{
    // The value comes from the edited record, so its scale must come from the edited model too.
    selectEdited = 1;
    for (const auto& row : velocity_indication_transfer::kRows) {
        if (row.code == code)
            return DisplayValue(*this, code, row.get(*m_edited), displayFactor);
    }
    return code == velocity_indication_transfer::kDecayWindow
               ? DisplayValue(*this, code, velocity_indication_transfer::kDecay.get(*m_edited), displayFactor)
               : 0.0;
}

double VelocityIndicationTransfer::GetScale(int code)
{
    if (!velocity_indication_transfer::IsVelocityCode(code))
        return 1.0;
    DriveModel& model = *GetSelectedModel();
    // Per-sample counts need the loop rate to become per-second ones: 0.5 counts a sample at 4000
    // samples a second is 2000 counts a second.
    return model.GetSourceScale(kSlotVelocityFeedback, 2) * LoopRateOf(model);
}

double VelocityIndicationTransfer::GetScaleDivisor(int code)
{
    // Gives back the loop-rate part of GetScale. With a source scale of 2 and a rate of 4000 the
    // scale is 8000 and the divisor 4000, which leaves 2.
    return velocity_indication_transfer::IsVelocityCode(code) ? LoopRateOf(*GetSelectedModel()) : 1.0;
}

const FixedPointFormat* VelocityIndicationTransfer::GetFormat(int code)
{
    return velocity_indication_transfer::IsVelocityCode(code) ? GetFixedPointFormat(true, 32, 16) : nullptr;
}

double VelocityIndicationTransfer::LargestCountRate(double loopRate)
{
    // The negated comparison also catches NaN, which a plain "<= 0" test would let through; the
    // second test stops infinity.
    if (!(loopRate > 0.0) || !std::isfinite(loopRate))
        return 0.0;
    // The format has 16 fraction bits out of 32, so its maximum is just under 32768; at a rate of
    // 4000 the result is just under 131,072,000.
    return GetFixedPointFormat(true, 32, 16)->maximum * loopRate;
}

}  // namespace qvx_drive
