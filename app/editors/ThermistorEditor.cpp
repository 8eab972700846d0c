/*
 * Edits the motor's temperature sensor: its type, the resistance levels of a thermistor and the
 * contact option of a switch. The state is spread over three places: a flag in the drive
 * configuration says whether a sensor is present, a device in the power stage lists holds type and
 * option, and the temperature record fetched by Open holds the levels. SensorTypeShown joins flag
 * and device into one answer, on which the enabling of the other fields rests. Apply and Cancel
 * therefore cover three transfer classes.
 */
#include "app/editors/ThermistorEditor.h"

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
namespace thermistor_editor {

constexpr int kTemperatureClass = 41;
constexpr int kThermistorClass = 42;
constexpr int kConfigurationClass = 13;
// The numbers run opposite to the field order, in which the active level comes before the inactive
// one.
constexpr int kInactiveLevelCode = 0x1B0004;
constexpr int kActiveLevelCode = 0x1B0005;
// Selects the device and its flag by function; the equal kConfigurationClass is a transfer class
// and not related.
constexpr int kThermistorFunction = 13;
constexpr int kSharedDevices = 2;

// Indexed by field number. Only the resistance levels carry a unit.
constexpr std::array<SettingEditor::FieldText, 4> kThermistorTexts = {{
    {"Sensor Type", nullptr},
    {"Active Level", "Ohms"},
    {"Inactive Level", "Ohms"},
    {"Active When", nullptr},
}};

}  // namespace thermistor_editor
}  // namespace

bool ThermistorEditor::Open()
{
    EnsureTransfers({thermistor_editor::kThermistorClass, thermistor_editor::kTemperatureClass});
    if (editedModel == nullptr) {
        return false;
    }
    m_settings = &editedModel->GetMonitoring().GetTemperatureIndication();
    return true;
}

// Creates the device on first use, so that callers can set a mode or option in a model that had
// none. The cast gives null if the function is served by a device of another type, and callers
// check for that.
qvx_drive::Thermistor* ThermistorEditor::Device()
{
    if (editedModel == nullptr) {
        return nullptr;
    }
    qvx_drive::DeviceLists& lists = editedModel->GetPowerStage().GetDevices();
    qvx_drive::Device* device = lists.FindDeviceForFunction(thermistor_editor::kThermistorFunction);
    if (device == nullptr) {
        device = lists.AddDevice(qvx_drive::CreateDevice(qvx_drive::kDeviceThermistor, 0, 0, *editedModel),
                                 thermistor_editor::kSharedDevices);
    }
    return dynamic_cast<qvx_drive::Thermistor*>(device);
}

// The flag outranks the device: while it is clear the type is kNone, whatever mode the device
// still holds. A missing device also reads as kNone.
int ThermistorEditor::SensorTypeShown()
{
    if (editedModel == nullptr ||
        !editedModel->GetControl().GetDriveConfiguration().GetDeviceFlag(thermistor_editor::kThermistorFunction)) {
        return kNone;
    }
    qvx_drive::Thermistor* device = Device();
    return device != nullptr ? device->GetMode() : kNone;
}

// The sensor type can always be chosen, as it unlocks the rest: a thermistor opens the two levels,
// a switch the contact option, and kNone neither.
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
    return TextOf(thermistor_editor::kThermistorTexts, field, false, text);
}

bool ThermistorEditor::GetFieldUnits(int field, std::string& text)
{
    return TextOf(thermistor_editor::kThermistorTexts, field, true, text);
}

int ThermistorEditor::GetTransferId(int field)
{
    return field == kActiveLevel || field == kInactiveLevel ? thermistor_editor::kTemperatureClass
                                                            : thermistor_editor::kThermistorClass;
}

int ThermistorEditor::MapFieldToCode(int field)
{
    return field == kActiveLevel     ? thermistor_editor::kActiveLevelCode
           : field == kInactiveLevel ? thermistor_editor::kInactiveLevelCode
                                     : 0;
}

bool ThermistorEditor::GetInt(int field, int& value)
{
    if (m_settings == nullptr) {
        return false;
    }
    // The temperature class answers values for its temperatures only: the
    // levels come from the edited record.
    if (field == kActiveLevel) {
        // Active corresponds to disable in the record and inactive to enable, so the two must not
        // be swapped here or in SetInt.
        value = m_settings->GetThermistorDisableResistance();
        return true;
    }
    if (field == kInactiveLevel) {
        value = m_settings->GetThermistorEnableResistance();
        return true;
    }
    return false;
}

// Takes a level only while the thermistor type is chosen. The range check comes last in the
// condition, so it runs only for an enabled level field.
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
        // Device is called before the type is tested, so reading this field can add the device
        // even when the flag is clear.
        qvx_drive::Thermistor* device = Device();
        value = SensorTypeShown() == kSwitch && device != nullptr ? device->GetOption() : 2;
        return true;
    }
    return false;
}

// The device is fetched before the field is examined, since both settable fields are stored on it.
// Values outside the accepted sets return false and leave flag, mode and option as they were.
bool ThermistorEditor::SetEnum(int field, int value)
{
    qvx_drive::Thermistor* device = Device();
    if (device == nullptr) {
        return false;
    }
    // The range test relies on kThermistor being the lowest and kNone the highest sensor type.
    if (field == kSensorType && value >= kThermistor && value <= kNone) {
        // Flag and mode change together: a switch gives flag true and mode 1, kNone gives flag
        // false and mode 2.
        editedModel->GetControl().GetDriveConfiguration().SetDeviceFlag(thermistor_editor::kThermistorFunction,
                                                                        value != kNone);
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
    // Entries of an earlier call are dropped first, so an unknown field returns an empty list.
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
    // The configuration with the sensor flag goes first, and its failure stops the thermistor and
    // temperature classes from being written.
    return WriteTransfers({thermistor_editor::kConfigurationClass}) &&
           WriteTransfers({thermistor_editor::kThermistorClass, thermistor_editor::kTemperatureClass}, true);
}

void ThermistorEditor::Cancel()
{
    // SetEnum also changes the drive configuration, so reverting the sensor classes alone would
    // leave the flag edited.
    RevertTransfers({thermistor_editor::kConfigurationClass, thermistor_editor::kThermistorClass,
                     thermistor_editor::kTemperatureClass});
}
