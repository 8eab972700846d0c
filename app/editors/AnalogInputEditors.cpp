/*
 * Edits how an analog input's voltage is turned into a feedback, command or sensor value. The
 * shared base class maps fields to transfer classes and codes, finds the input's device in the
 * edited model and stores offset, scale and dead band in that device's calibration. Derived
 * editors supply CreateRoleDevice, which builds the device their role needs; GetDevice compares it
 * with the present one and swaps that out if it does not fit. Getters that go through GetDevice
 * can therefore change the model. Open must come first, as it loads the transfers, and Apply
 * writes the source class to the drive.
 */
#include "app/editors/AnalogInputEditors.h"

#include <array>
#include <cstdio>
#include <vector>

#include "app/framework/editing/EditingServices.h"
#include "app/model/AnalogFeedback.h"
#include "app/model/ControlSource.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveModel.h"
#include "app/model/LinearCalibration.h"
#include "app/model/LinearDeadbandCalibration.h"
#include "app/model/MotorSettings.h"
#include "app/model/PowerStageSection.h"
#include "app/model/Sensor.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/model/transfer/SelectionTravel.h"
#include "app/model/transfer/TransferClass.h"
#include "app/model/transfer/TransferManager.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

namespace {

constexpr int kSourceClass = 1;
constexpr int kStatusClass = 2;
constexpr int kMotorClass = 26;
constexpr int kWorkingUnitsClass = 50;
constexpr int kSharedList = 2;
constexpr int kInputCount = 4;
// The input number is added to this base, so input 2 is read at 0x0C0002.
constexpr int kLiveInputBase = 0x0C0000;
constexpr int kUnitVolt = 21;

// The selection word's selector of a field: 1 offset, 2 scale, 0 dead band.
constexpr int kSelectOffset = 1;
constexpr int kSelectScale = 2;
constexpr int kSelectDeadband = 0;
// Source types A and B by kind.
constexpr std::array<int, 8> kSourceTypeA = {2, 2, 4, 4, 1, 1, 3, 0};
// Both tables are indexed by kind, and only the pair identifies one: kinds 0 and 1 share type A 2
// and differ in type B, 1 against 0. A new kind needs an entry in both.
constexpr std::array<int, 8> kSourceTypeB = {1, 0, 1, 0, 0, 2, 2, 2};

// The scaled quantity of a feedback input: [linear][velocity].
constexpr int kFeedbackDimension[2][2] = {{kDimensionAngle, kDimensionAngularVelocity},
                                          {kDimensionLength, kDimensionVelocity}};

bool IsFeedbackKind(int kind)
{
    return kind == AISigCnvEditor::kPositionFeedback || kind == AISigCnvEditor::kVelocityFeedback;
}

bool IsCommandKind(int kind)
{
    return kind == AISigCnvEditor::kPositionCommand || kind == AISigCnvEditor::kVelocityCommand ||
           kind == AISigCnvEditor::kCurrentCommand;
}

// Gives null for a missing device, a missing sensor 0 or a calibration that is not linear, so
// callers need one test for all three cases.
qvx_drive::LinearCalibration* LinearOf(qvx_drive::Device* device)
{
    qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    return sensor ? dynamic_cast<qvx_drive::LinearCalibration*>(sensor->GetCalibration()) : nullptr;
}

// Looks the unit up in the registry to get its id and then its name. A null or unregistered unit
// gives an empty string.
std::string UnitName(const Unit* unit)
{
    const UnitRegistry& registry = UnitRegistry::Instance();
    int id = -1;
    return unit != nullptr && registry.FindUnitId(*unit, id) ? registry.GetUnitName(id) : std::string();
}

}  // namespace

// ---- the shared editor ----

AISigCnvEditor::AISigCnvEditor(kv_drive::COMDriveAdapter* adapter, qvx_drive::TransferManager* manager, int input,
                               int list, int kind)
    : SettingEditor(adapter, manager),
      m_input(input),
      m_list(list),
      m_kind(kind)
{
}

