/*
 * Two editors for the motor's temperature protection share one TemperatureIndicationSettings
 * record here: one edits the temperature limits, the other the thermistor or switch with its
 * resistance levels. Open has to run first, because it fetches that record from the edited model
 * and the numeric getters and setters refuse without it. Setters change the edited model, Apply
 * writes the transfer classes and Cancel reverts them. The limits are stored in Celsius but
 * entered in the working unit, while sensor type and contact option live on a device in the power
 * stage lists.
 */
#include "app/editors/TemperatureEditors.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "app/framework/texts/ConfigurationTexts.h"
#include "app/model/CreateDevice.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/TemperatureIndicationSettings.h"
#include "app/model/Thermistor.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/model/transfer/TransferManager.h"

namespace {

constexpr int kTemperatureClass = 41;
constexpr int kThermistorClass = 42;
constexpr int kConfigurationClass = 13;
constexpr int kWorkingUnitsClass = 50;
constexpr int kActiveTemperatureCode = 0x1B0002;
constexpr int kInactiveTemperatureCode = 0x1B0003;
// The resistance codes run inactive first, then active, the reverse of the two temperature codes,
// so a code cannot be computed from the field number.
constexpr int kInactiveLevelCode = 0x1B0004;
constexpr int kActiveLevelCode = 0x1B0005;
// The inactive temperature stays this many Celsius degrees below the active
// one.
constexpr double kHysteresis = 5.0;
constexpr int kMotorTemperatureSlot = 2;
// Equal to kConfigurationClass by number only: this value picks a device flag and a device by
// function, not a transfer class.
constexpr int kThermistorFunction = 13;
constexpr int kSharedDevices = 2;

// Rows are found by field number and must keep the order of the Field enum. The unit column is
// null because GetFieldUnits supplies the working unit's label instead.
constexpr std::array<SettingEditor::FieldText, 4> kTemperatureTexts = {{
    {"Active Temp", nullptr},
    {"Inactive Temp", nullptr},
    {"Max Fault Temp", nullptr},
    {"Max Reset Temp", nullptr},
}};

constexpr std::array<SettingEditor::FieldText, 4> kThermistorTexts = {{
    {"Sensor Type", nullptr},
    {"Active Level", "Ohms"},
    {"Inactive Level", "Ohms"},
    {"Active When", nullptr},
}};

}  // namespace

// ---- temperature limits ----

bool TemperatureLimitsEditor::Open()
{
    EnsureTransfers({kTemperatureClass, kWorkingUnitsClass});
    if (editedModel == nullptr) {
        return false;
    }
    m_settings = &editedModel->GetMonitoring().GetTemperatureIndication();
    return true;
}

// Null without an edited model; ToDisplay and FromDisplay then pass the Celsius value through
// unchanged.
qvx_drive::WorkingUnitSettings* TemperatureLimitsEditor::Units()
{
    return editedModel != nullptr ? &editedModel->GetSoftware().GetWorkingUnits() : nullptr;
}

// Only the two levels can be edited, and only while the motor temperature slot holds a source of
// nonzero kind. SetDouble asks here first, so it refuses the two maximum fields, which are derived
// from other settings.
bool TemperatureLimitsEditor::IsFieldEnabled(int field)
{
    if (field != kActive && field != kInactive) {
        return false;
    }
    if (editedModel == nullptr) {
        return false;
    }
    const qvx_drive::ControlSource* source =
        editedModel->GetControl().GetDriveConfiguration().GetSource(kMotorTemperatureSlot);
    return source != nullptr && source->GetKind() != 0;
}

bool TemperatureLimitsEditor::GetFieldLabel(int field, std::string& text)
{
    return TextOf(kTemperatureTexts, field, false, text);
}

bool TemperatureLimitsEditor::GetFieldUnits(int field, std::string& text)
{
    text.clear();
    if (field < kActive || field > kMaxReset) {
        return false;
    }
    text = TemperatureLabel();
    return true;
}

int TemperatureLimitsEditor::GetTransferId(int)
{
    return kTemperatureClass;
}

int TemperatureLimitsEditor::MapFieldToCode(int field)
{
    return field == kActive ? kActiveTemperatureCode : field == kInactive ? kInactiveTemperatureCode : 0;
}

double TemperatureLimitsEditor::ToDisplay(int, double value)
{
    qvx_drive::WorkingUnitSettings* units = Units();
    return units != nullptr ? units->ToTemperatureUnit(value) : value;
}

