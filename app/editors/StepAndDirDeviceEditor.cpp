/*
 * Edits the gearing of a step-and-direction source, input counts against an output amount, for one
 * of the two drive configurations. BindSource picks the configuration and Open makes sure it has a
 * gearing, creating one together with its device when needed. The command mode of the
 * configuration decides the output's unit, its conversion and the parameter codes, so these are
 * worked out at each call. Setters change the gearing in the edited model, and Apply sends the
 * step-and-direction class to the drive.
 */
#include "app/editors/StepAndDirDeviceEditor.h"

#include <array>
#include <memory>

#include "app/framework/texts/ConfigurationTexts.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/CreateDevice.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/Gearing.h"
#include "app/model/LinearCalibration.h"
#include "app/model/PWMSensor.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/transfer/TransferClass.h"
#include "app/model/transfer/TransferManager.h"
#include "app/units/UnitRegistry.h"

namespace {
namespace step_and_dir_device_editor {

constexpr int kConfigurationClass = 13;
constexpr int kStepAndDirClass = 40;
constexpr int kCountUnitId = 12;
constexpr int kSourceInputCounts = 3;
constexpr int kSourceOutputCounts = 4;
constexpr std::array<SettingEditor::FieldText, 2> kStepTexts = {{{"Input", "counts"}, {"Output", nullptr}}};

const Unit* RegistryUnit(int id)
{
    return UnitRegistry::Instance().GetUnit(id);
}

}  // namespace step_and_dir_device_editor
}  // namespace

void StepAndDirDeviceEditor::BindSource(int configuration)
{
    // Any value but 1 selects configuration 0, so the index stays valid for the lookup and for the
    // source code.
    m_configurationIndex = configuration == 1 ? 1 : 0;
    m_configuration = editedModel != nullptr
                          ? editedModel->GetControl().GetDriveConfiguration().GetConfiguration(m_configurationIndex)
                          : nullptr;
}

int StepAndDirDeviceEditor::GetCommandMode()
{
    const qvx_drive::SourceSlotInfo* option =
        m_configuration != nullptr ? m_configuration->GetOption(qvx_drive::kSlotCommandInput) : nullptr;
    // The command input slot's quantity serves as the mode; a missing configuration or slot gives
    // 0.
    return option != nullptr ? option->quantity : 0;
}

int StepAndDirDeviceEditor::SourceCode(int sourceField)
{
    // Mode and configuration are part of the code, so the same field has a different code after
    // either changes. A code should not be kept across such a change.
    return qvx_drive::PackSourceSelection(0, sourceField, GetCommandMode(), 0, m_configurationIndex);
}

std::string StepAndDirDeviceEditor::OutputUnits()
{
    switch (GetCommandMode()) {
    case kPositionMode:
        return PositionLabel();
    case kVelocityMode:
        return VelocityLabel();
    default:
        return "A";
    }
}

double StepAndDirDeviceEditor::OutputToDisplay(double value)
{
    const int mode = GetCommandMode();
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    // Values pass unchanged without a table, and in modes other than position and velocity, where
    // OutputUnits answers "A". OutputFromDisplay tests the same condition, so both directions
    // agree.
    if (table == nullptr || (mode != kPositionMode && mode != kVelocityMode)) {
        return value;
    }
    // Selector 0 converts as a position and 1 as a velocity, matching the label that OutputUnits
    // returns for the mode.
    return table->ToUserUnits(mode == kPositionMode ? 0 : 1, value);
}

double StepAndDirDeviceEditor::OutputFromDisplay(double value)
{
    const int mode = GetCommandMode();
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    if (table == nullptr || (mode != kPositionMode && mode != kVelocityMode)) {
        return value;
    }
    return table->FromUserUnits(mode == kPositionMode ? 0 : 1, value);
}

bool StepAndDirDeviceEditor::Open()
{
    EnsureTransfers({step_and_dir_device_editor::kConfigurationClass, step_and_dir_device_editor::kStepAndDirClass});
    // Repeats the lookup with the index already chosen, since a BindSource made before the edited
    // model was set leaves the configuration null.
    BindSource(m_configurationIndex);
    if (m_configuration == nullptr) {
        return false;
    }
    if (m_configuration->GetGearing() == nullptr) {
        // A bound configuration can only have come from the edited model, so dereferencing the
        // model is valid here.
        std::unique_ptr<qvx_drive::Device> device =
            qvx_drive::CreateDevice(qvx_drive::kDeviceStepAndDirection, 0, 0, *editedModel);
        auto gearing = std::make_unique<qvx_drive::Gearing>();
        gearing->SetUnit(1, step_and_dir_device_editor::RegistryUnit(step_and_dir_device_editor::kCountUnitId));
        // The configuration gets a plain pointer, while ownership goes to the sensor's calibration
        // below. This call must come before the move, after which gearing.get() would be null.
        m_configuration->SetGearing(gearing.get());
        if (device != nullptr && device->GetSensor(0) != nullptr) {
            device->GetSensor(0)->SetCalibration(std::move(gearing));
            // The device list takes over the device, and with it the sensor that owns the gearing
            // the configuration points to.
            editedModel->GetPowerStage().GetDevices().AddDevice(std::move(device), m_configurationIndex);
        }
    }
    return true;
}

