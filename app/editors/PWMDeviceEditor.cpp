/*
 * Edits the PWM command input of one command configuration, creating the sensor device in the
 * edited model when none serves that source yet. Open loads the transfers, binds the source and
 * makes sure of a device with a linear calibration. After that, offset and scale go to the
 * calibration, and the input type and inversions go to the device. Measured and commanded values
 * are status readings from a separate transfer class, which Reload refreshes, while Apply and
 * Cancel act on the source class alone.
 */
#include "app/editors/PWMDeviceEditor.h"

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
namespace pwm_device_editor {

constexpr int kConfigurationClass = 13;
constexpr int kPwmSourceClass = 36;
constexpr int kPwmStatusClass = 37;
constexpr int kRatioUnitId = 11;
constexpr int kPwmDirectionFlag = 6;

// Fields of the source transfers' packed selections.
constexpr int kSourceOffset = 1;

constexpr int kSourceGain = 2;
constexpr int kPwmMeasuredCode = 0x580001;
constexpr int kPwmCommandedCode = 0x580000;
constexpr double kPercent = 100.0;

// The rows carry no id, so their order has to follow the Field values 0 to 6. Scale and commanded
// value have no unit here because GetFieldUnits takes theirs from OutputUnits.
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

}  // namespace pwm_device_editor
}  // namespace

qvx_drive::PWMSensor* PWMDeviceEditor::Device()
{
    if (editedModel == nullptr) {
        return nullptr;
    }
    // The device is looked up on each call instead of being kept, so no pointer outlives a change
    // to the device list. The cast gives null for a device of another type, and callers treat that
    // as having no device.
    return dynamic_cast<qvx_drive::PWMSensor*>(editedModel->GetPowerStage().GetDevices().FindDeviceForSource(
        qvx_drive::ControlSource(qvx_drive::kSourcePwmAndDirection, 0), m_configurationIndex));
}

bool PWMDeviceEditor::Open()
{
    EnsureTransfers({pwm_device_editor::kConfigurationClass, pwm_device_editor::kPwmSourceClass,
                     pwm_device_editor::kPwmStatusClass});
    // Binding comes before the device check, since m_configuration is tested next and a
    // configuration that cannot be bound must not get a new device.
    BindSource(m_configurationIndex);
    if (m_configuration == nullptr) {
        return false;
    }
    if (Device() == nullptr) {
        std::unique_ptr<qvx_drive::Device> device =
            qvx_drive::CreateDevice(qvx_drive::kDevicePWMSensor, 0, 0, *editedModel);
        // Returning here leaves the model as it was: the new device is still owned by the local
        // pointer and is destroyed with it.
        if (device == nullptr || device->GetSensor(0) == nullptr) {
            return false;
        }
        // The new device takes its direction signal from the stored flag. GetEnum later copies the
        // device's state back into that flag, so without this step the first read of the input
        // type could overwrite the configured choice.
        device->SetSignalUsed(
            qvx_drive::kSignalPWMDirInput, 0,
            editedModel->GetControl().GetDriveConfiguration().GetDeviceFlag(pwm_device_editor::kPwmDirectionFlag));
        // SetDouble accepts an offset or scale only when the device's calibration is a
        // LinearCalibration, so a new device is given one at once.
        auto calibration = std::make_unique<qvx_drive::LinearCalibration>();
        calibration->SetUnit(1, pwm_device_editor::RegistryUnit(pwm_device_editor::kRatioUnitId));
        device->GetSensor(0)->SetCalibration(std::move(calibration));
        // Ownership passes to the model, under the same configuration index that Device() searches
        // with.
        editedModel->GetPowerStage().GetDevices().AddDevice(std::move(device), m_configurationIndex);
    }
    return true;
}

bool PWMDeviceEditor::IsFieldEnabled(int field)
{
    // The two status values mean something only while a drive is connected; the other known fields
    // can be edited offline.
    if (field == kMeasured || field == kCommanded) {
        return IsConnected();
    }
    return field >= kOffset && field <= kCommanded;
}

bool PWMDeviceEditor::GetFieldLabel(int field, std::string& text)
{
    return TextOf(pwm_device_editor::kPwmTexts, field, false, text);
}

bool PWMDeviceEditor::GetFieldUnits(int field, std::string& text)
{
    if (field == kScale || field == kCommanded) {
        text = OutputUnits();
        return true;
    }
    return TextOf(pwm_device_editor::kPwmTexts, field, true, text);
}

