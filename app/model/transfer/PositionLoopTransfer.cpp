/*
 * Carries two sets of position loop gains, plus two values they share, between the parameter
 * server and the drive and edited models. The shared values travel through gain set 0 and are then
 * copied to set 1, so that comparing the sets does not report a difference the drive cannot hold.
 * The stop deceleration has a code outside the loop's class, so block reads and writes need a
 * second call for it. Scales depend on the loop rate of the selected model, which selectEdited
 * chooses.
 */
#include "app/model/transfer/PositionLoopTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/PositionLoopSettings.h"
#include "app/model/transfer/FieldTravel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <array>

namespace qvx_drive {

namespace {
namespace position_loop_transfer {

constexpr int kTransferClass = 31;
constexpr int kPositionLoopClass = 0x01;
constexpr int kDecayRate = 0x10006;
constexpr int kStopDeceleration = 0x440002;

using Settings = PositionLoopSettings;

// One gain set's option and gains, in the order they are written.
using GainRows = std::array<FieldRow<Settings>, 6>;

// The five gains take consecutive codes from first on, while the option has a code of its own. For
// set 1, first is 0x10007, so the acceleration feed-forward gain lands on 0x1000B. Reordering the
// gains would bind them to the wrong codes.
constexpr GainRows GainSetRows(int option, int first)
{
    return {
        Row<&Settings::GetGainSetOption, &Settings::SetGainSetOption>(option, Travel::kInt),
        Row<&Settings::GetProportionalGain, &Settings::SetProportionalGain>(first, Travel::kDouble),
        Row<&Settings::GetIntegralGain, &Settings::SetIntegralGain>(first + 1, Travel::kDouble),
        Row<&Settings::GetDerivativeGain, &Settings::SetDerivativeGain>(first + 2, Travel::kDouble),
        Row<&Settings::GetVelocityFeedForwardGain, &Settings::SetVelocityFeedForwardGain>(first + 3, Travel::kDouble),
        Row<&Settings::GetAccelerationFeedForwardGain, &Settings::SetAccelerationFeedForwardGain>(first + 4,
                                                                                                  Travel::kDouble),
    };
}

constexpr std::array<GainRows, 2> kGainSets = {GainSetRows(0x1000C, 0x10000), GainSetRows(0x1000D, 0x10007)};

// Compared and sent through the accessor that reads a rate outside 0 to 1 as 0.
constexpr FieldRow<Settings> kDecayRow =
    Row<&Settings::GetIntegratorDecayRate, &Settings::SetIntegratorDecayRate>(kDecayRate, Travel::kDouble);
// The code belongs to class 0x44, not to class 0x01 like the other rows, so a transfer of the
// whole loop class leaves it out.
constexpr FieldRow<Settings> kStopRow =
    Row<&Settings::GetStopDeceleration, &Settings::SetStopDeceleration>(kStopDeceleration, Travel::kDouble);

// Groups the gains by how the loop rate enters their scale: integral gains are multiplied by it,
// derivative gains divided by it, and acceleration feed-forward gains divided by its square.
// Proportional gains do not depend on it.
enum class GainKind { kNone, kProportional, kIntegral, kDerivative, kAccelerationFeedForward };

// Both gain sets map to the same kinds. Velocity feed-forward, the fourth gain of a set, counts as
// derivative because it scales with the rate in the same way: 0x1000A is 0x10007 + 3 and gives
// kDerivative.
GainKind KindOf(int code)
{
    switch (code) {
    case 0x10000:
    case 0x10007:
        return GainKind::kProportional;
    case 0x10001:
    case 0x10008:
        return GainKind::kIntegral;
    case 0x10002:
    case 0x10003:
    case 0x10009:
    case 0x1000A:
        return GainKind::kDerivative;
    case 0x10004:
    case 0x1000B:
        return GainKind::kAccelerationFeedForward;
    default:
        return GainKind::kNone;
    }
}

// The row of a code and the gain set it belongs to; null for a code without a field.
const FieldRow<Settings>* FindRow(int code, int* gainSet)
{
    // The returned pointer leads into constant tables and stays valid. The two shared rows report
    // gain set 0, which is the copy that is read and written.
    for (int set = 0; set < 2; ++set) {
        for (const auto& row : kGainSets[static_cast<std::size_t>(set)]) {
            if (row.code == code) {
                *gainSet = set;
                return &row;
            }
        }
    }
    *gainSet = 0;
    if (code == kDecayRate)
        return &kDecayRow;
    if (code == kStopDeceleration)
        return &kStopRow;
    return nullptr;
}

}  // namespace position_loop_transfer
}  // namespace

PositionLoopTransfer::PositionLoopTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                           DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_)
{
    // Both gain sets must exist in both models, since their pointers are followed without a test.
    // The models must also outlive this object.
    for (int set = 0; set < 2; ++set) {
        m_drive[set] = &driveModel_->GetControl().GetGainSet(set)->GetPositionLoop();
        m_edited[set] = &editedModel_->GetControl().GetGainSet(set)->GetPositionLoop();
    }
}

int PositionLoopTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(position_loop_transfer::kTransferClass, classes);
}

// Works on the model that selectEdited names, so set that first. Reads and writes both end their
// row work with this call; without it set 1 would keep old shared values and could differ from the
// other model for no real edit.
void PositionLoopTransfer::CopySharedToSet1()
{
    ControlSection& control = GetSelectedModel()->GetControl();
    const position_loop_transfer::Settings& set0 = control.GetGainSet(0)->GetPositionLoop();
    position_loop_transfer::Settings& set1 = control.GetGainSet(1)->GetPositionLoop();
    set1.SetDecayRateAvailable(set0.GetDecayRateAvailable());
    set1.SetIntegratorDecayRate(set0.GetIntegratorDecayRate());
    set1.SetStopDeceleration(set0.GetStopDeceleration());
}

bool PositionLoopTransfer::WriteToDrive(bool perParameter, bool verified)
{
    // Both pairs must be the same objects before the write is skipped, so one separate gain set is
    // enough to go on.
    if (m_drive[0] == m_edited[0] && m_drive[1] == m_edited[1])
        return true;
    // The drive's records are not refreshed here. The comparison uses what the last
    // ReadIntoModel(0) stored, so a caller that needs current values reads first.
    selectEdited = 1;
    bool ok = true;
    for (const auto& row : position_loop_transfer::kGainSets[0])
        WriteRow(*this, *paramTransfer, row, *m_drive[0], *m_edited[0], perParameter, verified, &ok);
    // The availability stored by the last read decides whether the rate is sent, so a drive
    // without the parameter gets no write for it.
    if (m_drive[0]->GetDecayRateAvailable())
        WriteRow(*this, *paramTransfer, position_loop_transfer::kDecayRow, *m_drive[0], *m_edited[0], perParameter,
                 verified, &ok);
    WriteRow(*this, *paramTransfer, position_loop_transfer::kStopRow, *m_drive[0], *m_edited[0], perParameter, verified,
             &ok);
    for (const auto& row : position_loop_transfer::kGainSets[1])
        WriteRow(*this, *paramTransfer, row, *m_drive[1], *m_edited[1], perParameter, verified, &ok);
    CopySharedToSet1();

    if (perParameter)
        return ok;
    const bool blockWritten =
        paramTransfer->WriteParameterToDrive(WholeClassCode(position_loop_transfer::kPositionLoopClass), verified);
    // Runs even when the block write failed, because both results are taken before they are
    // combined. Joining the calls directly with && would skip this one after a failure.
    const bool stopWritten = paramTransfer->WriteParameterToDrive(position_loop_transfer::kStopDeceleration, false);
    return blockWritten && stopWritten;
}

bool PositionLoopTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    ControlSection& control = GetSelectedModel()->GetControl();
    position_loop_transfer::Settings& set0 = control.GetGainSet(0)->GetPositionLoop();
    position_loop_transfer::Settings& set1 = control.GetGainSet(1)->GetPositionLoop();
    for (const auto& row : position_loop_transfer::kGainSets[0])
        ReadRow(*this, *paramTransfer, row, set0);
    // Availability is stored before the rate is read because WriteToDrive and the copy to set 1
    // rely on it later. When the parameter is absent, its row is not read.
    set0.SetDecayRateAvailable(paramTransfer->IsAvailable(position_loop_transfer::kDecayRate));
    if (set0.GetDecayRateAvailable())
        ReadRow(*this, *paramTransfer, position_loop_transfer::kDecayRow, set0);
    ReadRow(*this, *paramTransfer, position_loop_transfer::kStopRow, set0);
    for (const auto& row : position_loop_transfer::kGainSets[1])
        ReadRow(*this, *paramTransfer, row, set1);
    CopySharedToSet1();
    // True means that the drive and edited models differ in at least one gain set. It says nothing
    // about whether the parameters could be read.
    return !m_drive[0]->Equals(*m_edited[0]) || !m_drive[1]->Equals(*m_edited[1]);
}

