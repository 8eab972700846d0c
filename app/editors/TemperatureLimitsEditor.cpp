/*
 * Edits the active and inactive motor temperatures and shows two derived maximums beside them.
 * Open fetches the edited model's record, which GetDouble and SetDouble need. Reads of the levels
 * come from the transfer manager already in the working unit, while SetDouble converts an entry to
 * Celsius before storing it in the record. Apply and Cancel then write or revert the temperature
 * class as a whole, so both levels go together.
 */
#include "app/editors/TemperatureLimitsEditor.h"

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
namespace temperature_limits_editor {

constexpr int kTemperatureClass = 41;
constexpr int kWorkingUnitsClass = 50;
constexpr int kActiveTemperatureCode = 0x1B0002;
constexpr int kInactiveTemperatureCode = 0x1B0003;

// The inactive temperature stays this many Celsius degrees below the active
// one.
constexpr double kHysteresis = 5.0;

// Slot of the drive configuration whose source decides whether the levels can be edited.
constexpr int kMotorTemperatureSlot = 2;

// The position of a row is its field number, so a new field needs its row at the matching place.
constexpr std::array<SettingEditor::FieldText, 4> kTemperatureTexts = {{
    {"Active Temp", nullptr},
    {"Inactive Temp", nullptr},
    {"Max Fault Temp", nullptr},
    {"Max Reset Temp", nullptr},
}};

}  // namespace temperature_limits_editor
}  // namespace

bool TemperatureLimitsEditor::Open()
{
    // The working units are requested as well because the conversions in both directions depend on
    // them.
    EnsureTransfers({temperature_limits_editor::kTemperatureClass, temperature_limits_editor::kWorkingUnitsClass});
    if (editedModel == nullptr) {
        return false;
    }
    m_settings = &editedModel->GetMonitoring().GetTemperatureIndication();
    return true;
}

qvx_drive::WorkingUnitSettings* TemperatureLimitsEditor::Units()
{
    return editedModel != nullptr ? &editedModel->GetSoftware().GetWorkingUnits() : nullptr;
}

// An empty motor temperature slot, or a source of kind 0, locks both levels. The maximum fields
// stay locked in every case.
bool TemperatureLimitsEditor::IsFieldEnabled(int field)
{
    if (field != kActive && field != kInactive) {
        return false;
    }
    if (editedModel == nullptr) {
        return false;
    }
    const qvx_drive::ControlSource* source =
        editedModel->GetControl().GetDriveConfiguration().GetSource(temperature_limits_editor::kMotorTemperatureSlot);
    return source != nullptr && source->GetKind() != 0;
}

bool TemperatureLimitsEditor::GetFieldLabel(int field, std::string& text)
{
    return TextOf(temperature_limits_editor::kTemperatureTexts, field, false, text);
}

// The text is emptied first, so an unknown field leaves no old unit behind. All four fields share
// the working unit's label.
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
    return temperature_limits_editor::kTemperatureClass;
}

// Only the two levels have a code in the temperature class; 0 stands for none.
int TemperatureLimitsEditor::MapFieldToCode(int field)
{
    return field == kActive     ? temperature_limits_editor::kActiveTemperatureCode
           : field == kInactive ? temperature_limits_editor::kInactiveTemperatureCode
                                : 0;
}

double TemperatureLimitsEditor::ToDisplay(int, double value)
{
    qvx_drive::WorkingUnitSettings* units = Units();
    return units != nullptr ? units->ToTemperatureUnit(value) : value;
}

// Must stay the inverse of ToDisplay and use the same edited units, or a value shown and entered
// again would change.
double TemperatureLimitsEditor::FromDisplay(int, double value)
{
    qvx_drive::WorkingUnitSettings* units = Units();
    return units != nullptr ? units->FromTemperatureUnit(value) : value;
}

// The inactive level may not exceed the lower of active level and motor maximum, less the
// hysteresis. With 120 active and a motor maximum of 100, in Celsius, the result is 100 - 5 = 95.
double TemperatureLimitsEditor::MaxResetTemperature()
{
    double active = 0.0;
    double maxFault = 0.0;
    GetDouble(kActive, active);
    GetDouble(kMaxFault, maxFault);
    // Subtracting the converted zero leaves the size of the 5 degree step without the unit's
    // offset.
    return std::min(active, maxFault) -
           (ToDisplay(kMaxReset, temperature_limits_editor::kHysteresis) - ToDisplay(kMaxReset, 0.0));
}

bool TemperatureLimitsEditor::GetDouble(int field, double& value)
{
    if (m_settings == nullptr || transferManager == nullptr) {
        return false;
    }
    switch (field) {
    case kActive:
    // The edited values have to be selected before GetValue, so that a level just entered counts
    // in MaxResetTemperature before it is applied.
    case kInactive:
        // The temperature class shows its levels in the working unit itself.
        transferManager->SetSelectEdited(temperature_limits_editor::kTemperatureClass, 1);
        value = transferManager->GetValue(temperature_limits_editor::kTemperatureClass, MapFieldToCode(field), 1.0);
        return true;
    case kMaxFault:
        value = ToDisplay(field, driveModel->GetPowerStage().GetMotor().GetMaximumTemperature());
        return true;
    case kMaxReset:
        value = MaxResetTemperature();
        return true;
    default:
        return false;
    }
}

bool TemperatureLimitsEditor::SetDouble(int field, double value)
{
    if (m_settings == nullptr || !IsFieldEnabled(field)) {
        return false;
    }
    double celsius = 0.0;
    // A failed conversion returns before either level has been touched.
    if (!ToEngineering(field, value, celsius)) {
        return false;
    }
    // The active level is stored first and the inactive one follows if the gap is too small: 60
    // active with 58 inactive gives 60 < 63, so inactive becomes 55 and the user gets a notice.
    if (field == kActive) {
        m_settings->SetExternalDisableLevel(celsius);
        if (celsius < m_settings->GetExternalEnableLevel() + temperature_limits_editor::kHysteresis) {
            m_settings->SetExternalEnableLevel(celsius - temperature_limits_editor::kHysteresis);
            SetNotice("Inactive Temperature was adjusted.");
        }
        return true;
    }
    // The limit is worked out from the edited active level, so when both are raised the active one
    // has to be entered first.
    const double maxReset = MaxResetTemperature();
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
    return WriteTransfers({temperature_limits_editor::kTemperatureClass}, true);
}

void TemperatureLimitsEditor::Cancel()
{
    RevertTransfers({temperature_limits_editor::kTemperatureClass});
}
