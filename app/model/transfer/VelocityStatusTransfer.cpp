#include "app/model/transfer/VelocityStatusTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/SourceSlotInfo.h"

#include <array>

namespace qvx_drive {

namespace {
namespace velocity_status_transfer {

constexpr int kVelocityStatusClass = 0x32;
constexpr int kTransferClass = 48;
constexpr int kSharedSlots = 2;

using Row = StatusRecordTransfer<StatusWindowSettings>::Row;

constexpr std::array<Row, StatusWindowSettings::kValueCount> kRows = {{
    {0x320000, false, Format(true, 32, 16)},
    {0x320001, false, Format(true, 32, 16)},
    {0x320002, false, Format(true, 32, 16)},
    {0x320003, false, Format(true, 32, 16)},
    {0x320004, false, Format(true, 32, 16)},
    {0x320005, false, Format(true, 32, 16)},
    {0x320006, false, Format(true, 32, 16)},
}};

}  // namespace velocity_status_transfer
}  // namespace

VelocityStatusTransfer::VelocityStatusTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                               DriveModel* editedModel_)
    : StatusRecordTransfer(paramTransfer_, driveModel_, editedModel_, &driveModel_->GetControl().GetVelocityStatus(),
                           &editedModel_->GetControl().GetVelocityStatus(), velocity_status_transfer::kRows.data(),
                           static_cast<int>(velocity_status_transfer::kRows.size()),
                           velocity_status_transfer::kVelocityStatusClass, velocity_status_transfer::kTransferClass)
{
}

// Velocities travel per loop sample: the loop rate is half the switching
// frequency of the selected model's power board.
double VelocityStatusTransfer::GetScale(int code)
{
    if (RowIndex(code) < 0)
        return 1.0;
    return ReadFactor(code) * GetScaleDivisor(code);
}

double VelocityStatusTransfer::GetScaleDivisor(int code)
{
    if (RowIndex(code) < 0)
        return 1.0;
    return GetSelectedModel()->GetPowerStage().GetPowerBoard().GetSwitchingFrequency() / 2.0;
}

// Scale over divisor: the velocity feedback scale, whatever the loop rate
// (which is 0 until the power board has been read).
double VelocityStatusTransfer::ReadFactor(int)
{
    return GetSelectedModel()->GetSourceScale(kSlotVelocityFeedback, velocity_status_transfer::kSharedSlots);
}

}  // namespace qvx_drive