bool AISigCnvEditor::Open()
{
    EnsureTransfers({kSourceClass, kStatusClass});
    // The upper and lower limits keep the input at 0 to 3, the range the live codes and source
    // selections are built from.
    return editedModel != nullptr && m_input >= 0 && m_input < kInputCount;
}

bool AISigCnvEditor::IsFieldEnabled(int field)
{
    switch (field) {
    case kOffset:
        return true;
    case kScale:
        // A plain voltage has nothing to be scaled to, so it offers the offset only. The live
        // fields also need a connection, since their values come from the drive.
        return m_kind != kVoltage;
    case kInput:
        return IsConnected();
    case kScaled:
        return m_kind != kVoltage && IsConnected();
    default:
        return false;
    }
}

bool AISigCnvEditor::GetFieldLabel(int field, std::string& text)
{
    static constexpr std::array<const char*, 7> kLabels = {"Offset",   "Scale", nullptr, nullptr,
                                                           "Deadband", "Input", "Scaled"};
    text.clear();
    // The table is indexed by field number. Entries 2 and 3 are null on purpose and must be caught
    // here, because assigning a null pointer to a std::string is undefined.
    if (field < 0 || field >= static_cast<int>(kLabels.size()) || kLabels[static_cast<std::size_t>(field)] == nullptr)
        return false;
    text = kLabels[static_cast<std::size_t>(field)];
    return true;
}

bool AISigCnvEditor::GetFieldUnits(int field, std::string& text)
{
    text.clear();
    switch (field) {
    case kOffset:
    case kInput:
        text = "V";
        return true;
    case kScale: {
        // The label comes from the derived editor, as each role finds its unit in a different
        // place.
        const std::string label = GetScaledUnitsLabel();
        char units[128];
        std::snprintf(units, sizeof units, "%s / V", label.c_str());
        text = units;
        return true;
    }
    case kDeadband:
        text = "mV";
        return true;
    case kScaled:
        text = GetScaledUnitsLabel();
        return true;
    default:
        return false;
    }
}

bool AISigCnvEditor::Reload()
{
    if (transferManager == nullptr)
        return false;
    // Only the status class, which carries the live fields, is read again; the source class with
    // the edited settings is not requested. The result of the last read alone decides the return
    // value.
    transferManager->ReadTransfer(kStatusClass, 0);
    transferManager->ReadTransfer(kStatusClass, 1);
    return transferManager->ReadFromDrive(kStatusClass, false);
}

bool AISigCnvEditor::Apply()
{
    // The source class goes first, and if that write fails the dependent data is not sent. Command
    // and sensor kinds are finished after this step.
    if (transferManager == nullptr || !transferManager->WriteTransfer(kSourceClass, true, false))
        return false;
    if (!IsFeedbackKind(m_kind))
        return true;
    // A feedback changed: what depends on the loops' sources goes too.
    IEditingServices* services = GetEditingServices();
    return services != nullptr && services->WriteSourceDependentData();
}

void AISigCnvEditor::Cancel()
{
    RevertTransfers({kSourceClass});
}

// This split must match MapFieldToCode: the two live fields belong to the status class, and the
// settings to the source class.
int AISigCnvEditor::GetTransferId(int field)
{
    return field == kInput || field == kScaled ? kStatusClass : kSourceClass;
}

int AISigCnvEditor::MapFieldToCode(int field)
{
    // Input and Scaled share one code, because the scaled value is worked out from the same live
    // input.
    if (field == kInput || field == kScaled)
        return kLiveInputBase + m_input;
    // The kind indexes the source type tables, so one outside 0 to 7 has to stop here. Code 0 is
    // also the answer for fields that have no setting.
    if (m_kind < 0 || m_kind >= static_cast<int>(kSourceTypeA.size()))
        return 0;
    const auto kind = static_cast<std::size_t>(m_kind);
    switch (field) {
    case kOffset:
        return qvx_drive::PackSourceSelection(m_input, kSelectOffset, kSourceTypeA[kind], kSourceTypeB[kind], m_list);
    case kScale:
        return qvx_drive::PackSourceSelection(m_input, kSelectScale, kSourceTypeA[kind], kSourceTypeB[kind], m_list);
    case kDeadband:
        return qvx_drive::PackSourceSelection(m_input, kSelectDeadband, kSourceTypeA[kind], kSourceTypeB[kind], m_list);
    default:
        return 0;
    }
}

