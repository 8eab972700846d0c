/*
 * Carries the homing settings between the drive's parameters and the homing records of the
 * drive-values and edited models. The speeds, acceleration and home position pass through table
 * rows that pair a code with a getter and a setter, while the method number is handled separately
 * as an integer. The scales and divisors answered further down depend on the model that
 * selectEdited picks, so both WriteToDrive and ReadIntoModel set it before converting anything.
 * ReadIntoModel takes its values from the server's cache, in which ReadFromDrive refreshes class
 * 0x3F.
 */
#include "app/model/transfer/HomingTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/HomingSettings.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/transfer/FieldTravel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <array>

namespace qvx_drive {

namespace {
namespace homing_transfer {

constexpr int kTransferClass = 21;
constexpr int kHomingClass = 0x3F;
constexpr int kSwitchSearchSpeed = 0x3F0000;
constexpr int kZeroSearchSpeed = 0x3F0001;
constexpr int kMethod = 0x3F0002;
constexpr int kAcceleration = 0x3F0003;
// Belongs to class 0x3C, unlike the codes above, so a whole-class transfer of 0x3F does not
// include it and WriteToDrive sends it separately.
constexpr int kHomePosition = 0x3C0001;
constexpr int kSharedSlots = 2;

using Settings = HomingSettings;

constexpr std::array<FieldRow<Settings>, 3> kMotionRows = {
    Row<&Settings::GetSwitchSearchSpeed, &Settings::SetSwitchSearchSpeed>(kSwitchSearchSpeed, Travel::kDouble),
    Row<&Settings::GetZeroSearchSpeed, &Settings::SetZeroSearchSpeed>(kZeroSearchSpeed, Travel::kDouble),
    Row<&Settings::GetHomingAcceleration, &Settings::SetHomingAcceleration>(kAcceleration, Travel::kDouble),
};
// Feedback counts in the drive; rounded through the checked conversion.
constexpr FieldRow<Settings> kHomePositionRow =
    Row<&Settings::GetHomePosition, &Settings::SetHomePosition>(kHomePosition, Travel::kCount);

// Finds the row of a code for GetValue; null for codes without a row, such as the method. The
// pointers lead into constant tables and stay valid.
const FieldRow<Settings>* FindRow(int code)
{
    for (const auto& row : kMotionRows) {
        if (row.code == code)
            return &row;
    }
    return code == kHomePosition ? &kHomePositionRow : nullptr;
}

}  // namespace homing_transfer
}  // namespace

HomingTransfer::HomingTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetMotion().GetHoming()),
      m_edited(&editedModel_->GetMotion().GetHoming())
{
}

int HomingTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(homing_transfer::kTransferClass, classes);
}

bool HomingTransfer::WriteToDrive(bool perParameter, bool verified)
{
    // Equal records mean there is nothing to send, not even in whole-class mode.
    if (m_drive->Equals(*m_edited))
        return true;
    // The scales below come from the selected model, so the edited one must be selected before the
    // first row is converted.
    selectEdited = 1;
    bool ok = true;
    for (const auto& row : homing_transfer::kMotionRows)
        WriteRow(*this, *paramTransfer, row, *m_drive, *m_edited, perParameter, verified, &ok);

    if (m_drive->GetMethodNumber() != m_edited->GetMethodNumber()) {
        // A combination the table lacks goes out as -1.
        paramTransfer->SetParameterValueInt(homing_transfer::kMethod, m_edited->GetMethodNumber());
        if (perParameter && !paramTransfer->WriteParameterToDrive(homing_transfer::kMethod, verified))
            ok = false;
        // The cache is read back so that both models hold the number actually stored, and the
        // method no longer counts as changed.
        int method = 0;
        if (paramTransfer->GetParameterValueInt(homing_transfer::kMethod, method)) {
            m_drive->SetMethodNumber(method);
            m_edited->SetMethodNumber(method);
        }
    }

    WriteRow(*this, *paramTransfer, homing_transfer::kHomePositionRow, *m_drive, *m_edited, perParameter, verified,
             &ok);

    // In per-parameter mode the values have already gone out one by one; otherwise they are so far
    // in the cache alone and need the block writes below.
    if (perParameter)
        return ok;
    if (!paramTransfer->WriteParameterToDrive(WholeClassCode(homing_transfer::kHomingClass), verified))
        return false;
    return paramTransfer->WriteParameterToDrive(homing_transfer::kHomePosition, verified);
}

