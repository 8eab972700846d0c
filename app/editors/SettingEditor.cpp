/*
 * Supplies the steps that setting editors share: fixed texts, the edited value of a field, the
 * check of an entry and unit labels. Class, code and scale come from the derived editor's
 * overrides, so a change to ToDisplay or FromDisplay there also changes what these helpers return.
 * The free functions search the model's devices for a signal and turn values into counts.
 */
#include "app/editors/SettingEditor.h"

#include <cmath>

#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/Device.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/TransferManager.h"

bool SettingEditor::TextOf(std::span<const FieldText> table, int field, bool units, std::string& text)
{
    text.clear();
    if (field < 0 || static_cast<std::size_t>(field) >= table.size()) {
        return false;
    }
    const char* found =
        units ? table[static_cast<std::size_t>(field)].units : table[static_cast<std::size_t>(field)].label;
    // A null entry marks a text the field does not have, and std::string must not be assigned a
    // null pointer.
    if (found == nullptr) {
        return false;
    }
    text = found;
    return true;
}

double SettingEditor::EditedValue(int field)
{
    if (transferManager == nullptr) {
        return 0.0;
    }
    const int cls = GetTransferId(field);
    // The class is switched to the edited model before the read. ToDisplay of 1.0 serves as the
    // scale factor, so the conversion must be a plain multiplication without an offset.
    transferManager->SetSelectEdited(cls, 1);
    return transferManager->GetValue(cls, MapFieldToCode(field), ToDisplay(field, 1.0));
}

bool SettingEditor::ToEngineering(int field, double display, double& value)
{
    // The result is written even when the range check fails, so callers should store it only on
    // true.
    value = FromDisplay(field, display);
    return CheckValueInRange(field, value);
}

std::string SettingEditor::PositionLabel()
{
    return m_translation != nullptr ? m_translation->GetPositionUnitLabel() : std::string();
}

std::string SettingEditor::VelocityLabel()
{
    return m_translation != nullptr ? m_translation->GetVelocityUnitLabel() : std::string();
}

std::string SettingEditor::TemperatureLabel()
{
    return m_translation != nullptr ? m_translation->GetTemperatureUnitLabel() : std::string();
}

bool DeviceUsesSignal(const qvx_drive::Device& device, int32_t kind, int32_t index)
{
    const qvx_drive::ControlSignal* own = device.GetOwnSignal();
    if (own != nullptr && own->GetKind() == kind && own->GetIndex() == index) {
        return true;
    }
    return device.IsSignalUsed(kind, index);
}

bool IsSignalUsedByDevice(qvx_drive::DriveModel& model, int32_t kind, int32_t index)
{
    const qvx_drive::DeviceLists& lists = model.GetPowerStage().GetDevices();
    for (int list = 0; list < qvx_drive::DeviceLists::kListCount; ++list) {
        for (const auto& device : lists.GetDevices(list)) {
            if (device && DeviceUsesSignal(*device, kind, index)) {
                return true;
            }
        }
    }
    return false;
}

int RoundCount(double value)
{
    const double rounded = std::round(value);
    // Written as a negated range test so that NaN, which fails every comparison, also gives 0.
    // 2147483647.4 is kept as 2147483647, while 2147483647.5 rounds past the limit and gives 0.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
        return 0;
    }
    return static_cast<int>(rounded);
}