// Returns the device on this input in the form the editor's role needs, making or replacing it if
// necessary. The call may therefore change the edited model, and a pointer from an earlier call
// should not be relied on after the role or feedback type changes.
qvx_drive::Device* AISigCnvEditor::GetDevice()
{
    if (editedModel == nullptr)
        return nullptr;
    qvx_drive::DeviceLists& lists = editedModel->GetPowerStage().GetDevices();
    qvx_drive::Device* found =
        lists.FindDeviceForSource(qvx_drive::ControlSource(qvx_drive::kSourceAnalogInput, m_input), m_list);
    // The fresh device serves first as the pattern to compare with and, if the present one does
    // not fit, as its replacement. On a match it is discarded and the user's calibration stays
    // untouched.
    std::unique_ptr<qvx_drive::Device> fresh = CreateRoleDevice();
    if (!fresh)
        return found;
    qvx_drive::Sensor* foundSensor = found ? found->GetSensor(0) : nullptr;
    qvx_drive::Sensor* freshSensor = fresh->GetSensor(0);
    // The kind alone is not enough: position and velocity feedback are both created as
    // kDeviceAnalogFeedback, and only the output quantity separates them, as it does rotary from
    // linear.
    if (found != nullptr && found->GetKind() == fresh->GetKind() && foundSensor != nullptr && freshSensor != nullptr &&
        foundSensor->GetOutputQuantity() == freshSensor->GetOutputQuantity())
        return found;
    // The old device must leave the list before the new one is added, or the input would have two.
    // From here on found must not be used.
    if (found != nullptr)
        lists.RemoveDeviceUsingSignalOf(found, m_list);
    return lists.AddDevice(std::move(fresh), m_list);
}

qvx_drive::LinearCalibration* AISigCnvEditor::Calibration()
{
    return LinearOf(GetDevice());
}

double AISigCnvEditor::TransferValue(int field)
{
    return EditedValue(field);
}