bool PositionLoopTransfer::ReadFromDrive(bool verified)
{
    // A failed class read ends the fetch, so the stop deceleration is not requested after it.
    if (!paramTransfer->ReadParameterFromDrive(WholeClassCode(position_loop_transfer::kPositionLoopClass), verified))
        return false;
    return paramTransfer->ReadParameterFromDrive(position_loop_transfer::kStopDeceleration, false);
}

void PositionLoopTransfer::RevertEdits()
{
    // Restores both sets, which also brings back the shared values held in each.
    for (int set = 0; set < 2; ++set)
        m_edited[set]->CopyFrom(*m_drive[set]);
}

void PositionLoopTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    ScaledRange(*this, code, &r, &lo, &hi);
    // Gains and the decay rate start at 0. The two spans leave out 0x10005 as well as the options
    // at 0x1000C and 0x1000D, which keep the lower bound from ScaledRange. For the stop
    // deceleration the minimum becomes one resolution step.
    if ((code >= 0x10000 && code <= 0x10004) || (code >= position_loop_transfer::kDecayRate && code <= 0x1000B))
        lo = 0.0;
    else if (code == position_loop_transfer::kStopDeceleration)
        lo = r;  // the deceleration is never 0
    StoreRange(r, lo, hi, resolution, minimum, maximum);
}

double PositionLoopTransfer::GetValue(int code, double displayFactor)
{
    selectEdited = 1;
    int set = 0;
    const FieldRow<position_loop_transfer::Settings>* row = position_loop_transfer::FindRow(code, &set);
    if (!row)
        return 0.0;
    // For the shared codes set is 0, so the value shown comes from gain set 0 of the edited model.
    return DisplayValue(*this, code, row->get(*m_edited[set]), displayFactor);
}

// With a loop rate of 4000, an integral gain scales by 4000, a derivative gain by 0.00025 and an
// acceleration feed-forward gain by 1 / 16000000. The rate must not be 0, as it is used as a
// divisor.
double PositionLoopTransfer::GetScale(int code)
{
    const double rate = LoopRateOf(*GetSelectedModel());
    switch (position_loop_transfer::KindOf(code)) {
    case position_loop_transfer::GainKind::kIntegral:
        return rate;
    case position_loop_transfer::GainKind::kDerivative:
        return 1.0 / rate;
    case position_loop_transfer::GainKind::kAccelerationFeedForward:
        return 1.0 / (rate * rate);
    default:
        break;
    }
    // A deceleration is a position per time squared, so going from loop periods to seconds
    // multiplies the position scale by the rate twice.
    if (code == position_loop_transfer::kStopDeceleration)
        return GetSelectedModel()->GetSourceScale(kSlotPositionFeedback, 2) * rate * rate;
    return 1.0;
}

// Takes the squared rate out of the stop deceleration's scale again. With a position scale of
// 0.001 and a rate of 4000, GetScale gives 16000 and this gives 16000000, and their quotient is
// 0.001. The two methods must change together.
double PositionLoopTransfer::GetScaleDivisor(int code)
{
    if (code != position_loop_transfer::kStopDeceleration)
        return 1.0;
    const double rate = LoopRateOf(*GetSelectedModel());
    return rate * rate;
}

const FixedPointFormat* PositionLoopTransfer::GetFormat(int code)
{
    // With 32 fraction bits in a signed 32-bit word, the raw value lies between -0.5 and just
    // under 0.5.
    if (code == 0x10000 || code == 0x10007 || code == position_loop_transfer::kStopDeceleration)
        return GetFixedPointFormat(true, 32, 32);
    switch (position_loop_transfer::KindOf(code)) {
    case position_loop_transfer::GainKind::kIntegral:
        // More fraction bits than word bits is intended for small numbers: the largest raw value
        // is just under 2^31 / 2^41, about 0.00098. The 28 bits used below reach just under 8.
        return GetFixedPointFormat(true, 32, 41);
    case position_loop_transfer::GainKind::kDerivative:
    case position_loop_transfer::GainKind::kAccelerationFeedForward:
        return GetFixedPointFormat(true, 32, 28);
    default:
        break;
    }
    // The gain set options are plain integers and end here with null, like unknown codes.
    return code == position_loop_transfer::kDecayRate ? GetFixedPointFormat(true, 32, 16) : nullptr;
}

}  // namespace qvx_drive
