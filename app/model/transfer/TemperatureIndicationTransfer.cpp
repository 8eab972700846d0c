/*
 * Transfers two temperature levels and two thermistor resistances between the parameter server and
 * the monitoring records of the drive and edited models. A write first refreshes the drive record
 * from the server, compares it with the edits and then writes the rows in an order that keeps the
 * disable level above the enable level. Levels are handled in degrees Celsius throughout, and the
 * conversion to the working unit happens only when a value is fetched for display. The range
 * limits come from fixed bounds and the motor's maximum temperature.
 */
#include "app/model/transfer/TemperatureIndicationTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/TemperatureIndicationSettings.h"
#include "app/model/transfer/FieldTravel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <algorithm>
#include <array>

namespace qvx_drive {

namespace {
namespace temperature_indication_transfer {

constexpr int kTransferClass = 41;
constexpr int kTemperatureClass = 0x1B;
constexpr int kDisableLevel = 0x1B0002;
constexpr int kEnableLevel = 0x1B0003;
constexpr int kEnableResistance = 0x1B0004;
constexpr int kDisableResistance = 0x1B0005;
constexpr double kAbsoluteZero = -273.0;
constexpr double kMaximumResistance = 5000.0;

using Settings = TemperatureIndicationSettings;

constexpr auto kDisable =
    Row<&Settings::GetExternalDisableLevel, &Settings::SetExternalDisableLevel>(kDisableLevel, Travel::kDouble);
constexpr auto kEnable =
    Row<&Settings::GetExternalEnableLevel, &Settings::SetExternalEnableLevel>(kEnableLevel, Travel::kDouble);
constexpr auto kDisableOhms = Row<&Settings::GetThermistorDisableResistance, &Settings::SetThermistorDisableResistance>(
    kDisableResistance, Travel::kInt);
constexpr auto kEnableOhms = Row<&Settings::GetThermistorEnableResistance, &Settings::SetThermistorEnableResistance>(
    kEnableResistance, Travel::kInt);

// This order serves reading only; WriteToDrive names the rows itself because its order depends on
// the values.
constexpr std::array<FieldRow<Settings>, 4> kRows = {kDisable, kEnable, kDisableOhms, kEnableOhms};

}  // namespace temperature_indication_transfer
}  // namespace

// The addresses of both records are kept, so both models must outlive the transfer. Passing one
// model twice gives equal pointers, which WriteToDrive takes as nothing to write.
TemperatureIndicationTransfer::TemperatureIndicationTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                                             DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetMonitoring().GetTemperatureIndication()),
      m_edited(&editedModel_->GetMonitoring().GetTemperatureIndication())
{
}

int TemperatureIndicationTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(temperature_indication_transfer::kTransferClass, classes);
}

bool TemperatureIndicationTransfer::WriteToDrive(bool perParameter, bool verified)
{
    if (m_drive == m_edited)
        return true;
    // Compare with what the server holds now, not with the last read.
    ReadIntoModel(0);
    // Edits that the server already holds end here, with nothing sent.
    if (m_drive->Equals(*m_edited))
        return true;
    // The refresh above left the drive model selected, so the selection has to be switched before
    // the rows are written.
    selectEdited = 1;
    bool ok = true;
    auto write = [&](const FieldRow<temperature_indication_transfer::Settings>& row) {
        WriteRow(*this, *paramTransfer, row, *m_drive, *m_edited, perParameter, verified, &ok);
    };
    // The enable level first when the new disable level would not stay
    // above the drive's enable level.
    const bool enableFirst = m_edited->GetExternalDisableLevel() <= m_drive->GetExternalEnableLevel();
    // Suppose the drive has disable 100 and enable 80. Edits of 70 and 50 give 70 <= 80, so enable
    // goes to 50 first and disable then drops to 70. Edits of 120 and 90 give 120 > 80, so disable
    // rises first and enable follows. In both cases disable stays above enable after each step;
    // the reverse order in the first case would put 70 below 80.
    write(enableFirst ? temperature_indication_transfer::kEnable : temperature_indication_transfer::kDisable);
    write(enableFirst ? temperature_indication_transfer::kDisable : temperature_indication_transfer::kEnable);
    // The resistances follow in a fixed order, with no check against each other.
    write(temperature_indication_transfer::kDisableOhms);
    write(temperature_indication_transfer::kEnableOhms);

    if (perParameter)
        return ok;
    // In block mode the rows go out together as one class, and the answer is that of this single
    // send.
    return paramTransfer->WriteParameterToDrive(WholeClassCode(temperature_indication_transfer::kTemperatureClass),
                                                verified);
}

