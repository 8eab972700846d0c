/*
 * Edits the settings of three command sources of a drive configuration: step and direction,
 * following, and PWM. The step and direction editor also holds what the others use: BindSource
 * finds the configuration, and the command mode read from it decides the units and conversion of
 * output values. Open loads the transfers, binds, and creates a missing gearing or device in the
 * edited model, so it comes before the field calls. Getters and setters then work on that model,
 * Apply writes the source's own transfer class, and Cancel reverts it.
 */
#include "app/editors/CommandSourceEditors.h"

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

constexpr int kConfigurationClass = 13;
constexpr int kFollowingClass = 19;
constexpr int kNetworkClass = 27;
constexpr int kPwmSourceClass = 36;
constexpr int kPwmStatusClass = 37;
constexpr int kStepAndDirClass = 40;
constexpr int kCountUnitId = 12;
constexpr int kRatioUnitId = 11;
constexpr int kPwmDirectionFlag = 6;
// Fields of the source transfers' packed selections.
constexpr int kSourceOffset = 1;
constexpr int kSourceGain = 2;
constexpr int kSourceInputCounts = 3;
constexpr int kSourceOutputCounts = 4;
constexpr int kPwmMeasuredCode = 0x580001;
constexpr int kPwmCommandedCode = 0x580000;
constexpr double kPercent = 100.0;
// Both code tables are indexed by m_configurationIndex, which BindSource limits to 0 or 1.
constexpr std::array<int, 2> kFollowingInputCodes = {0x3D0000, 0x3D0005};
constexpr std::array<int, 2> kFollowingOutputCodes = {0x3D0001, 0x3D0006};

// The output has no fixed unit here: it depends on the command mode and comes from OutputUnits.
// The same holds for the PWM scale and commanded value below.
constexpr std::array<SettingEditor::FieldText, 2> kStepTexts = {{{"Input", "counts"}, {"Output", nullptr}}};
constexpr std::array<SettingEditor::FieldText, 3> kFollowingTexts = {
    {{"Source", nullptr}, {"Input Counts", "cts"}, {"Output Counts", "cts"}}};
// The entries have to stay in the order of the PWM editor's field numbers, which index them.
constexpr std::array<SettingEditor::FieldText, 7> kPwmTexts = {{
    {"Offset", "%"},
    {"Scale", nullptr},
    {"PWMInputType", nullptr},
    {"Invert PWM Logic", nullptr},
    {"Invert Dir Logic", nullptr},
    {"Measured Value", "%"},
    {"Commanded Value", nullptr},
}};

const Unit* RegistryUnit(int id)
{
    return UnitRegistry::Instance().GetUnit(id);
}

bool IsCountUnit(const Unit* unit)
{
    const Unit* count = RegistryUnit(kCountUnitId);
    // Compares the units by value, so a separate object describing the same unit matches too. If
    // either unit is missing the answer is no.
    return unit != nullptr && count != nullptr && unit->Equals(*count);
}

}  // namespace

// ---- step and direction, and the binding all three share ----

void StepAndDirDeviceEditor::BindSource(int configuration)
{
    // Everything other than 1 selects the first configuration: 2 becomes 0.
    m_configurationIndex = configuration == 1 ? 1 : 0;
    // The pointer leads into the edited model and has to be taken again when that model is
    // replaced. When it is not null, editedModel was not null either, which several methods below
    // rely on.
    m_configuration = editedModel != nullptr
                          ? editedModel->GetControl().GetDriveConfiguration().GetConfiguration(m_configurationIndex)
                          : nullptr;
}

int StepAndDirDeviceEditor::GetCommandMode()
{
    const qvx_drive::SourceSlotInfo* option =
        m_configuration != nullptr ? m_configuration->GetOption(qvx_drive::kSlotCommandInput) : nullptr;
    // Without a configuration or an option in the command slot the mode is 0.
    return option != nullptr ? option->quantity : 0;
}