double TemperatureLimitsEditor::FromDisplay(int, double value)
{
    qvx_drive::WorkingUnitSettings* units = Units();
    return units != nullptr ? units->FromTemperatureUnit(value) : value;
}

// Gives the highest inactive temperature in the displayed unit. GetDouble calls this for
// kMaxReset, and the mutual calls end because only kActive and kMaxFault are asked for here.
double TemperatureLimitsEditor::MaxResetTemperature()
{
    double active = 0.0;
    double maxFault = 0.0;
    GetDouble(kActive, active);
    GetDouble(kMaxFault, maxFault);
    // The 5 degree gap is converted as a difference so that a unit's zero offset cancels: in
    // Fahrenheit 41 - 32 = 9. In Celsius, an active level of 80 and a motor maximum of 100 give 80
    // - 5 = 75.
    return std::min(active, maxFault) - (ToDisplay(kMaxReset, kHysteresis) - ToDisplay(kMaxReset, 0.0));
}

bool TemperatureLimitsEditor::GetDouble(int field, double& value)
{
    if (m_settings == nullptr || transferManager == nullptr) {
        return false;
    }
    switch (field) {
    case kActive:
    case kInactive:
        // The temperature class shows its levels in the working unit itself.
        transferManager->SetSelectEdited(kTemperatureClass, 1);
        // The value is already in the working unit, so sending it through ToDisplay would convert
        // it twice.
        value = transferManager->GetValue(kTemperatureClass, MapFieldToCode(field), 1.0);
        return true;
    case kMaxFault:
        // The motor's maximum, unlike the two levels, comes from driveModel and still needs
        // converting to the working unit.
        value = ToDisplay(field, driveModel->GetPowerStage().GetMotor().GetMaximumTemperature());
        return true;
    case kMaxReset:
        value = MaxResetTemperature();
        return true;
    default:
        return false;
    }
}

// Stores a level in Celsius and keeps the inactive one at least 5 degrees below the active one. A
// new active level pushes the inactive one down, whereas an inactive level that is too high is
// refused.
bool TemperatureLimitsEditor::SetDouble(int field, double value)
{
    if (m_settings == nullptr || !IsFieldEnabled(field)) {
        return false;
    }
    double celsius = 0.0;
    if (!ToEngineering(field, value, celsius)) {
        return false;
    }
    if (field == kActive) {
        m_settings->SetExternalDisableLevel(celsius);
        // With 78 inactive, a new active level of 80 is below 78 + 5, so inactive drops to 75. A
        // gap of exactly 5 is left alone.
        if (celsius < m_settings->GetExternalEnableLevel() + kHysteresis) {
            m_settings->SetExternalEnableLevel(celsius - kHysteresis);
            SetNotice("Inactive Temperature was adjusted.");
        }
        return true;
    }
    const double maxReset = MaxResetTemperature();
    // Both sides are in the displayed unit here, so the entered value is compared and not its
    // Celsius form.
    if (value > maxReset) {
        char text[96];
        std::snprintf(text, sizeof text, "Inactive Temperature must be less than %.1f", maxReset);
        SetError(text);
        return false;
    }
    m_settings->SetExternalEnableLevel(celsius);
    return true;
}

bool TemperatureLimitsEditor::Apply()
{
    return WriteTransfers({kTemperatureClass}, true);
}

void TemperatureLimitsEditor::Cancel()
{
    RevertTransfers({kTemperatureClass});
}

// ---- thermistor ----

bool ThermistorEditor::Open()
{
    EnsureTransfers({kThermistorClass, kTemperatureClass});
    if (editedModel == nullptr) {
        return false;
    }
    m_settings = &editedModel->GetMonitoring().GetTemperatureIndication();
    return true;
}

// Finds the thermistor by its function and, if there is none, adds one to the shared device list,
// so even a read through this method can change the edited model. The result is null without a
// model or when the device found is of another type.
qvx_drive::Thermistor* ThermistorEditor::Device()
{
    if (editedModel == nullptr) {
        return nullptr;
    }
    qvx_drive::DeviceLists& lists = editedModel->GetPowerStage().GetDevices();
    qvx_drive::Device* device = lists.FindDeviceForFunction(kThermistorFunction);
    if (device == nullptr) {
        device =
            lists.AddDevice(qvx_drive::CreateDevice(qvx_drive::kDeviceThermistor, 0, 0, *editedModel), kSharedDevices);
    }
    return dynamic_cast<qvx_drive::Thermistor*>(device);
}

