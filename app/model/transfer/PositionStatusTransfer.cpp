/*
 * Describes the live position values to the shared status record base, which gets the row table
 * and both records through the constructor. This class adds the scaling: each known code uses the
 * position feedback scale of the selected model, both for conversion and as the factor applied on
 * reading.
 */
#include "app/model/transfer/PositionStatusTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/SourceSlotInfo.h"

#include <array>

namespace qvx_drive {

namespace {
namespace position_status_transfer {

constexpr int kPositionStatusClass = 0x3B;
constexpr int kTransferClass = 32;
constexpr int kSharedSlots = 2;

using Row = StatusRecordTransfer<StatusWindowSettings>::Row;

// The size comes from the settings type, so a surplus row does not compile, but a missing one
// leaves an empty row at the end.
constexpr std::array<Row, StatusWindowSettings::kValueCount> kRows = {{
    {0x3B0000, true, Format(true, 32, 0)},
    {0x3B0001, true, Format(true, 32, 0)},
    {0x3B0002, true, Format(true, 32, 0)},
    {0x3B0003, true, Format(true, 32, 0)},
    {0x3B0004, true, Format(true, 32, 0)},
    {0x3B0005, true, Format(true, 32, 0)},
    {0x3B0006, true, Format(true, 32, 0)},
}};

}  // namespace position_status_transfer
}  // namespace

PositionStatusTransfer::PositionStatusTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                               DriveModel* editedModel_)
    : StatusRecordTransfer(paramTransfer_, driveModel_, editedModel_, &driveModel_->GetControl().GetPositionStatus(),
                           &editedModel_->GetControl().GetPositionStatus(), position_status_transfer::kRows.data(),
                           static_cast<int>(position_status_transfer::kRows.size()),
                           position_status_transfer::kPositionStatusClass, position_status_transfer::kTransferClass)
{
}

double PositionStatusTransfer::GetScale(int code)
{
    // The scale applies to codes in the table only; others pass unchanged.
    if (RowIndex(code) < 0)
        return 1.0;
    return GetSelectedModel()->GetSourceScale(kSlotPositionFeedback, position_status_transfer::kSharedSlots);
}

double PositionStatusTransfer::GetScaleDivisor(int)
{
    return 1.0;
}

// Follows GetScale, so a change to the scaling there also changes what a read stores.
double PositionStatusTransfer::ReadFactor(int code)
{
    return GetScale(code);
}

}  // namespace qvx_drive