bool StepAndDirDeviceEditor::GetFieldLabel(int field, std::string& text)
{
    return TextOf(step_and_dir_device_editor::kStepTexts, field, false, text);
}

bool StepAndDirDeviceEditor::GetFieldUnits(int field, std::string& text)
{
    // The output has no fixed unit in the table, where its entry is null, because the unit follows
    // the command mode.
    if (field == kOutput) {
        text = OutputUnits();
        return true;
    }
    return TextOf(step_and_dir_device_editor::kStepTexts, field, true, text);
}

int StepAndDirDeviceEditor::GetTransferId(int)
{
    return step_and_dir_device_editor::kStepAndDirClass;
}

int StepAndDirDeviceEditor::MapFieldToCode(int field)
{
    // Both codes are built from the current mode and configuration, and a field other than these
    // two gets 0.
    return field == kInput    ? SourceCode(step_and_dir_device_editor::kSourceInputCounts)
           : field == kOutput ? SourceCode(step_and_dir_device_editor::kSourceOutputCounts)
                              : 0;
}

double StepAndDirDeviceEditor::ToDisplay(int field, double value)
{
    return field == kOutput ? OutputToDisplay(value) : value;
}

double StepAndDirDeviceEditor::FromDisplay(int field, double value)
{
    return field == kOutput ? OutputFromDisplay(value) : value;
}

bool StepAndDirDeviceEditor::GetInt(int field, int& value)
{
    if (field != kInput || m_configuration == nullptr) {
        return false;
    }
    // The transfer delivers a double, which is rounded to whole counts: 3.5 becomes 4, and a value
    // outside the int range becomes 0.
    value = RoundCount(EditedValue(field));
    return true;
}

bool StepAndDirDeviceEditor::SetInt(int field, int value)
{
    qvx_drive::Gearing* gearing = m_configuration != nullptr ? m_configuration->GetGearing() : nullptr;
    // Input counts are the same in display and engineering units, so the entry is range-checked
    // directly, without the ToEngineering step that the output needs.
    if (field != kInput || gearing == nullptr || !CheckValueInRange(field, value)) {
        return false;
    }
    gearing->SetInputCounts(value);
    return true;
}

bool StepAndDirDeviceEditor::GetDouble(int field, double& value)
{
    if (field != kOutput || m_configuration == nullptr) {
        return false;
    }
    value = EditedValue(field);
    return true;
}

bool StepAndDirDeviceEditor::SetDouble(int field, double value)
{
    qvx_drive::Gearing* gearing = m_configuration != nullptr ? m_configuration->GetGearing() : nullptr;
    double counts = 0.0;
    // The entry is converted back by the current mode before the check, so the range applies to
    // the stored amount and not to the displayed one.
    if (field != kOutput || gearing == nullptr || !ToEngineering(field, value, counts)) {
        return false;
    }
    gearing->SetOutputCounts(counts);
    return true;
}

bool StepAndDirDeviceEditor::Validate()
{
    // Accepts the settings only when a device in one of the model's lists has step-and-direction
    // input 0 as its own signal or marks it used.
    return editedModel != nullptr && IsSignalUsedByDevice(*editedModel, qvx_drive::kSignalStepAndDirInput, 0);
}

bool StepAndDirDeviceEditor::Reload()
{
    return transferManager != nullptr && transferManager->ReadTransfer(step_and_dir_device_editor::kStepAndDirClass, 1);
}

bool StepAndDirDeviceEditor::Apply()
{
    // Only class 40 is written, and Cancel reverts only that class. The configuration class that
    // Open also ensures is neither written nor reverted here.
    return WriteTransfers({step_and_dir_device_editor::kStepAndDirClass}, true);
}

void StepAndDirDeviceEditor::Cancel()
{
    RevertTransfers({step_and_dir_device_editor::kStepAndDirClass});
}
