/*
 * Moves the current limits, the limiting control word and the two limit times between a drive
 * record, an edited record and the parameter server reached through paramTransfer. A table of rows
 * ties each parameter code to a getter, a setter and the way the value travels, and reading and
 * display walk that table. Writing names the rows one by one, because the order of the two limits
 * depends on their values. GetRange, GetScale and GetFormat supply the numbers that turn a code's
 * raw counts into model units. The shared selectEdited field decides which model GetSelectedModel
 * returns, so methods set it before they use the base helpers.
 */
#include "app/model/transfer/CurrentIndicationTransfer.h"

#include "app/model/CurrentIndicationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/FieldTravel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <array>

namespace qvx_drive {

namespace {
namespace current_indication_transfer {

constexpr int kTransferClass = 10;
constexpr int kCurrentClass = 0x03;
constexpr int kPeakLimit = 0x30006;
constexpr int kHoldTime = 0x30007;
constexpr int kContinuousLimit = 0x30008;
constexpr int kTransitionTime = 0x30009;
constexpr double kMillisecond = 0.001;

using Settings = CurrentIndicationSettings;

// The limits travel as doubles and the times as unsigned counts, which is why GetScaleDivisor
// treats the two groups differently.
constexpr auto kPeak = Row<&Settings::GetPeakCurrentLimit, &Settings::SetPeakCurrentLimit>(kPeakLimit, Travel::kDouble);
constexpr auto kContinuous =
    Row<&Settings::GetContinuousCurrentLimit, &Settings::SetContinuousCurrentLimit>(kContinuousLimit, Travel::kDouble);
constexpr auto kControl =
    Row<&Settings::GetCurrentLimitingControl, &Settings::SetCurrentLimitingControl>(0x3002D, Travel::kInt);
constexpr auto kHold = Row<&Settings::GetPeakHoldTime, &Settings::SetPeakHoldTime>(kHoldTime, Travel::kUnsignedCount);
constexpr auto kTransition =
    Row<&Settings::GetTransitionTime, &Settings::SetTransitionTime>(kTransitionTime, Travel::kUnsignedCount);

// Used for reading and for lookup by code. WriteToDrive does not follow this order, so a row added
// here must also be added there.
constexpr std::array<FieldRow<Settings>, 5> kRows = {kPeak, kContinuous, kControl, kHold, kTransition};

}  // namespace current_indication_transfer
}  // namespace

// Both pointers refer to records inside the models, so the models must outlive this object.
CurrentIndicationTransfer::CurrentIndicationTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                                     DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetMonitoring().GetCurrentIndication()),
      m_edited(&editedModel_->GetMonitoring().GetCurrentIndication())
{
}

int CurrentIndicationTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(current_indication_transfer::kTransferClass, classes);
}

bool CurrentIndicationTransfer::WriteToDrive(bool perParameter, bool verified)
{
    // One model may serve as both drive and edited model; there is then nothing to compare or
    // send.
    if (m_drive == m_edited || m_drive->Equals(*m_edited))
        return true;
    // Selects the edited model for the scale and range helpers that run while the rows are
    // written.
    selectEdited = 1;
    bool ok = true;
    auto write = [&](const FieldRow<current_indication_transfer::Settings>& row) {
        WriteRow(*this, *paramTransfer, row, *m_drive, *m_edited, perParameter, verified, &ok);
    };
    // The peak limit first while it stays above the drive's continuous limit.
    const bool peakFirst = m_edited->GetPeakCurrentLimit() > m_drive->GetContinuousCurrentLimit();
    // This order keeps the peak above the continuous limit after each step. With a continuous
    // limit of 5 in the drive, raising the pair to 20 and 12 sends the peak first (20 > 5).
    // Lowering it to 4 and 2 sends the continuous limit first, since a peak of 4 would fall below
    // the 5 still in force.
    write(peakFirst ? current_indication_transfer::kPeak : current_indication_transfer::kContinuous);
    write(peakFirst ? current_indication_transfer::kContinuous : current_indication_transfer::kPeak);
    write(current_indication_transfer::kControl);
    write(current_indication_transfer::kHold);
    write(current_indication_transfer::kTransition);

    if (perParameter)
        return ok;
    // Without per-parameter writes the rows have only set values in the server; this single write
    // of the whole class sends them together.
    return paramTransfer->WriteParameterToDrive(WholeClassCode(current_indication_transfer::kCurrentClass), verified);
}

bool CurrentIndicationTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    current_indication_transfer::Settings& record = GetSelectedModel()->GetMonitoring().GetCurrentIndication();
    // Fills whichever record was selected, while the result below compares the drive and edited
    // records.
    for (const auto& row : current_indication_transfer::kRows)
        ReadRow(*this, *paramTransfer, row, record);
    return !m_drive->Equals(*m_edited);
}

bool CurrentIndicationTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(current_indication_transfer::kCurrentClass), verified);
}

void CurrentIndicationTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

void CurrentIndicationTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    ScaledRange(*this, code, &r, &lo, &hi);
    // The ratings come from the selected model's power board, so the range depends on the last
    // value given to selectEdited.
    const PowerBoard& board = GetSelectedModel()->GetPowerStage().GetPowerBoard();
    switch (code) {
    case current_indication_transfer::kPeakLimit:
        lo = 0.0;
        hi = board.GetRatedPeakCurrent();
        break;
    case current_indication_transfer::kContinuousLimit:
        lo = 0.0;
        hi = board.GetRatedContinuousCurrent();
        break;
    case current_indication_transfer::kTransitionTime:
        // The shortest transition time is one resolution step, so zero lies outside the range.
        lo = r;
        break;
    default:
        break;
    }
    StoreRange(r, lo, hi, resolution, minimum, maximum);
}

double CurrentIndicationTransfer::GetValue(int code, double displayFactor)
{
    selectEdited = 1;
    for (const auto& row : current_indication_transfer::kRows) {
        if (row.code == code)
            return DisplayValue(*this, code, row.get(*m_edited), displayFactor);
    }
    // A code without a row shows as zero.
    return 0.0;
}

double CurrentIndicationTransfer::GetScale(int code)
{
    switch (code) {
    case current_indication_transfer::kPeakLimit:
    case current_indication_transfer::kContinuousLimit:
        // Full scale is twice the rated peak. For a board rated at 20 A the scale is 40, and with
        // the 14 fraction bits of GetFormat one count is 40 / 16384, about 0.0024 A.
        return 2.0 * driveModel->GetPowerStage().GetPowerBoard().GetRatedPeakCurrent();
    case current_indication_transfer::kHoldTime:
    case current_indication_transfer::kTransitionTime:
        // The drive counts milliseconds and the model holds seconds: 500 counts are 0.5 s.
        return current_indication_transfer::kMillisecond;
    default:
        return 1.0;
    }
}

double CurrentIndicationTransfer::GetScaleDivisor(int code)
{
    // The server takes the limits in amperes: only the quantisation step
    // comes from the scale.
    return code == current_indication_transfer::kPeakLimit || code == current_indication_transfer::kContinuousLimit
               ? GetScale(code)
               : 1.0;
}

const FixedPointFormat* CurrentIndicationTransfer::GetFormat(int code)
{
    switch (code) {
    case current_indication_transfer::kPeakLimit:
    case current_indication_transfer::kContinuousLimit:
        return GetFixedPointFormat(true, 16, 14);
    case current_indication_transfer::kHoldTime:
    case current_indication_transfer::kTransitionTime:
        return GetFixedPointFormat(false, 16, 0);
    default:
        return nullptr;
    }
}

}  // namespace qvx_drive
