/*
 * Ties parameter codes to model fields through tables of field rows, so that writing, reading and
 * display run over rows instead of spelling out fields. Two records are involved: the voltage
 * indication record, held by pointer from construction, and the power board's external shunt
 * record, looked up when needed because it may be absent. ReadFromDrive fetches the parameters,
 * and ReadIntoModel then moves them into the chosen model. Edits leave through WriteToDrive or are
 * dropped by RevertEdits. Ranges and scales come from the drive model's power board, so they do
 * not depend on pending edits.
 */
#include "app/model/transfer/VoltageIndicationTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/VoltageIndicationSettings.h"
#include "app/model/transfer/FieldTravel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <array>

namespace qvx_drive {

namespace {
namespace voltage_indication_transfer {

constexpr int kTransferClass = 49;
constexpr int kVoltageClass = 0x1A;
constexpr int kOverVoltage = 0x1A0000;
constexpr int kUnderVoltage = 0x1A0001;
constexpr int kShuntThreshold = 0x1A0002;
constexpr int kShuntBits = 0x1A0003;
constexpr int kShuntResistanceCode = 0x1A0004;
constexpr int kShuntPowerCode = 0x1A0005;
constexpr int kShuntInductanceCode = 0x1A0006;
// This code lies outside the 0x1A group, so IsLimitCode rejects it and the nominal voltage gets
// scale 1 and no fixed-point format.
constexpr int kNominalBus = 0x240000;
constexpr int kExternalShunt = 2;
// The drive holds the inductance in microhenries.
constexpr double kMicro = 0.000001;
constexpr double kMaximumInductance = 0.001;

using Settings = VoltageIndicationSettings;

constexpr auto kOver =
    Row<&Settings::GetOverVoltageLimit, &Settings::SetOverVoltageLimit>(kOverVoltage, Travel::kDouble);
constexpr auto kUnder =
    Row<&Settings::GetUnderVoltageLimit, &Settings::SetUnderVoltageLimit>(kUnderVoltage, Travel::kDouble);
constexpr auto kNominal =
    Row<&Settings::GetNominalBusVoltage, &Settings::SetNominalBusVoltage>(kNominalBus, Travel::kFloat);
// Both shunt flags travel as one integer: bit 0 internal, bit 1 external.
constexpr auto kShunt = Row<&Settings::GetShuntBits, &Settings::SetShuntBits>(kShuntBits, Travel::kInt);
constexpr auto kThreshold =
    Row<&Settings::GetShuntEnableThreshold, &Settings::SetShuntEnableThreshold>(kShuntThreshold, Travel::kDouble);

// Used for reading and for lookup by code. WriteToDrive names the rows one by one instead, because
// the order of the two limits depends on their values.
constexpr std::array<FieldRow<Settings>, 5> kRows = {kOver, kUnder, kNominal, kShunt, kThreshold};

// Index is a template parameter, so the two lambdas need no capture to know which value of the
// record they serve.
template <int Index>
constexpr FieldRow<ShuntRecord> ShuntRow(int code)
{
    return {code, Travel::kUnsignedCount, [](const ShuntRecord& r) { return r.GetValue(Index); },
            [](ShuntRecord& r, double value) { r.SetValue(Index, value); }};
}

// Power, resistance, inductance, in the order they are written.
constexpr std::array<FieldRow<ShuntRecord>, 3> kShuntRows = {
    ShuntRow<VoltageIndicationTransfer::kShuntPower>(kShuntPowerCode),
    ShuntRow<VoltageIndicationTransfer::kShuntResistance>(kShuntResistanceCode),
    ShuntRow<VoltageIndicationTransfer::kShuntInductance>(kShuntInductanceCode),
};

bool IsLimitCode(int code)
{
    // Relies on the over-voltage, under-voltage and shunt threshold codes being consecutive
    // (0x1A0000 to 0x1A0002); a code inserted between them would take on the limits' scale and
    // format.
    return code >= kOverVoltage && code <= kShuntThreshold;
}

}  // namespace voltage_indication_transfer
}  // namespace

VoltageIndicationTransfer::VoltageIndicationTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                                     DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetMonitoring().GetVoltageIndication()),
      m_edited(&editedModel_->GetMonitoring().GetVoltageIndication())
{
}

int VoltageIndicationTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(voltage_indication_transfer::kTransferClass, classes);
}

ShuntRecord* VoltageIndicationTransfer::ExternalShunt(DriveModel& model)
{
    return model.GetPowerStage().GetPowerBoard().GetShuntRecord(voltage_indication_transfer::kExternalShunt);
}

bool VoltageIndicationTransfer::WriteToDrive(bool perParameter, bool verified)
{
    // The board's shunt record may come and go with its configuration, so
    // it is looked up at each write.
    ShuntRecord* driveShunt = ExternalShunt(*driveModel);
    ShuntRecord* editedShunt = ExternalShunt(*editedModel);
    // The address test covers a transfer built with the same model on both sides, where there is
    // nothing to compare or send.
    const bool recordDiffers = m_drive != m_edited && !m_drive->Equals(*m_edited);
    const bool shuntDiffers =
        driveShunt && editedShunt && driveShunt != editedShunt && !driveShunt->Equals(*editedShunt);
    if (!recordDiffers && !shuntDiffers)
        return true;
    selectEdited = 1;
    bool ok = true;
    if (recordDiffers) {
        auto write = [&](const FieldRow<voltage_indication_transfer::Settings>& row) {
            WriteRow(*this, *paramTransfer, row, *m_drive, *m_edited, perParameter, verified, &ok);
        };
        // The over-voltage limit first while it stays above the drive's
        // under-voltage limit.
        const bool overFirst = m_edited->GetOverVoltageLimit() > m_drive->GetUnderVoltageLimit();
        // Keeps the pair ordered between the two writes. With 20/60 V in the drive and 70/90 V
        // edited, 90 > 20 sends the over-voltage limit first, passing through 20/90; the other
        // order would pass through 70/60. With 5/15 V edited, 15 > 20 fails and the under-voltage
        // limit goes first, passing through 5/60.
        write(overFirst ? voltage_indication_transfer::kOver : voltage_indication_transfer::kUnder);
        write(overFirst ? voltage_indication_transfer::kUnder : voltage_indication_transfer::kOver);
        write(voltage_indication_transfer::kNominal);
        write(voltage_indication_transfer::kShunt);
        write(voltage_indication_transfer::kThreshold);
    }
    if (shuntDiffers) {
        // Both pointers are known to be non-null here, since shuntDiffers requires it.
        for (const auto& row : voltage_indication_transfer::kShuntRows)
            WriteRow(*this, *paramTransfer, row, *driveShunt, *editedShunt, perParameter, verified, &ok);
    }

    if (perParameter)
        return ok;
    // One write of the whole class follows the rows in this mode, and its result is the one
    // returned.
    return paramTransfer->WriteParameterToDrive(WholeClassCode(voltage_indication_transfer::kVoltageClass), verified);
}

bool VoltageIndicationTransfer::ReadIntoModel(int select)
{
    // The choice stays in selectEdited after the call and decides which model GetSelectedModel
    // returns on the next line.
    selectEdited = select;
    DriveModel& model = *GetSelectedModel();
    voltage_indication_transfer::Settings& record = model.GetMonitoring().GetVoltageIndication();
    for (const auto& row : voltage_indication_transfer::kRows)
        ReadRow(*this, *paramTransfer, row, record);
    // A model whose board has no external shunt skips these rows; the other fields are read all
    // the same.
    if (ShuntRecord* shunt = ExternalShunt(model)) {
        for (const auto& row : voltage_indication_transfer::kShuntRows)
            ReadRow(*this, *paramTransfer, row, *shunt);
    }
    return !m_drive->Equals(*m_edited);
}

bool VoltageIndicationTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(voltage_indication_transfer::kVoltageClass), verified);
}

void VoltageIndicationTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
    ShuntRecord* driveShunt = ExternalShunt(*driveModel);
    ShuntRecord* editedShunt = ExternalShunt(*editedModel);
    // Copies only between two distinct records; when either board lacks one, there is no
    // counterpart to restore from.
    if (driveShunt && editedShunt && driveShunt != editedShunt)
        editedShunt->CopyFrom(*driveShunt);
}

void VoltageIndicationTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    ScaledRange(*this, code, &r, &lo, &hi);
    const PowerBoard& board = driveModel->GetPowerStage().GetPowerBoard();
    switch (code) {
    // The nominal voltage has no fixed-point format to derive a step from, so step and bounds are
    // all set here.
    case voltage_indication_transfer::kNominalBus:
        r = 0.1;
        lo = board.GetBusUnderVoltage();
        hi = board.GetBusOverVoltage();
        break;
    case voltage_indication_transfer::kOverVoltage:
    case voltage_indication_transfer::kUnderVoltage:
        lo = board.GetBusUnderVoltage();
        hi = board.GetBusOverVoltage();
        break;
    case voltage_indication_transfer::kShuntThreshold:
        lo = board.GetBusUnderVoltage();
        // The threshold may lie above the board's over-voltage value: a board value of 76 V gives
        // 76 / 0.95 = 80 V.
        hi = board.GetBusOverVoltage() / 0.95;
        break;
    case voltage_indication_transfer::kShuntResistanceCode:
    case voltage_indication_transfer::kShuntPowerCode:
        // Only the lower bound is replaced, which excludes 0; step and upper bound stay as
        // ScaledRange worked them out.
        lo = 1.0;
        break;
    case voltage_indication_transfer::kShuntInductanceCode:
        lo = 0.0;
        hi = voltage_indication_transfer::kMaximumInductance;
        break;
    default:
        break;
    }
    StoreRange(r, lo, hi, resolution, minimum, maximum);
}

double VoltageIndicationTransfer::GetValue(int code, double displayFactor)
{
    selectEdited = 1;
    // Must stay ahead of the loop: kRows holds this code too, and the loop would pass the value
    // through DisplayValue and displayFactor.
    if (code == voltage_indication_transfer::kNominalBus)
        return m_edited->GetNominalBusVoltage();
    for (const auto& row : voltage_indication_transfer::kRows) {
        if (row.code == code)
            return DisplayValue(*this, code, row.get(*m_edited), displayFactor);
    }
    const ShuntRecord* shunt = ExternalShunt(*editedModel);
    for (const auto& row : voltage_indication_transfer::kShuntRows) {
        if (row.code == code)
            return shunt ? DisplayValue(*this, code, row.get(*shunt), displayFactor) : 0.0;
    }
    return 0.0;
}

double VoltageIndicationTransfer::GetScale(int code)
{
    // Five percent above the board's over-voltage value: 100 V gives a scale of 105.
    // GetScaleDivisor returns the same number for these codes, so the two cancel.
    if (voltage_indication_transfer::IsLimitCode(code))
        return 1.05 * driveModel->GetPowerStage().GetPowerBoard().GetBusOverVoltage();
    // An inductance of 500 in the drive stands for 0.0005 H, and the upper bound of 0.001 H
    // corresponds to 1000.
    return code == voltage_indication_transfer::kShuntInductanceCode ? voltage_indication_transfer::kMicro : 1.0;
}

double VoltageIndicationTransfer::GetScaleDivisor(int code)
{
    // The server takes the limits in volts: only the quantisation step comes
    // from the scale.
    return voltage_indication_transfer::IsLimitCode(code) ? GetScale(code) : 1.0;
}

const FixedPointFormat* VoltageIndicationTransfer::GetFormat(int code)
{
    // Limits use a signed format and the shunt values an unsigned one. The shunt bits and the
    // nominal voltage match neither test and get null.
    if (voltage_indication_transfer::IsLimitCode(code))
        return GetFixedPointFormat(true, 16, 14);
    if (code >= voltage_indication_transfer::kShuntResistanceCode &&
        code <= voltage_indication_transfer::kShuntInductanceCode)
        return GetFixedPointFormat(false, 16, 0);
    return nullptr;
}

}  // namespace qvx_drive
