/*
 * Carries the jog speeds and ramps between the drive's parameters and two jogging records, one as
 * the drive has it and one as edited. Tables pair each parameter code with a getter and a setter,
 * and both the write and the read into a model walk them row by row. Scales and ranges are worked
 * out for the selected model, so both set selectEdited before they touch a row.
 */
#include "app/model/transfer/JoggingTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/JoggingSettings.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/transfer/FieldTravel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <algorithm>
#include <array>

namespace qvx_drive {

namespace {
namespace jogging_transfer {

// The number for the dependency lookup; the parameter codes below carry class 0x74 in their upper
// part instead.
constexpr int kTransferClass = 23;
constexpr int kJoggingClass = 0x74;
constexpr int kSpeed0 = 0x740000;
constexpr int kSpeed1 = 0x740001;
constexpr int kAcceleration = 0x740002;
constexpr int kDeceleration = 0x740003;
constexpr int kJerk = 0x740004;
// The further speeds are numbered after the ramps and the jerk, so the span from kSpeed0 to
// kSpeed3 covers all seven codes, not just the speeds.
constexpr int kSpeed2 = 0x740005;
constexpr int kSpeed3 = 0x740006;
constexpr int kSharedSlots = 2;
constexpr int kTwoSpeeds = 2;
constexpr int kFourSpeeds = 4;

using Settings = JoggingSettings;

constexpr std::array<FieldRow<Settings>, 2> kFirstSpeeds = {
    Row<&Settings::GetJogSpeed0, &Settings::SetJogSpeed0>(kSpeed0, Travel::kDouble),
    Row<&Settings::GetJogSpeed1, &Settings::SetJogSpeed1>(kSpeed1, Travel::kDouble),
};
constexpr std::array<FieldRow<Settings>, 2> kFurtherSpeeds = {
    Row<&Settings::GetJogSpeed2, &Settings::SetJogSpeed2>(kSpeed2, Travel::kDouble),
    Row<&Settings::GetJogSpeed3, &Settings::SetJogSpeed3>(kSpeed3, Travel::kDouble),
};
constexpr std::array<FieldRow<Settings>, 2> kRamps = {
    Row<&Settings::GetJogAcceleration, &Settings::SetJogAcceleration>(kAcceleration, Travel::kDouble),
    Row<&Settings::GetJogDeceleration, &Settings::SetJogDeceleration>(kDeceleration, Travel::kDouble),
};
// Served by value and range only; never moved.
constexpr FieldRow<Settings> kJerkRow = Row<&Settings::GetJogJerk, &Settings::SetJogJerk>(kJerk, Travel::kDouble);

bool IsSpeed(int code)
{
    return code == kSpeed0 || code == kSpeed1 || code == kSpeed2 || code == kSpeed3;
}

// The row returned lies in a constant table, so the pointer stays valid. The loop's list needs
// pointers of one type, so the three tables must keep equal lengths; one with three rows would not
// compile here.
const FieldRow<Settings>* FindRow(int code)
{
    for (const auto* rows : {&kFirstSpeeds, &kFurtherSpeeds, &kRamps}) {
        for (const auto& row : *rows) {
            if (row.code == code)
                return &row;
        }
    }
    return code == kJerk ? &kJerkRow : nullptr;
}

}  // namespace jogging_transfer
}  // namespace

JoggingTransfer::JoggingTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetMotion().GetJogging()),
      m_edited(&editedModel_->GetMotion().GetJogging())
{
}

int JoggingTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(jogging_transfer::kTransferClass, classes);
}

