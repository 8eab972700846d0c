/*
 * Supplies a drive's live position values to a view, with labels and units from one field table
 * and each number converted to the user's position unit. No settings pointer is kept, so Open has
 * nothing to check and just requests the transfer. There are no setters here, and Reload fetches
 * fresh values.
 */
#include "app/editors/PositionStatusPublisher.h"

#include <array>

#include "app/model/transfer/TransferManager.h"

namespace {
namespace position_status_publisher {

using Units = MotionSettingEditor::Units;
using Publisher = PositionStatusPublisher;

constexpr std::array<MotionSettingEditor::FieldRow, 6> kFields{{
    {Publisher::kMeasured, "Measured", Units::kPosition, "", Publisher::kMeasured},
    {Publisher::kTarget, "Target", Units::kPosition, "", Publisher::kTarget},
    {Publisher::kDemand, "Demand", Units::kPosition, "", Publisher::kDemand},
    {Publisher::kError, "Error", Units::kPosition, "", Publisher::kError},
    {Publisher::kSummationInput, "Summation Input", Units::kPosition, "", Publisher::kSummationInput},
    {Publisher::kSummationOffset, "Summation Offset", Units::kPosition, "", Publisher::kSummationOffset},
}};

}  // namespace position_status_publisher
}  // namespace

bool PositionStatusPublisher::Open()
{
    EnsureTransfers({kTransferClass});
    return true;
}

bool PositionStatusPublisher::GetFieldLabel(int field, std::string& text)
{
    return LabelOf(position_status_publisher::kFields, field, text);
}

bool PositionStatusPublisher::GetFieldUnits(int field, std::string& text)
{
    return UnitsOf(position_status_publisher::kFields, field, text);
}

int PositionStatusPublisher::GetTransferId(int)
{
    // All the fields travel in one class, so the id does not matter.
    return kTransferClass;
}

double PositionStatusPublisher::ToDisplay(int, double value)
{
    // The demand carries the position label like the others, so it is
    // converted like them.
    return ToUser(0, value);
}

bool PositionStatusPublisher::GetDouble(int field, double& value)
{
    // Ids outside the table are refused before anything is read.
    if (FindField(position_status_publisher::kFields, field) == nullptr) {
        return false;
    }
    return ReadDisplayed(field, value);
}

bool PositionStatusPublisher::Reload()
{
    // A missing manager or a failed first read ends the reload here, so neither the revert nor the
    // drive read below is started.
    if (transferManager == nullptr || !transferManager->ReadTransfer(kTransferClass, 0)) {
        return false;
    }
    transferManager->RevertTransfer(kTransferClass);
    return transferManager->ReadFromDrive(kTransferClass, false);
}