bool HomingTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    homing_transfer::Settings& record = GetSelectedModel()->GetMotion().GetHoming();
    int method = 0;
    // A failed read leaves the record's present method number in place.
    if (paramTransfer->GetParameterValueInt(homing_transfer::kMethod, method))
        record.SetMethodNumber(method);
    ReadRow(*this, *paramTransfer, homing_transfer::kHomePositionRow, record);
    for (const auto& row : homing_transfer::kMotionRows)
        ReadRow(*this, *paramTransfer, row, record);
    // True means that the two models differ after the read, not that the reads succeeded.
    return !m_drive->Equals(*m_edited);
}

bool HomingTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(homing_transfer::kHomingClass), verified);
}

void HomingTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

double HomingTransfer::GetScale(int code)
{
    // Speeds take the position scale times the loop rate, the acceleration takes it times the rate
    // squared. With a position scale of 10 and a rate of 100, the three cases give 10, 1000 and
    // 100000.
    DriveModel& model = *GetSelectedModel();
    const double rate = LoopRateOf(model);
    switch (code) {
    case homing_transfer::kHomePosition:
        return model.GetSourceScale(kSlotPositionFeedback, homing_transfer::kSharedSlots);
    case homing_transfer::kSwitchSearchSpeed:
    case homing_transfer::kZeroSearchSpeed:
        return model.GetSourceScale(kSlotPositionFeedback, homing_transfer::kSharedSlots) * rate;
    case homing_transfer::kAcceleration:
        return model.GetSourceScale(kSlotPositionFeedback, homing_transfer::kSharedSlots) * rate * rate;
    default:
        return 1.0;
    }
}

double HomingTransfer::GetScaleDivisor(int code)
{
    // Gives just the loop-rate part of GetScale: at a rate of 100, that is 100 for the speeds,
    // 10000 for the acceleration and 1 for the home position, which involves no time.
    const double rate = LoopRateOf(*GetSelectedModel());
    switch (code) {
    case homing_transfer::kSwitchSearchSpeed:
    case homing_transfer::kZeroSearchSpeed:
        return rate;
    case homing_transfer::kAcceleration:
        return rate * rate;
    default:
        return 1.0;
    }
}

const FixedPointFormat* HomingTransfer::GetFormat(int code)
{
    switch (code) {
    case homing_transfer::kHomePosition:
        return GetFixedPointFormat(true, 32, 0);
    case homing_transfer::kSwitchSearchSpeed:
    case homing_transfer::kZeroSearchSpeed:
        // Sixteen of the 32 bits are fraction, so one step is 1/65536; the acceleration below uses
        // all 32 as fraction and stays under 1 in drive units.
        return GetFixedPointFormat(false, 32, 16);
    case homing_transfer::kAcceleration:
        return GetFixedPointFormat(false, 32, 32);
    default:
        return nullptr;
    }
}

void HomingTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    ScaledRange(*this, code, &r, &lo, &hi);
    // The minimum becomes one resolution step, which keeps zero out of the range of the speeds and
    // the acceleration.
    if (code == homing_transfer::kSwitchSearchSpeed || code == homing_transfer::kZeroSearchSpeed ||
        code == homing_transfer::kAcceleration)
        lo = r;
    StoreRange(r, lo, hi, resolution, minimum, maximum);
}

double HomingTransfer::GetValue(int code, double displayFactor)
{
    const FieldRow<homing_transfer::Settings>* row = homing_transfer::FindRow(code);
    if (!row)
        return 0.0;
    // The value comes from the edited record, whichever model is selected.
    return DisplayValue(*this, code, row->get(*m_edited), displayFactor);
}

}  // namespace qvx_drive