bool JoggingTransfer::WriteToDrive(bool perParameter, bool verified)
{
    if (m_drive->Equals(*m_edited))
        return true;
    // GetScale takes its factors from the selected model, and for a write these must be the edited
    // one's.
    selectEdited = 1;
    bool ok = true;
    for (const auto& row : jogging_transfer::kFirstSpeeds)
        WriteRow(*this, *paramTransfer, row, *m_drive, *m_edited, perParameter, verified, &ok);
    // The third speed's parameter stands for both further speeds: without it neither is written.
    if (paramTransfer->IsAvailable(jogging_transfer::kSpeed2)) {
        for (const auto& row : jogging_transfer::kFurtherSpeeds)
            WriteRow(*this, *paramTransfer, row, *m_drive, *m_edited, perParameter, verified, &ok);
    }
    for (const auto& row : jogging_transfer::kRamps)
        WriteRow(*this, *paramTransfer, row, *m_drive, *m_edited, perParameter, verified, &ok);
    if (perParameter)
        return ok;
    return paramTransfer->WriteParameterToDrive(WholeClassCode(jogging_transfer::kJoggingClass), verified);
}

bool JoggingTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    jogging_transfer::Settings& record = GetSelectedModel()->GetMotion().GetJogging();
    const bool fourSpeeds = paramTransfer->IsAvailable(jogging_transfer::kSpeed2);
    // The count is 4 when the third speed is available, else 2; then the record's further speeds
    // keep what they held.
    record.SetJogSpeedCount(fourSpeeds ? jogging_transfer::kFourSpeeds : jogging_transfer::kTwoSpeeds);
    for (const auto& row : jogging_transfer::kFirstSpeeds)
        ReadRow(*this, *paramTransfer, row, record);
    if (fourSpeeds) {
        for (const auto& row : jogging_transfer::kFurtherSpeeds)
            ReadRow(*this, *paramTransfer, row, record);
    }
    for (const auto& row : jogging_transfer::kRamps)
        ReadRow(*this, *paramTransfer, row, record);
    // Compares the two records whichever was filled: true means that they differ, not that the
    // read worked.
    return !m_drive->Equals(*m_edited);
}

bool JoggingTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(jogging_transfer::kJoggingClass), verified);
}

void JoggingTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

// A speed takes one factor of the loop rate, a ramp two and the jerk three. With a position scale
// of 0.001 and a rate of 1000 the results are 1, 1000 and 1000000. Any other code has the factor
// 1.
double JoggingTransfer::GetScale(int code)
{
    DriveModel& model = *GetSelectedModel();
    const double rate = LoopRateOf(model);
    const double position = model.GetSourceScale(kSlotPositionFeedback, jogging_transfer::kSharedSlots);
    if (jogging_transfer::IsSpeed(code))
        return position * rate;
    if (code == jogging_transfer::kAcceleration || code == jogging_transfer::kDeceleration)
        return position * rate * rate;
    if (code == jogging_transfer::kJerk)
        return position * rate * rate * rate;
    return 1.0;
}

const FixedPointFormat* JoggingTransfer::GetFormat(int code)
{
    return code >= jogging_transfer::kSpeed0 && code <= jogging_transfer::kSpeed3 ? GetFixedPointFormat(true, 32, 16)
                                                                                  : nullptr;
}

void JoggingTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    ScaledRange(*this, code, &r, &lo, &hi);
    // The minimum becomes one resolution step for the whole class, ramps and jerk included.
    if (code >= jogging_transfer::kSpeed0 && code <= jogging_transfer::kSpeed3)
        lo = r;
    // A maximum of 200 with a limit of 120 gives 120, while 80 stays 80. Ramps and jerk are not
    // capped.
    if (jogging_transfer::IsSpeed(code))
        hi = std::min(hi, GetSelectedModel()->GetMonitoring().GetVelocityIndication().GetMotorOverSpeedLimit());
    StoreRange(r, lo, hi, resolution, minimum, maximum);
}

// Reads the edited record whichever model is selected; a code without a row gives 0.
double JoggingTransfer::GetValue(int code, double displayFactor)
{
    const FieldRow<jogging_transfer::Settings>* row = jogging_transfer::FindRow(code);
    if (!row)
        return 0.0;
    return DisplayValue(*this, code, row->get(*m_edited), displayFactor);
}

}  // namespace qvx_drive