int StepAndDirDeviceEditor::SourceCode(int sourceField)
{
    // The command mode and the configuration are part of the code, so the same field has another
    // code after a mode change. Work the code out when needed and do not keep it.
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
        // Modes other than position and velocity are labelled as amperes, and the two conversions
        // below leave their values unchanged.
        return "A";
    }
}

double StepAndDirDeviceEditor::OutputToDisplay(double value)
{
    const int mode = GetCommandMode();
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    if (table == nullptr || (mode != kPositionMode && mode != kVelocityMode)) {
        return value;
    }
    // Quantity 0 is position and 1 is velocity. OutputFromDisplay makes the same choice, so that a
    // shown value converts back to the stored one.
    return table->ToUserUnits(mode == kPositionMode ? 0 : 1, value);
}

double StepAndDirDeviceEditor::OutputFromDisplay(double value)
{
    const int mode = GetCommandMode();
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    // Has to match the test in OutputToDisplay; otherwise a value would be converted in one
    // direction only.
    if (table == nullptr || (mode != kPositionMode && mode != kVelocityMode)) {
        return value;
    }
    return table->FromUserUnits(mode == kPositionMode ? 0 : 1, value);
}

bool StepAndDirDeviceEditor::Open()
{
    EnsureTransfers({kConfigurationClass, kStepAndDirClass});
    // Binds after the transfers are loaded, so the configuration is taken from the filled model.
    BindSource(m_configurationIndex);
    if (m_configuration == nullptr) {
        return false;
    }
    // An existing gearing is kept with its counts; the defaults are made only when there is none.
    if (m_configuration->GetGearing() == nullptr) {
        std::unique_ptr<qvx_drive::Device> device =
            qvx_drive::CreateDevice(qvx_drive::kDeviceStepAndDirection, 0, 0, *editedModel);
        auto gearing = std::make_unique<qvx_drive::Gearing>();
        gearing->SetUnit(1, RegistryUnit(kCountUnitId));
        // The configuration gets the gearing before it is moved into the sensor, because the
        // unique_ptr gives up the object in that move.
        m_configuration->SetGearing(gearing.get());
        // The device is added only when it has a sensor to carry the gearing. If it has none, Open
        // still succeeds with the configuration's gearing set.
        if (device != nullptr && device->GetSensor(0) != nullptr) {
            device->GetSensor(0)->SetCalibration(std::move(gearing));
            editedModel->GetPowerStage().GetDevices().AddDevice(std::move(device), m_configurationIndex);
        }
    }
    return true;
}

bool StepAndDirDeviceEditor::GetFieldLabel(int field, std::string& text)
{
    return TextOf(kStepTexts, field, false, text);
}

bool StepAndDirDeviceEditor::GetFieldUnits(int field, std::string& text)
{
    // The mode can change while the editor is open, so this unit is worked out at each call.
    if (field == kOutput) {
        text = OutputUnits();
        return true;
    }
    return TextOf(kStepTexts, field, true, text);
}

int StepAndDirDeviceEditor::GetTransferId(int)
{
    return kStepAndDirClass;
}

int StepAndDirDeviceEditor::MapFieldToCode(int field)
{
    // Only the two count fields have codes; 0 is returned for the rest.
    return field == kInput ? SourceCode(kSourceInputCounts) : field == kOutput ? SourceCode(kSourceOutputCounts) : 0;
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
    // The edited value arrives as a floating-point number, and the count has to be a whole one.
    value = RoundCount(EditedValue(field));
    return true;
}

bool StepAndDirDeviceEditor::SetInt(int field, int value)
{
    qvx_drive::Gearing* gearing = m_configuration != nullptr ? m_configuration->GetGearing() : nullptr;
    // The range check comes last; a refused count leaves the gearing unchanged.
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
    // ToEngineering turns the shown value into the stored one and can refuse it. Only its result,
    // in counts, may reach the gearing, not the typed value.
    if (field != kOutput || gearing == nullptr || !ToEngineering(field, value, counts)) {
        return false;
    }
    gearing->SetOutputCounts(counts);
    return true;
}

bool StepAndDirDeviceEditor::Validate()
{
    // The source is usable only when a device in the edited model uses the step and direction
    // input.
    return editedModel != nullptr && IsSignalUsedByDevice(*editedModel, qvx_drive::kSignalStepAndDirInput, 0);
}

