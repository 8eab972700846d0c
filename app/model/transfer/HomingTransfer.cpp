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

constexpr int kTransferClass = 21;
constexpr int kHomingClass = 0x3F;
constexpr int kSwitchSearchSpeed = 0x3F0000;
constexpr int kZeroSearchSpeed = 0x3F0001;
constexpr int kMethod = 0x3F0002;
constexpr int kAcceleration = 0x3F0003;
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

const FieldRow<Settings>* FindRow(int code)
{
    for (const auto& row : kMotionRows) {
        if (row.code == code)
            return &row;
    }
    return code == kHomePosition ? &kHomePositionRow : nullptr;
}

}  // namespace

HomingTransfer::HomingTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetMotion().GetHoming()),
      m_edited(&editedModel_->GetMotion().GetHoming())
{
}

int HomingTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(kTransferClass, classes);
}

bool HomingTransfer::WriteToDrive(bool perParameter, bool verified)
{
    if (m_drive->Equals(*m_edited))
        return true;
    selectEdited = 1;
    bool ok = true;
    for (const auto& row : kMotionRows)
        WriteRow(*this, *paramTransfer, row, *m_drive, *m_edited, perParameter, verified, &ok);

    if (m_drive->GetMethodNumber() != m_edited->GetMethodNumber()) {
        // A combination the table lacks goes out as -1.
        paramTransfer->SetParameterValueInt(kMethod, m_edited->GetMethodNumber());
        if (perParameter && !paramTransfer->WriteParameterToDrive(kMethod, verified))
            ok = false;
        int method = 0;
        if (paramTransfer->GetParameterValueInt(kMethod, method)) {
            m_drive->SetMethodNumber(method);
            m_edited->SetMethodNumber(method);
        }
    }

    WriteRow(*this, *paramTransfer, kHomePositionRow, *m_drive, *m_edited, perParameter, verified, &ok);

    if (perParameter)
        return ok;
    if (!paramTransfer->WriteParameterToDrive(WholeClassCode(kHomingClass), verified))
        return false;
    return paramTransfer->WriteParameterToDrive(kHomePosition, verified);
}

bool HomingTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    Settings& record = GetSelectedModel()->GetMotion().GetHoming();
    int method = 0;
    if (paramTransfer->GetParameterValueInt(kMethod, method))
        record.SetMethodNumber(method);
    ReadRow(*this, *paramTransfer, kHomePositionRow, record);
    for (const auto& row : kMotionRows)
        ReadRow(*this, *paramTransfer, row, record);
    return !m_drive->Equals(*m_edited);
}

bool HomingTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(kHomingClass), verified);
}

void HomingTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

double HomingTransfer::GetScale(int code)
{
    DriveModel& model = *GetSelectedModel();
    const double rate = LoopRateOf(model);
    switch (code) {
    case kHomePosition:
        return model.GetSourceScale(kSlotPositionFeedback, kSharedSlots);
    case kSwitchSearchSpeed:
    case kZeroSearchSpeed:
        return model.GetSourceScale(kSlotPositionFeedback, kSharedSlots) * rate;
    case kAcceleration:
        return model.GetSourceScale(kSlotPositionFeedback, kSharedSlots) * rate * rate;
    default:
        return 1.0;
    }
}

double HomingTransfer::GetScaleDivisor(int code)
{
    const double rate = LoopRateOf(*GetSelectedModel());
    switch (code) {
    case kSwitchSearchSpeed:
    case kZeroSearchSpeed:
        return rate;
    case kAcceleration:
        return rate * rate;
    default:
        return 1.0;
    }
}

const FixedPointFormat* HomingTransfer::GetFormat(int code)
{
    switch (code) {
    case kHomePosition:
        return GetFixedPointFormat(true, 32, 0);
    case kSwitchSearchSpeed:
    case kZeroSearchSpeed:
        return GetFixedPointFormat(false, 32, 16);
    case kAcceleration:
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
    if (code == kSwitchSearchSpeed || code == kZeroSearchSpeed || code == kAcceleration)
        lo = r;
    StoreRange(r, lo, hi, resolution, minimum, maximum);
}

double HomingTransfer::GetValue(int code, double displayFactor)
{
    const FieldRow<Settings>* row = FindRow(code);
    if (!row)
        return 0.0;
    return DisplayValue(*this, code, row->get(*m_edited), displayFactor);
}

}  // namespace qvx_drive
