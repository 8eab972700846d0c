/*
 * Hands the power bridge's live values to the shared status record base and supplies their scales.
 * The bus voltage is scaled from the board's over-voltage rating, and the other values from the
 * first value of the drive's record, so their scale changes as that value does.
 */
#include "app/model/transfer/PowerBridgeStatusTransfer.h"

#include "app/model/DriveModel.h"

#include <array>

namespace qvx_drive {

namespace {
namespace power_bridge_status_transfer {

constexpr int kPowerBridgeStatusClass = 0x07;
constexpr int kTransferClass = 34;
constexpr int kBusVoltage = 0x70000;

using Row = StatusRecordTransfer<PowerBridgeStatusSettings>::Row;

// A signed 16-bit word with 14 fraction bits covers -2 to just under 2 in steps of 1/16384.
constexpr std::array<Row, PowerBridgeStatusSettings::kValueCount> kRows = {{
    {0x70000, false, Format(true, 16, 14)},
    {0x70001, false, Format(true, 16, 14)},
    {0x70002, false, Format(true, 16, 14)},
    {0x70003, false, Format(true, 16, 14)},
    {0x70004, false, Format(true, 16, 14)},
}};

}  // namespace power_bridge_status_transfer
}  // namespace

PowerBridgeStatusTransfer::PowerBridgeStatusTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                                     DriveModel* editedModel_)
    : StatusRecordTransfer(
          paramTransfer_, driveModel_, editedModel_, &driveModel_->GetControl().GetPowerBridgeStatus(),
          &editedModel_->GetControl().GetPowerBridgeStatus(), power_bridge_status_transfer::kRows.data(),
          static_cast<int>(power_bridge_status_transfer::kRows.size()),
          power_bridge_status_transfer::kPowerBridgeStatusClass, power_bridge_status_transfer::kTransferClass)
{
}

double PowerBridgeStatusTransfer::GetScale(int code)
{
    if (RowIndex(code) < 0)
        return 1.0;
    // With an over-voltage rating of 400 the scale is 420. The rating comes from the drive's
    // model, whichever model is selected.
    if (code == power_bridge_status_transfer::kBusVoltage)
        return 1.05 * driveModel->GetPowerStage().GetPowerBoard().GetBusOverVoltage();
    return m_drive->GetValue(0);
}

double PowerBridgeStatusTransfer::GetScaleDivisor(int)
{
    return 1.0;
}

// Reads apply no factor, although GetScale returns other values for the same codes.
double PowerBridgeStatusTransfer::ReadFactor(int)
{
    return 1.0;
}

}  // namespace qvx_drive