bool StepAndDirDeviceEditor::Reload()
{
    return transferManager != nullptr && transferManager->ReadTransfer(kStepAndDirClass, 1);
}

bool StepAndDirDeviceEditor::Apply()
{
    return WriteTransfers({kStepAndDirClass}, true);
}

void StepAndDirDeviceEditor::Cancel()
{
    RevertTransfers({kStepAndDirClass});
}

// ---- following ----

bool FollowingEditor::Open()
{
    // The network class is loaded too, because GetEnumEntries asks the model's network whether it
    // uses CAN.
    EnsureTransfers({kNetworkClass, kFollowingClass});
    BindSource(m_configurationIndex);
    if (m_configuration == nullptr) {
        return false;
    }
    const qvx_drive::Gearing* gearing = m_configuration->GetGearing();
    // A gearing whose unit 1 is not counts belongs to another kind of source. It is replaced as a
    // whole, so its old counts are lost and the input starts at 1.
    if (gearing == nullptr || !IsCountUnit(gearing->GetUnit(1))) {
        qvx_drive::Gearing counts;
        counts.SetUnit(0, RegistryUnit(kCountUnitId));
        counts.SetUnit(1, RegistryUnit(kCountUnitId));
        counts.SetInputCounts(1);
        m_configuration->SetGearing(&counts);
    }
    return true;
}

bool FollowingEditor::GetFieldLabel(int field, std::string& text)
{
    return TextOf(kFollowingTexts, field, false, text);
}

bool FollowingEditor::GetFieldUnits(int field, std::string& text)
{
    return TextOf(kFollowingTexts, field, true, text);
}

int FollowingEditor::GetTransferId(int)
{
    return kFollowingClass;
}

int FollowingEditor::MapFieldToCode(int field)
{
    const auto index = static_cast<std::size_t>(m_configurationIndex);
    return field == kInputCounts    ? kFollowingInputCodes[index]
           : field == kOutputCounts ? kFollowingOutputCodes[index]
                                    : 0;
}

// Replaces the conversion by command mode: both sides of the following ratio are plain counts,
// whatever the mode is.
double FollowingEditor::ToDisplay(int, double value)
{
    return value;
}

double FollowingEditor::FromDisplay(int, double value)
{
    return value;
}

// Sets the command source and keeps the device list in step with it: the auxiliary encoder source
// needs an encoder device, and the other source does not. Callers have to make sure that
// m_configuration is bound, since neither it nor editedModel is tested here.
void FollowingEditor::SelectSource(int kind)
{
    qvx_drive::DeviceLists& lists = editedModel->GetPowerStage().GetDevices();
    const qvx_drive::ControlSource auxiliary(qvx_drive::kSourceAuxiliaryEncoder, 0);
    if (kind == qvx_drive::kSourceAuxiliaryEncoder) {
        m_configuration->SetSource(qvx_drive::kSlotCommandInput, auxiliary);
        lists.AddDevice(qvx_drive::CreateDevice(qvx_drive::kDeviceSecondEncoder, 0, 0, *editedModel),
                        m_configurationIndex);
        return;
    }
    m_configuration->SetSource(qvx_drive::kSlotCommandInput, qvx_drive::ControlSource(kind, 0));
    qvx_drive::Device* device = lists.FindDeviceForSource(auxiliary, m_configurationIndex);
    // On leaving the auxiliary encoder its device is removed, unless it also uses index input 1;
    // then it stays in the list.
    if (device != nullptr && !DeviceUsesSignal(*device, qvx_drive::kSignalIndexInput, 1)) {
        lists.RemoveDeviceUsingSignalOf(device, m_configurationIndex);
    }
}

