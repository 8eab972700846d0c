#pragma once

// The shared base of the setting editors: a transfer editor that also holds
// the application's user-units translation (set by the creating window right
// after construction, before Open), used for unit labels and conversions, and
// the steps every member repeats: a field's edited value through its transfer,
// the range check of an entered value, and the fixed label and unit tables.

#include <cstdint>
#include <span>

#include "app/framework/editing/TransferEditor.h"

class CUserUnitsTranslation;

namespace qvx_drive {
class Device;
class DriveModel;
}  // namespace qvx_drive

class SettingEditor : public TransferEditor {
public:
    using TransferEditor::TransferEditor;

    void SetUserUnitsTranslation(CUserUnitsTranslation* translation) { m_translation = translation; }
    CUserUnitsTranslation* GetUserUnitsTranslation() const { return m_translation; }

    // One field's fixed texts; null for none.
    struct FieldText {
        const char* label;
        const char* units;
    };

protected:
    // The label or units of the field from the member's table; false for a
    // field outside the table or without the text.
    static bool TextOf(std::span<const FieldText> table, int field, bool units, std::string& text);

    // The edited value of the field's parameter in display units: the class
    // reads the edited model, and its value comes scaled by ToDisplay (1.0)
    // and quantised to the parameter's format.
    double EditedValue(int field);
    // An entered display value in engineering units after FromDisplay, when
    // it lies within the transfer's range (otherwise the range message is the
    // error text and the answer is false).
    bool ToEngineering(int field, double display, double& value);

    // The translation's unit labels; empty without a translation.
    std::string PositionLabel();
    std::string VelocityLabel();
    std::string TemperatureLabel();

    CUserUnitsTranslation* m_translation = nullptr;
};

// The device has the signal of the kind and index as its own or marks it used.
bool DeviceUsesSignal(const qvx_drive::Device& device, int32_t kind, int32_t index);
// Some device of the model's three device lists uses the signal.
bool IsSignalUsedByDevice(qvx_drive::DriveModel& model, int32_t kind, int32_t index);
// A count read from a value: rounded half away from zero.
int RoundCount(double value);
