#include "app/model/transfer/VoltageIndicationTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/VoltageIndicationSettings.h"
#include "app/model/transfer/FieldTravel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <array>

namespace qvx_drive {

namespace {

constexpr int kTransferClass = 49;
constexpr int kVoltageClass = 0x1A;
constexpr int kOverVoltage = 0x1A0000;
constexpr int kUnderVoltage = 0x1A0001;
constexpr int kShuntThreshold = 0x1A0002;
constexpr int kShuntBits = 0x1A0003;
constexpr int kShuntResistanceCode = 0x1A0004;
constexpr int kShuntPowerCode = 0x1A0005;
constexpr int kShuntInductanceCode = 0x1A0006;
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

constexpr std::array<FieldRow<Settings>, 5> kRows = {kOver, kUnder, kNominal, kShunt, kThreshold};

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
    return code >= kOverVoltage && code <= kShuntThreshold;
}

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
    return GetTransferClassDependencies(kTransferClass, classes);
}

ShuntRecord* VoltageIndicationTransfer::ExternalShunt(DriveModel& model)
{
    return model.GetPowerStage().GetPowerBoard().GetShuntRecord(kExternalShunt);
}

bool VoltageIndicationTransfer::WriteToDrive(bool perParameter, bool verified)
{
    // The board's shunt record may come and go with its configuration, so
    // it is looked up at each write.
    ShuntRecord* driveShunt = ExternalShunt(*driveModel);
    ShuntRecord* editedShunt = ExternalShunt(*editedModel);
    const bool recordDiffers = m_drive != m_edited && !m_drive->Equals(*m_edited);
    const bool shuntDiffers =
        driveShunt && editedShunt && driveShunt != editedShunt && !driveShunt->Equals(*editedShunt);
    if (!recordDiffers && !shuntDiffers)
        return true;
    selectEdited = 1;
    bool ok = true;
    if (recordDiffers) {
        auto write = [&](const FieldRow<Settings>& row) {
            WriteRow(*this, *paramTransfer, row, *m_drive, *m_edited, perParameter, verified, &ok);
        };
        // The over-voltage limit first while it stays above the drive's
        // under-voltage limit.
        const bool overFirst = m_edited->GetOverVoltageLimit() > m_drive->GetUnderVoltageLimit();
        write(overFirst ? kOver : kUnder);
        write(overFirst ? kUnder : kOver);
        write(kNominal);
        write(kShunt);
        write(kThreshold);
    }
    if (shuntDiffers) {
        for (const auto& row : kShuntRows)
            WriteRow(*this, *paramTransfer, row, *driveShunt, *editedShunt, perParameter, verified, &ok);
    }

    if (perParameter)
        return ok;
    return paramTransfer->WriteParameterToDrive(WholeClassCode(kVoltageClass), verified);
}

bool VoltageIndicationTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    DriveModel& model = *GetSelectedModel();
    Settings& record = model.GetMonitoring().GetVoltageIndication();
    for (const auto& row : kRows)
        ReadRow(*this, *paramTransfer, row, record);
    if (ShuntRecord* shunt = ExternalShunt(model)) {
        for (const auto& row : kShuntRows)
            ReadRow(*this, *paramTransfer, row, *shunt);
    }
    return !m_drive->Equals(*m_edited);
}

bool VoltageIndicationTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(kVoltageClass), verified);
}

void VoltageIndicationTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
    ShuntRecord* driveShunt = ExternalShunt(*driveModel);
    ShuntRecord* editedShunt = ExternalShunt(*editedModel);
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
    case kNominalBus:
        r = 0.1;
        lo = board.GetBusUnderVoltage();
        hi = board.GetBusOverVoltage();
        break;
    case kOverVoltage:
    case kUnderVoltage:
        lo = board.GetBusUnderVoltage();
        hi = board.GetBusOverVoltage();
        break;
    case kShuntThreshold:
        lo = board.GetBusUnderVoltage();
        hi = board.GetBusOverVoltage() / 0.95;
        break;
    case kShuntResistanceCode:
    case kShuntPowerCode:
        lo = 1.0;
        break;
    case kShuntInductanceCode:
        lo = 0.0;
        hi = kMaximumInductance;
        break;
    default:
        break;
    }
    StoreRange(r, lo, hi, resolution, minimum, maximum);
}

double VoltageIndicationTransfer::GetValue(int code, double displayFactor)
{
    selectEdited = 1;
    if (code == kNominalBus)
        return m_edited->GetNominalBusVoltage();
    for (const auto& row : kRows) {
        if (row.code == code)
            return DisplayValue(*this, code, row.get(*m_edited), displayFactor);
    }
    const ShuntRecord* shunt = ExternalShunt(*editedModel);
    for (const auto& row : kShuntRows) {
        if (row.code == code)
            return shunt ? DisplayValue(*this, code, row.get(*shunt), displayFactor) : 0.0;
    }
    return 0.0;
}

double VoltageIndicationTransfer::GetScale(int code)
{
    if (IsLimitCode(code))
        return 1.05 * driveModel->GetPowerStage().GetPowerBoard().GetBusOverVoltage();
    return code == kShuntInductanceCode ? kMicro : 1.0;
}

double VoltageIndicationTransfer::GetScaleDivisor(int code)
{
    // The server takes the limits in volts: only the quantisation step comes
    // from the scale.
    return IsLimitCode(code) ? GetScale(code) : 1.0;
}

const FixedPointFormat* VoltageIndicationTransfer::GetFormat(int code)
{
    if (IsLimitCode(code))
        return GetFixedPointFormat(true, 16, 14);
    if (code >= kShuntResistanceCode && code <= kShuntInductanceCode)
        return GetFixedPointFormat(false, 16, 0);
    return nullptr;
}

}  // namespace qvx_drive