bool FollowingEditor::GetEnum(int field, int& value)
{
    if (field != kSource || m_configuration == nullptr) {
        return false;
    }
    const qvx_drive::ControlSource* source = m_configuration->GetSource(qvx_drive::kSlotCommandInput);
    // Reading the source can change the edited model: if the slot is empty or holds another kind
    // of source, the auxiliary encoder is selected and its device added.
    if (source == nullptr || (source->GetKind() != qvx_drive::kSourceAuxiliaryEncoder &&
                              source->GetKind() != qvx_drive::kSourceCommunicationChannel)) {
        SelectSource(qvx_drive::kSourceAuxiliaryEncoder);
    }
    // Fetched again, because the pointer from above may be null or out of date after SelectSource.
    value = m_configuration->GetSource(qvx_drive::kSlotCommandInput)->GetKind();
    return true;
}

bool FollowingEditor::SetEnum(int field, int value)
{
    // Other kinds are refused before SelectSource runs, so the source and the device list stay as
    // they were.
    if (field != kSource || m_configuration == nullptr ||
        (value != qvx_drive::kSourceAuxiliaryEncoder && value != qvx_drive::kSourceCommunicationChannel)) {
        return false;
    }
    SelectSource(value);
    return true;
}

bool FollowingEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    if (field != kSource || editedModel == nullptr) {
        return false;
    }
    const bool can = editedModel->GetNetwork().GetNetwork().UsesCanProtocol();
    for (const EnumEntry& entry : FollowingSourceEntries()) {
        // The communication channel is offered only on a network that uses CAN; the other entries
        // are always listed.
        if (entry.value != qvx_drive::kSourceCommunicationChannel || can) {
            entries.push_back(entry);
        }
    }
    return true;
}

bool FollowingEditor::GetInt(int field, int& value)
{
    const qvx_drive::Gearing* gearing = m_configuration != nullptr ? m_configuration->GetGearing() : nullptr;
    if (gearing == nullptr || (field != kInputCounts && field != kOutputCounts)) {
        return false;
    }
    // The following class answers no values: the counts come from the
    // edited gearing.
    value = RoundCount(field == kInputCounts ? gearing->GetInputCounts() : gearing->GetOutputCounts());
    return true;
}

bool FollowingEditor::SetInt(int field, int value)
{
    qvx_drive::Gearing* gearing = m_configuration != nullptr ? m_configuration->GetGearing() : nullptr;
    // The field is tested before the range, so CheckValueInRange sees only the two count fields.
    if (gearing == nullptr || (field != kInputCounts && field != kOutputCounts) || !CheckValueInRange(field, value)) {
        return false;
    }
    if (field == kInputCounts) {
        gearing->SetInputCounts(value);
    } else {
        gearing->SetOutputCounts(value);
    }
    return true;
}

// The counts are whole numbers served by GetInt and SetInt. Refusing here keeps the step and
// direction version from answering for its output field.
bool FollowingEditor::GetDouble(int, double&)
{
    return false;
}

bool FollowingEditor::SetDouble(int, double)
{
    return false;
}

bool FollowingEditor::Validate()
{
    const qvx_drive::ControlSource* source =
        m_configuration != nullptr ? m_configuration->GetSource(qvx_drive::kSlotCommandInput) : nullptr;
    // Only the auxiliary encoder needs an input of its own. Other sources, and a missing one, pass
    // this check.
    if (source == nullptr || source->GetKind() != qvx_drive::kSourceAuxiliaryEncoder) {
        return true;
    }
    // A source was found, so the configuration is bound and editedModel can be dereferenced.
    return IsSignalUsedByDevice(*editedModel, qvx_drive::kSignalEncoderInput, 1);
}

bool FollowingEditor::Reload()
{
    return ReloadTransfer(kFollowingClass);
}

bool FollowingEditor::Apply()
{
    return WriteTransfers({kFollowingClass}, true);
}

void FollowingEditor::Cancel()
{
    RevertTransfers({kFollowingClass});
}

// ---- PWM ----

qvx_drive::PWMSensor* PWMDeviceEditor::Device()
{
    if (editedModel == nullptr) {
        return nullptr;
    }
    // Finds the device by its source and configuration, so each configuration can have its own.
    // The cast gives null for a device of another type.
    return dynamic_cast<qvx_drive::PWMSensor*>(editedModel->GetPowerStage().GetDevices().FindDeviceForSource(
        qvx_drive::ControlSource(qvx_drive::kSourcePwmAndDirection, 0), m_configurationIndex));
}