// Expects the value in stored units, so editors with a display conversion must undo it first. The
// range is tested before Calibration is called, because that call can create or replace a device.
bool AISigCnvEditor::StoreCalibrationField(int field, double value)
{
    if (!CheckValueInRange(field, value))
        return false;
    qvx_drive::LinearCalibration* calibration = Calibration();
    if (calibration == nullptr)
        return false;
    switch (field) {
    case kOffset:
        calibration->SetOffset(value);
        return true;
    case kScale:
        // Zero needs its own test, since a range that runs from negative to positive contains it.
        if (value == 0.0) {
            SetError("Scaling cannot be zero.");
            return false;
        }
        calibration->SetGain(value);
        return true;
    case kDeadband:
        // Only a calibration with a dead band accepts this field. For a plain linear one the cast
        // gives null and the edit is refused.
        if (auto* deadband = dynamic_cast<qvx_drive::LinearDeadbandCalibration*>(calibration)) {
            deadband->SetDeadband(value);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// ---- feedback ----

AIFeedbackEditor::AIFeedbackEditor(kv_drive::COMDriveAdapter* adapter, qvx_drive::TransferManager* manager, int input,
                                   int kind)
    : AISigCnvEditor(adapter, manager, input, kSharedList, kind)
{
}

// Tells DeriveAnalogFeedbackCounts which loop's feedback the device serves.
int AIFeedbackEditor::Slot() const
{
    return m_kind == kPositionFeedback ? qvx_drive::kSlotPositionFeedback : qvx_drive::kSlotVelocityFeedback;
}

bool AIFeedbackEditor::Open()
{
    // The motor settings are needed below, where they decide between rotary and linear if the
    // device does not.
    EnsureTransfers({kMotorClass});
    if (!AISigCnvEditor::Open())
        return false;
    // The type of the device the input has, without making one.
    qvx_drive::Device* device = editedModel->GetPowerStage().GetDevices().FindDeviceForSource(
        qvx_drive::ControlSource(qvx_drive::kSourceAnalogInput, m_input), m_list);
    // GetDevice would be wrong here: it compares with a device built for the current type, and an
    // undecided type counts as rotary. A linear device would be replaced before its type had been
    // read.
    qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    const bool velocity = m_kind == kVelocityFeedback;
    if (sensor != nullptr) {
        // The bool serves as column index, so a velocity feedback whose output is
        // kDimensionVelocity matches [1][1] and is linear. Any other quantity leaves the type
        // undecided.
        if (sensor->GetOutputQuantity() == kFeedbackDimension[0][velocity])
            m_feedbackType = kRotary;
        else if (sensor->GetOutputQuantity() == kFeedbackDimension[1][velocity])
            m_feedbackType = kLinear;
    }
    if (m_feedbackType == kUndecided)
        m_feedbackType = editedModel->GetPowerStage().GetMotor().GetLinear() != 0 ? kLinear : kRotary;
    return true;
}

bool AIFeedbackEditor::IsFieldEnabled(int field)
{
    return field == kFeedbackType || field == kScaledUnit || AISigCnvEditor::IsFieldEnabled(field);
}

bool AIFeedbackEditor::GetDouble(int field, double& value)
{
    switch (field) {
    case kOffset:
    case kInput:
        value = TransferValue(field);
        return true;
    case kScale: {
        // The gain is shown without conversion, in the unit that GetScaledUnitsLabel names.
        const qvx_drive::LinearCalibration* calibration = Calibration();
        if (calibration == nullptr)
            return false;
        value = calibration->GetGain();
        return true;
    }
    case kScaled: {
        qvx_drive::Device* device = GetDevice();
        qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
        const qvx_drive::LinearCalibration* calibration = LinearOf(device);
        if (sensor == nullptr || calibration == nullptr || calibration->GetUnit(1) == nullptr)
            return false;
        // The sensor's value is in base units and is converted to the calibration's output unit,
        // index 1. Index 0 is the input side in volts.
        value = calibration->GetUnit(1)->FromBase(sensor->GetCalibratedValue());
        return true;
    }
    default:
        value = 0.0;
        return false;
    }
}

bool AIFeedbackEditor::SetDouble(int field, double value)
{
    if (field != kOffset && field != kScale)
        return true;
    if (!StoreCalibrationField(field, value))
        return false;
    // The counts are derived from the device's calibration and go stale when it changes, so each
    // stored edit is followed by this call. Changes of type and unit do the same.
    if (qvx_drive::Device* device = GetDevice())
        qvx_drive::DeriveAnalogFeedbackCounts(*device, Slot());
    return true;
}

bool AIFeedbackEditor::GetEnum(int field, int& value)
{
    qvx_drive::Device* device = GetDevice();
    qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    if (sensor == nullptr)
        return false;
    if (field == kFeedbackType) {
        // The type is read back from the device's output quantity and not from m_feedbackType, so
        // the answer describes what the model holds.
        const int quantity = sensor->GetOutputQuantity();
        value = quantity == kDimensionAngle || quantity == kDimensionAngularVelocity ? kRotary : kLinear;
        return true;
    }
    if (field == kScaledUnit) {
        const qvx_drive::LinearCalibration* calibration = LinearOf(device);
        const Unit* unit = calibration ? calibration->GetUnit(1) : nullptr;
        return unit != nullptr && UnitRegistry::Instance().FindUnitId(*unit, value);
    }
    return false;
}

bool AIFeedbackEditor::SetEnum(int field, int value)
{
    if (field == kFeedbackType) {
        if (value != kRotary && value != kLinear)
            return false;
        if (value != m_feedbackType) {
            // The member must change before GetDevice is called, because CreateRoleDevice reads
            // it. GetDevice then sees that the present device's quantity no longer fits and puts
            // in a fresh one, so a change of type resets the gain to 1 and the offset to 0.
            m_feedbackType = value;
            if (qvx_drive::Device* device = GetDevice())
                ApplyFeedbackType(*device, value);
        }
        return true;
    }
    if (field == kScaledUnit) {
        qvx_drive::Device* device = GetDevice();
        qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
        // A calibration found here also proves that sensor is not null, since LinearOf goes
        // through the same sensor 0. The dimension test below depends on that.
        qvx_drive::LinearCalibration* calibration = LinearOf(device);
        const UnitRegistry& registry = UnitRegistry::Instance();
        // Only a unit of the scaled quantity.
        if (calibration == nullptr || registry.GetUnit(value) == nullptr ||
            registry.GetUnitDimension(value) != sensor->GetOutputQuantity())
            return false;
        calibration->SetUnit(1, registry.GetUnit(value));
        qvx_drive::DeriveAnalogFeedbackCounts(*device, Slot());
        return true;
    }
    return false;
}

bool AIFeedbackEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    if (field == kFeedbackType) {
        entries = {{kRotary, "Rotary"}, {kLinear, "Linear"}};
        return true;
    }
    if (field != kScaledUnit)
        return false;
    qvx_drive::Device* device = GetDevice();
    qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    if (sensor == nullptr)
        return false;
    // The choices are limited to the device's present quantity, so they change with the feedback
    // type. Units without a registry id are left out, as the id is the entry's value.
    std::vector<const Unit*> units;
    GetUnitChoices(sensor->GetOutputQuantity(), units);
    const UnitRegistry& registry = UnitRegistry::Instance();
    for (const Unit* unit : units) {
        int id = -1;
        if (unit != nullptr && registry.FindUnitId(*unit, id))
            entries.push_back({id, registry.GetUnitName(id)});
    }
    return true;
}

std::unique_ptr<qvx_drive::Device> AIFeedbackEditor::CreateRoleDevice()
{
    if (editedModel == nullptr)
        return nullptr;
    std::unique_ptr<qvx_drive::Device> device =
        qvx_drive::CreateDevice(qvx_drive::kDeviceAnalogFeedback, 0, m_input, *editedModel);
    qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    if (sensor == nullptr)
        return device;
    // Gain 1 and offset 0 pass the voltage through unchanged until the user sets something else.
    auto calibration = std::make_unique<qvx_drive::LinearCalibration>();
    calibration->SetGain(1.0);
    calibration->SetOffset(0.0);
    sensor->SetCalibration(std::move(calibration));
    // The calibration must already be attached, because this call sets its units through the
    // sensor. An undecided type is treated as rotary.
    ApplyFeedbackType(*device, m_feedbackType == kLinear ? kLinear : kRotary);
    return device;
}

void AIFeedbackEditor::ApplyFeedbackType(qvx_drive::Device& device, int type)
{
    qvx_drive::Sensor* sensor = device.GetSensor(0);
    if (sensor == nullptr)
        return;
    // Linear type with velocity feedback selects [1][1], kDimensionVelocity; rotary with position
    // selects [0][0], kDimensionAngle.
    const int quantity = kFeedbackDimension[type == kLinear ? 1 : 0][m_kind == kVelocityFeedback ? 1 : 0];
    sensor->SetUnit(kDimensionElectricalPotential);
    sensor->SetOutputUnit(quantity);
    if (qvx_drive::Calibration* calibration = sensor->GetCalibration()) {
        const UnitRegistry& registry = UnitRegistry::Instance();
        calibration->SetUnit(0, registry.GetUnit(kUnitVolt));
        // The output unit falls back to the registry's unit for the quantity, since a unit chosen
        // for an angle cannot describe a length.
        calibration->SetUnit(1, registry.GetQuantityUnit(quantity));
    }
    // Comes last, so that the counts are derived from the finished quantities and units.
    qvx_drive::DeriveAnalogFeedbackCounts(device, Slot());
}

std::string AIFeedbackEditor::GetScaledUnitsLabel()
{
    const qvx_drive::LinearCalibration* calibration = Calibration();
    return calibration ? UnitName(calibration->GetUnit(1)) : std::string();
}

// ---- command ----

bool AICommandEditor::Open()
{
    // Position and velocity commands are shown in the user's working units, so that class is
    // loaded in addition to the ones the base needs.
    EnsureTransfers({kWorkingUnitsClass});
    return AISigCnvEditor::Open();
}

bool AICommandEditor::IsFieldEnabled(int field)
{
    return field == kDeadband || AISigCnvEditor::IsFieldEnabled(field);
}

// Gives the quantity index for the conversion table: 0 for position, 1 for velocity. A current
// command gets -1, which the callers take as "do not convert".
int AICommandEditor::UserQuantity() const
{
    return m_kind == kPositionCommand ? 0 : m_kind == kVelocityCommand ? 1 : -1;
}

double AICommandEditor::ToDisplay(int field, double value)
{
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    if ((field == kScale || field == kScaled) && UserQuantity() >= 0 && table != nullptr)
        return table->ToUserUnits(UserQuantity(), value);
    // The dead band is stored in volts and shown in millivolts: 0.05 becomes 50. Offset and input
    // stay in volts.
    return field == kDeadband ? value * 1000.0 : value;
}

// Reverses ToDisplay for the fields that can be edited. Scaled is missing because it is only ever
// shown.
double AICommandEditor::FromDisplay(int field, double value)
{
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    if (field == kScale && UserQuantity() >= 0 && table != nullptr)
        return table->FromUserUnits(UserQuantity(), value);
    return field == kDeadband ? value / 1000.0 : value;
}

bool AICommandEditor::GetDouble(int field, double& value)
{
    switch (field) {
    case kOffset:
    case kScale:
    case kDeadband:
    case kInput:
        value = TransferValue(field);
        return true;
    case kScaled: {
        qvx_drive::Device* device = GetDevice();
        qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
        if (sensor == nullptr)
            return false;
        // This value comes straight from the sensor and not through TransferValue, so the
        // conversion is applied here.
        value = ToDisplay(kScaled, sensor->GetCalibratedValue());
        return true;
    }
    default:
        value = 0.0;
        return false;
    }
}

bool AICommandEditor::SetDouble(int field, double value)
{
    if (field != kOffset && field != kScale && field != kDeadband)
        return false;
    // A position or velocity command is scaled in the loop's feedback units:
    // without a feedback device those have no size, and the range is empty.
    if (field == kScale && UserQuantity() >= 0 && editedModel != nullptr && (m_list == 0 || m_list == 1) &&
        qvx_drive::CommandBaseGain(*editedModel, m_list) == 0.0) {
        // A current command does not get here, as its UserQuantity is -1, and neither does a list
        // other than 0 or 1.
        SetError(std::string("The ") + (m_kind == kPositionCommand ? "position" : "velocity") +
                 " loop has no feedback device set, so the Scale has no range. Set the feedback device on the Motor "
                 "page (Feedback) first.");
        return false;
    }
    // The conversion comes before the range check inside StoreCalibrationField: a dead band typed
    // as 50 mV is checked and stored as 0.05.
    return StoreCalibrationField(field, FromDisplay(field, value));
}

std::unique_ptr<qvx_drive::Device> AICommandEditor::CreateRoleDevice()
{
    if (editedModel == nullptr)
        return nullptr;
    std::unique_ptr<qvx_drive::Device> device =
        qvx_drive::CreateDevice(qvx_drive::kDeviceAnalogGenerator, 0, m_input, *editedModel);
    qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    // The dead band type of calibration is required here, because with a plain linear one
    // StoreCalibrationField would refuse the dead band. If the registry has no volt unit, the
    // device is returned without this step.
    const Unit* volt = UnitRegistry::Instance().GetUnit(kUnitVolt);
    if (sensor != nullptr && volt != nullptr)
        editedModel->ApplyCommandCalibration(m_list, *sensor, std::make_unique<qvx_drive::LinearDeadbandCalibration>(),
                                             *volt);
    return device;
}

std::string AICommandEditor::GetScaledUnitsLabel()
{
    if (m_kind == kCurrentCommand)
        return "A";
    // Position and velocity take their label from the same table that converts their values, so
    // number and unit agree. Without a table the label is empty.
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    std::string label;
    if (UserQuantity() >= 0 && table != nullptr)
        table->GetUnitLabel(UserQuantity(), label);
    return label;
}

// ---- sensor ----

double AISensorEditor::ToDisplay(int field, double value)
{
    // A current limit is kept as a ratio and shown in percent: 0.25 per volt appears as 25. The
    // offset stays in volts, and other kinds are not converted.
    return m_kind == kCurrentLimit && (field == kScale || field == kScaled) ? value * 100.0 : value;
}

// Must remain the exact inverse of ToDisplay, or a value would change each time it was shown and
// stored again; 25 goes back to 0.25.
double AISensorEditor::FromDisplay(int field, double value)
{
    return m_kind == kCurrentLimit && (field == kScale || field == kScaled) ? value / 100.0 : value;
}

bool AISensorEditor::GetDouble(int field, double& value)
{
    switch (field) {
    case kOffset:
    case kScale:
    case kInput:
        value = TransferValue(field);
        return true;
    case kScaled: {
        qvx_drive::Device* device = GetDevice();
        qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
        if (sensor == nullptr)
            return false;
        value = ToDisplay(kScaled, sensor->GetCalibratedValue());
        return true;
    }
    default:
        value = 0.0;
        return false;
    }
}

bool AISensorEditor::SetDouble(int field, double value)
{
    if (field != kOffset && field != kScale)
        return false;
    return StoreCalibrationField(field, FromDisplay(field, value));
}

std::unique_ptr<qvx_drive::Device> AISensorEditor::CreateRoleDevice()
{
    if (editedModel == nullptr)
        return nullptr;
    std::unique_ptr<qvx_drive::Device> device =
        qvx_drive::CreateDevice(qvx_drive::kDeviceAnalogSensor, 0, m_input, *editedModel);
    qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    if (sensor == nullptr)
        return device;
    // This quantity is what GetDevice compares, so an input moved from current limit to motor
    // temperature gets a new device even though the device kind is the same.
    const int quantity = m_kind == kCurrentLimit       ? kDimensionRatio
                         : m_kind == kMotorTemperature ? kDimensionTemperature
                                                       : kDimensionElectricalPotential;
    sensor->SetUnit(kDimensionElectricalPotential);
    sensor->SetOutputUnit(quantity);
    auto calibration = std::make_unique<qvx_drive::LinearCalibration>();
    const UnitRegistry& registry = UnitRegistry::Instance();
    // Both units are set before the calibration is handed to the sensor, because the local pointer
    // is empty after the move.
    calibration->SetUnit(0, registry.GetUnit(kUnitVolt));
    calibration->SetUnit(1, registry.GetQuantityUnit(quantity));
    sensor->SetCalibration(std::move(calibration));
    return device;
}

std::string AISensorEditor::GetScaledUnitsLabel()
{
    if (m_kind == kCurrentLimit)
        return "%";
    if (m_kind == kVoltage)
        return "V";
    // The temperature label follows the user's working units and not the calibration's unit. It is
    // empty when those settings are not available.
    qvx_drive::WorkingUnitSettings* units = GetWorkingUnitSettings();
    return m_kind == kMotorTemperature && units != nullptr ? UnitName(units->GetTemperatureUnit()) : std::string();
}

// ---- creation ----

std::unique_ptr<AISigCnvEditor> CreateAnalogInputEditor(kv_drive::COMDriveAdapter* adapter,
                                                        qvx_drive::TransferManager* manager, int input, int kind,
                                                        int list)
{
    // The list argument is not used for feedback: that editor's constructor fixes the list to
    // kSharedList.
    if (IsFeedbackKind(kind))
        return std::make_unique<AIFeedbackEditor>(adapter, manager, input, kind);
    if (IsCommandKind(kind))
        return std::make_unique<AICommandEditor>(adapter, manager, input, list, kind);
    // The range test depends on the sensor kinds being numbered without a gap from kCurrentLimit
    // to kVoltage. A kind outside all three groups gives null, which the caller has to handle.
    if (kind >= AISigCnvEditor::kCurrentLimit && kind <= AISigCnvEditor::kVoltage)
        return std::make_unique<AISensorEditor>(adapter, manager, input, list, kind);
    return nullptr;
}