// The flag is tested before Device is called, so a cleared flag reads as kNone without creating a
// device.
int ThermistorEditor::SensorTypeShown()
{
    if (editedModel == nullptr ||
        !editedModel->GetControl().GetDriveConfiguration().GetDeviceFlag(kThermistorFunction)) {
        return kNone;
    }
    qvx_drive::Thermistor* device = Device();
    return device != nullptr ? device->GetMode() : kNone;
}

bool ThermistorEditor::IsFieldEnabled(int field)
{
    switch (field) {
    case kSensorType:
        return true;
    case kActiveLevel:
    case kInactiveLevel:
        return SensorTypeShown() == kThermistor;
    case kActiveWhen:
        return SensorTypeShown() == kSwitch;
    default:
        return false;
    }
}

bool ThermistorEditor::GetFieldLabel(int field, std::string& text)
{
    return TextOf(kThermistorTexts, field, false, text);
}

bool ThermistorEditor::GetFieldUnits(int field, std::string& text)
{
    return TextOf(kThermistorTexts, field, true, text);
}

// The two levels travel with the temperature class and the other fields with the thermistor class,
// which is why Apply writes both.
int ThermistorEditor::GetTransferId(int field)
{
    return field == kActiveLevel || field == kInactiveLevel ? kTemperatureClass : kThermistorClass;
}

int ThermistorEditor::MapFieldToCode(int field)
{
    return field == kActiveLevel ? kActiveLevelCode : field == kInactiveLevel ? kInactiveLevelCode : 0;
}

bool ThermistorEditor::GetInt(int field, int& value)
{
    if (m_settings == nullptr) {
        return false;
    }
    // The temperature class answers values for its temperatures only: the
    // levels come from the edited record.
    if (field == kActiveLevel) {
        // The active level is the record's disable resistance and the inactive level its enable
        // resistance; SetInt uses the same pairing.
        value = m_settings->GetThermistorDisableResistance();
        return true;
    }
    if (field == kInactiveLevel) {
        value = m_settings->GetThermistorEnableResistance();
        return true;
    }
    return false;
}

bool ThermistorEditor::SetInt(int field, int value)
{
    if (m_settings == nullptr || (field != kActiveLevel && field != kInactiveLevel) || !IsFieldEnabled(field) ||
        !CheckValueInRange(field, value)) {
        return false;
    }
    if (field == kActiveLevel) {
        m_settings->SetThermistorDisableResistance(value);
    } else {
        m_settings->SetThermistorEnableResistance(value);
    }
    return true;
}

bool ThermistorEditor::GetEnum(int field, int& value)
{
    if (field == kSensorType) {
        value = SensorTypeShown();
        return true;
    }
    if (field == kActiveWhen) {
        qvx_drive::Thermistor* device = Device();
        // Without a switch the answer is 2, which matches neither of the contact options 0 and 1
        // that SetEnum accepts.
        value = SensorTypeShown() == kSwitch && device != nullptr ? device->GetOption() : 2;
        return true;
    }
    return false;
}

bool ThermistorEditor::SetEnum(int field, int value)
{
    qvx_drive::Thermistor* device = Device();
    if (device == nullptr) {
        return false;
    }
    if (field == kSensorType && value >= kThermistor && value <= kNone) {
        // Choosing kNone clears the flag, and SensorTypeShown goes by the flag before it looks at
        // the device's mode.
        editedModel->GetControl().GetDriveConfiguration().SetDeviceFlag(kThermistorFunction, value != kNone);
        device->SetMode(value);
        return true;
    }
    if (field == kActiveWhen && (value == 0 || value == 1)) {
        device->SetOption(value);
        return true;
    }
    return false;
}

bool ThermistorEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    if (field == kSensorType) {
        AppendEnumEntries(ThermistorKindEntries(), entries);
        return true;
    }
    if (field == kActiveWhen) {
        AppendEnumEntries(ThermistorContactEntries(), entries);
        return true;
    }
    return false;
}

bool ThermistorEditor::Apply()
{
    // The thermistor flag belongs to the drive configuration, which is written first; if that
    // fails, the other two classes are not written.
    return WriteTransfers({kConfigurationClass}) && WriteTransfers({kThermistorClass, kTemperatureClass}, true);
}

void ThermistorEditor::Cancel()
{
    RevertTransfers({kConfigurationClass, kThermistorClass, kTemperatureClass});
}