bool PWMDeviceEditor::Open()
{
    EnsureTransfers({kConfigurationClass, kPwmSourceClass, kPwmStatusClass});
    BindSource(m_configurationIndex);
    if (m_configuration == nullptr) {
        return false;
    }
    if (Device() == nullptr) {
        std::unique_ptr<qvx_drive::Device> device =
            qvx_drive::CreateDevice(qvx_drive::kDevicePWMSensor, 0, 0, *editedModel);
        // Fails before anything is added, so the edited model has no half-built device.
        if (device == nullptr || device->GetSensor(0) == nullptr) {
            return false;
        }
        // The new device takes its use of the direction input from the stored flag, so both agree
        // from the start, as SetEnum also keeps them.
        device->SetSignalUsed(qvx_drive::kSignalPWMDirInput, 0,
                              editedModel->GetControl().GetDriveConfiguration().GetDeviceFlag(kPwmDirectionFlag));
        auto calibration = std::make_unique<qvx_drive::LinearCalibration>();
        calibration->SetUnit(1, RegistryUnit(kRatioUnitId));
        device->GetSensor(0)->SetCalibration(std::move(calibration));
        // Comes last, because ownership passes to the list here and the signal and calibration
        // have to be set through the local pointer first.
        editedModel->GetPowerStage().GetDevices().AddDevice(std::move(device), m_configurationIndex);
    }
    return true;
}

bool PWMDeviceEditor::IsFieldEnabled(int field)
{
    // These two are live readings and exist only with a connection.
    if (field == kMeasured || field == kCommanded) {
        return IsConnected();
    }
    // Relies on kOffset being the lowest and kCommanded the highest field number; a field added
    // outside that range would be disabled.
    return field >= kOffset && field <= kCommanded;
}

bool PWMDeviceEditor::GetFieldLabel(int field, std::string& text)
{
    return TextOf(kPwmTexts, field, false, text);
}

bool PWMDeviceEditor::GetFieldUnits(int field, std::string& text)
{
    if (field == kScale || field == kCommanded) {
        text = OutputUnits();
        return true;
    }
    return TextOf(kPwmTexts, field, true, text);
}

int PWMDeviceEditor::GetTransferId(int field)
{
    // The readings and the settings belong to different transfers: Reload reads the status class,
    // while Apply and Cancel handle the source class.
    return field == kMeasured || field == kCommanded ? kPwmStatusClass : kPwmSourceClass;
}

int PWMDeviceEditor::MapFieldToCode(int field)
{
    switch (field) {
    case kOffset:
        // Offset and scale use codes packed with the command mode and configuration, while the two
        // readings below have fixed codes.
        return SourceCode(kSourceOffset);
    case kScale:
        return SourceCode(kSourceGain);
    case kMeasured:
        return kPwmMeasuredCode;
    case kCommanded:
        return kPwmCommandedCode;
    // Input type and the two inversions have no code of their own.
    default:
        return 0;
    }
}

double PWMDeviceEditor::ToDisplay(int field, double value)
{
    if (field == kOffset || field == kMeasured) {
        // Offset and measured value are stored as ratios and shown in percent: 0.25 is shown as
        // 25.
        return value * kPercent;
    }
    return field == kScale || field == kCommanded ? OutputToDisplay(value) : value;
}

double PWMDeviceEditor::FromDisplay(int field, double value)
{
    if (field == kOffset || field == kMeasured) {
        // The inverse of ToDisplay: an entry of 25 is stored as 0.25.
        return value / kPercent;
    }
    return field == kScale || field == kCommanded ? OutputFromDisplay(value) : value;
}

bool PWMDeviceEditor::GetDouble(int field, double& value)
{
    if (field != kOffset && field != kScale && field != kMeasured && field != kCommanded) {
        return false;
    }
    value = EditedValue(field);
    return true;
}