bool TemperatureIndicationTransfer::ReadIntoModel(int select)
{
    // GetSelectedModel depends on this, so it must be set before the record is fetched.
    selectEdited = select;
    temperature_indication_transfer::Settings& record = GetSelectedModel()->GetMonitoring().GetTemperatureIndication();
    for (const auto& row : temperature_indication_transfer::kRows)
        ReadRow(*this, *paramTransfer, row, record);
    // Compares the two models whichever one was read, so true means that edits differ from the
    // drive's values.
    return !m_drive->Equals(*m_edited);
}

bool TemperatureIndicationTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(temperature_indication_transfer::kTemperatureClass),
                                                 verified);
}

void TemperatureIndicationTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

void TemperatureIndicationTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    // The resolution found here is kept for every code, while the limits are replaced below for
    // the four known codes.
    ScaledRange(*this, code, &r, &lo, &hi);
    switch (code) {
    case temperature_indication_transfer::kEnableResistance:
    case temperature_indication_transfer::kDisableResistance:
        lo = 0.0;
        hi = temperature_indication_transfer::kMaximumResistance;
        break;
    case temperature_indication_transfer::kDisableLevel:
    case temperature_indication_transfer::kEnableLevel:
        // In degrees Celsius, as the record holds the levels.
        lo = temperature_indication_transfer::kAbsoluteZero;
        // The motor's limit is taken from the drive model, not the edited one. A motor maximum of
        // 150 lowers a larger hi to 150; if hi is already smaller, it stays.
        hi = std::min(driveModel->GetPowerStage().GetMotor().GetMaximumTemperature(), hi);
        break;
    default:
        break;
    }
    StoreRange(r, lo, hi, resolution, minimum, maximum);
}

double TemperatureIndicationTransfer::GetValue(int code, double)
{
    selectEdited = 1;
    double celsius = 0.0;
    if (code == temperature_indication_transfer::kDisableLevel)
        celsius = m_edited->GetExternalDisableLevel();
    else if (code == temperature_indication_transfer::kEnableLevel)
        celsius = m_edited->GetExternalEnableLevel();
    else
        return 0.0;
    // The unit is that of the edited model. The value is already converted at this point, which is
    // why the scale and display factor that follow are both 1.0.
    const double shown = editedModel->GetSoftware().GetWorkingUnits().ToTemperatureUnit(celsius);
    // The format cannot be null, since only the two level codes get this far.
    return GetFormat(code)->QuantizeScaled(shown, 1.0, 1.0);
}

const FixedPointFormat* TemperatureIndicationTransfer::GetFormat(int code)
{
    switch (code) {
    case temperature_indication_transfer::kDisableLevel:
    case temperature_indication_transfer::kEnableLevel:
        // With 16 fraction bits the step is 1/65536 of a degree, and the sign is needed for levels
        // down to -273.
        return GetFixedPointFormat(true, 32, 16);
    case temperature_indication_transfer::kEnableResistance:
    case temperature_indication_transfer::kDisableResistance:
        // Whole numbers up to 32767, which leaves room for the 5000 limit in GetRange.
        return GetFixedPointFormat(true, 16, 0);
    default:
        return nullptr;
    }
}

}  // namespace qvx_drive