int PWMDeviceEditor::GetTransferId(int field)
{
    return field == kMeasured || field == kCommanded ? pwm_device_editor::kPwmStatusClass
                                                     : pwm_device_editor::kPwmSourceClass;
}

int PWMDeviceEditor::MapFieldToCode(int field)
{
    switch (field) {
    case kOffset:
        return SourceCode(pwm_device_editor::kSourceOffset);
    case kScale:
        return SourceCode(pwm_device_editor::kSourceGain);
    case kMeasured:
        return pwm_device_editor::kPwmMeasuredCode;
    case kCommanded:
        return pwm_device_editor::kPwmCommandedCode;
    default:
        return 0;
    }
}

double PWMDeviceEditor::ToDisplay(int field, double value)
{
    // Offset and measured value are held as fractions and shown as percentages: 0.25 is shown as
    // 25, and FromDisplay turns 25 back into 0.25.
    if (field == kOffset || field == kMeasured) {
        return value * pwm_device_editor::kPercent;
    }
    return field == kScale || field == kCommanded ? OutputToDisplay(value) : value;
}

double PWMDeviceEditor::FromDisplay(int field, double value)
{
    if (field == kOffset || field == kMeasured) {
        return value / pwm_device_editor::kPercent;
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
    auto* calibration =
        device != nullptr ? dynamic_cast<qvx_drive::LinearCalibration*>(device->GetCalibration()) : nullptr;
    double stored = 0.0;
    // The conversion stands last so that it runs only for an offset or scale that has a
    // calibration to receive it. Measured and commanded values can be read by GetDouble but are
    // refused here.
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

bool PWMDeviceEditor::GetEnum(int field, int& value)
{
    qvx_drive::PWMSensor* device = Device();
    // A device that was found also proves that editedModel is set, since Device() returns null
    // without it; the cases below rely on that.
    if (device == nullptr) {
        return false;
    }
    switch (field) {
    case kInputType: {
        // The flag follows the device's use of the direction signal.
        const bool direction = DeviceUsesSignal(*device, qvx_drive::kSignalPWMDirInput, 0);
        // Reading this field therefore changes the edited model whenever flag and device disagree,
        // and the device's state wins.
        editedModel->GetControl().GetDriveConfiguration().SetDeviceFlag(pwm_device_editor::kPwmDirectionFlag,
                                                                        direction);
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
        // Flag and signal are set together because Validate needs both for the direction input,
        // and GetEnum would otherwise reset the flag from the device.
        editedModel->GetControl().GetDriveConfiguration().SetDeviceFlag(pwm_device_editor::kPwmDirectionFlag,
                                                                        value == 1);
        device->SetSignalUsed(qvx_drive::kSignalPWMDirInput, 0, value == 1);
        return true;
    case kInvertPwm:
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
    entries.clear();
    // The list stays empty even for the three enum fields; the result only tells whether the field
    // is one of them.
    return field == kInputType || field == kInvertPwm || field == kInvertDirection;
}

bool PWMDeviceEditor::Validate()
{
    const qvx_drive::ControlSource* source =
        m_configuration != nullptr ? m_configuration->GetSource(qvx_drive::kSlotCommandInput) : nullptr;
    // The signal check matters only when the command input is taken from PWM; with another source,
    // or with none bound, there is nothing to refuse.
    if (source == nullptr || source->GetKind() != qvx_drive::kSourcePwmAndDirection) {
        return true;
    }
    const bool direction =
        editedModel->GetControl().GetDriveConfiguration().GetDeviceFlag(pwm_device_editor::kPwmDirectionFlag) &&
        IsSignalUsedByDevice(*editedModel, qvx_drive::kSignalPWMDirInput, 0);
    // One usable input is enough. If the flag is set but no device uses the direction signal, the
    // result rests on the PWM input signal alone.
    return direction || IsSignalUsedByDevice(*editedModel, qvx_drive::kSignalPWMInput, 0);
}

bool PWMDeviceEditor::Reload()
{
    // Only the status class is read again, so unsaved offset, scale and inversion edits are not
    // touched by a refresh.
    return ReloadTransfer(pwm_device_editor::kPwmStatusClass);
}

bool PWMDeviceEditor::Apply()
{
    return WriteTransfers({pwm_device_editor::kPwmSourceClass}, true);
}

void PWMDeviceEditor::Cancel()
{
    RevertTransfers({pwm_device_editor::kPwmSourceClass});
}