bool PWMDeviceEditor::SetDouble(int field, double value)
{
    qvx_drive::PWMSensor* device = Device();
    // Offset and scale live in a linear calibration; with another kind, or without a device,
    // SetDouble refuses the value.
    auto* calibration =
        device != nullptr ? dynamic_cast<qvx_drive::LinearCalibration*>(device->GetCalibration()) : nullptr;
    double stored = 0.0;
    // Measured and commanded values can be read through GetDouble but not set.
    if ((field != kOffset && field != kScale) || calibration == nullptr || !ToEngineering(field, value, stored)) {
        return false;
    }
    if (field == kOffset) {
        calibration->SetOffset(stored);
    } else {
        calibration->SetGain(stored);
    }
    return true;
}

// Reading the input type also updates the configuration's flag in the edited model, so this call
// is more than a query. The type is 1 with the direction signal and 0 without it.
bool PWMDeviceEditor::GetEnum(int field, int& value)
{
    qvx_drive::PWMSensor* device = Device();
    if (device == nullptr) {
        return false;
    }
    switch (field) {
    case kInputType: {
        // The flag follows the device's use of the direction signal.
        const bool direction = DeviceUsesSignal(*device, qvx_drive::kSignalPWMDirInput, 0);
        editedModel->GetControl().GetDriveConfiguration().SetDeviceFlag(kPwmDirectionFlag, direction);
        value = direction ? 1 : 0;
        return true;
    }
    case kInvertPwm:
        value = device->GetFlagA();
        return true;
    case kInvertDirection:
        value = device->GetFlagB();
        return true;
    default:
        return false;
    }
}

bool PWMDeviceEditor::SetEnum(int field, int value)
{
    qvx_drive::PWMSensor* device = Device();
    if (device == nullptr) {
        return false;
    }
    switch (field) {
    case kInputType:
        // The flag and the device's signal use are changed together: Open builds a new device from
        // the flag, while GetEnum reads the type from the device. Only 1 selects the direction
        // signal; 2 would act like 0.
        editedModel->GetControl().GetDriveConfiguration().SetDeviceFlag(kPwmDirectionFlag, value == 1);
        device->SetSignalUsed(qvx_drive::kSignalPWMDirInput, 0, value == 1);
        return true;
    case kInvertPwm:
        // Folds every value other than 0 to 1, so the flag is stored as 0 or 1.
        device->SetFlagA(value != 0 ? 1 : 0);
        return true;
    case kInvertDirection:
        device->SetFlagB(value != 0 ? 1 : 0);
        return true;
    default:
        return false;
    }
}

bool PWMDeviceEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    // True with an empty list means that the field is a choice but its entries are not supplied
    // here; false means that it is no choice at all.
    entries.clear();
    return field == kInputType || field == kInvertPwm || field == kInvertDirection;
}

bool PWMDeviceEditor::Validate()
{
    const qvx_drive::ControlSource* source =
        m_configuration != nullptr ? m_configuration->GetSource(qvx_drive::kSlotCommandInput) : nullptr;
    // The inputs matter only while PWM is the selected command source; otherwise there is nothing
    // to check.
    if (source == nullptr || source->GetKind() != qvx_drive::kSourcePwmAndDirection) {
        return true;
    }
    // Use of the direction input counts only while the flag is set. With the flag off, a device
    // that uses only that input does not pass, and the PWM input has to be in use.
    const bool direction = editedModel->GetControl().GetDriveConfiguration().GetDeviceFlag(kPwmDirectionFlag) &&
                           IsSignalUsedByDevice(*editedModel, qvx_drive::kSignalPWMDirInput, 0);
    return direction || IsSignalUsedByDevice(*editedModel, qvx_drive::kSignalPWMInput, 0);
}

bool PWMDeviceEditor::Reload()
{
    // Renews the readings only; the source class, which holds the edited settings, is not read
    // again.
    return ReloadTransfer(kPwmStatusClass);
}

bool PWMDeviceEditor::Apply()
{
    // The status class holds only readings, so it is not written.
    return WriteTransfers({kPwmSourceClass}, true);
}

void PWMDeviceEditor::Cancel()
{
    RevertTransfers({kPwmSourceClass});
}
