/*
 * Supplies the parameter table and the scaling for the live current-loop values, while the
 * StatusRecordTransfer base does the moving of the data. The constructor hands the base both
 * status records, the table and the class numbers. Angles get a fixed scale and the other values
 * take the scale of the current feedback source.
 */
#include "app/model/transfer/CurrentStatusTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/SourceSlotInfo.h"

#include <array>
#include <numbers>

namespace qvx_drive {

namespace {
namespace current_status_transfer {

constexpr int kCurrentStatusClass = 0x02;
constexpr int kTransferClass = 12;
constexpr int kSharedSlots = 2;
// Half a turn is 32768 counts, so 16384 counts are pi/2 and the largest unsigned count, 65535, is
// just under 2 pi.
constexpr double kAngleScale = std::numbers::pi / 32768.0;  // a 16-bit electrical angle in radians

using Row = StatusRecordTransfer<CurrentStatusSettings>::Row;

// In record order.
constexpr std::array<Row, CurrentStatusSettings::kValueCount> kRows = {{
    {0x20002, false, Format(true, 16, 14)}, {0x20000, false, Format(true, 32, 16)},
    {0x20001, false, Format(true, 16, 14)}, {0x20003, false, Format(true, 16, 14)},
    {0x20006, false, Format(true, 16, 14)}, {0x20004, false, Format(true, 32, 16)},
    {0x20005, false, Format(true, 16, 14)}, {0x20007, false, Format(true, 16, 14)},
    {0x2000E, false, Format(true, 16, 14)}, {0x2000C, false, Format(true, 32, 16)},
    {0x2000D, false, Format(true, 16, 14)}, {0x2000F, false, Format(true, 16, 14)},
    {0x20011, false, Format(true, 32, 16)}, {0x20012, false, Format(true, 32, 16)},
    {0x20009, false, Format(true, 16, 14)}, {0x2000A, false, Format(true, 16, 14)},
    {0x2000B, false, Format(false, 16, 0)}, {0x20010, false, Format(false, 16, 0)},
    {0x20008, false, Format(true, 32, 16)},
}};

}  // namespace current_status_transfer
}  // namespace

CurrentStatusTransfer::CurrentStatusTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                             DriveModel* editedModel_)
    : StatusRecordTransfer(paramTransfer_, driveModel_, editedModel_, &driveModel_->GetControl().GetCurrentStatus(),
                           &editedModel_->GetControl().GetCurrentStatus(), current_status_transfer::kRows.data(),
                           static_cast<int>(current_status_transfer::kRows.size()),
                           current_status_transfer::kCurrentStatusClass, current_status_transfer::kTransferClass)
{
}

double CurrentStatusTransfer::GetScale(int code)
{
    // A code outside the table gets the neutral scale.
    if (RowIndex(code) < 0)
        return 1.0;
    // These two are the rows with an unsigned 16-bit format and no fraction bits, the angles.
    if (code == 0x2000B || code == 0x20010)
        return current_status_transfer::kAngleScale;
    // The scale is looked up at each call, so it follows the selected model's present current
    // feedback.
    return GetSelectedModel()->GetSourceScale(kSlotCurrentFeedback, current_status_transfer::kSharedSlots);
}

double CurrentStatusTransfer::GetScaleDivisor(int code)
{
    // Equal to the scale, so that the two cancel and leave the stored value unscaled.
    return GetScale(code);
}

// Scale and divisor are equal: the value is stored as the server holds it,
// without the division that a current feedback scale of 0 would turn into NaN.
double CurrentStatusTransfer::ReadFactor(int)
{
    return 1.0;
}

}  // namespace qvx_drive
