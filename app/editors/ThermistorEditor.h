#pragma once

// The motor thermistor or thermal switch with its resistance levels.

#include "app/editors/SettingEditor.h"

namespace qvx_drive {
class TemperatureIndicationSettings;
class Thermistor;
}  // namespace qvx_drive

class ThermistorEditor : public SettingEditor {
public:
    enum Field : int { kSensorType = 0, kActiveLevel = 1, kInactiveLevel = 2, kActiveWhen = 3 };
    // Sensor types; "None" is the state of a cleared thermistor flag.
    enum SensorType : int { kThermistor = 0, kSwitch = 1, kNone = 2 };

    using SettingEditor::SettingEditor;

    bool Open() override;
    bool IsFieldEnabled(int field) override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    int GetTransferId(int field) override;
    int MapFieldToCode(int field) override;
    bool GetInt(int field, int& value) override;
    bool SetInt(int field, int value) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    bool Apply() override;
    void Cancel() override;

private:
    // The edited model's thermistor device, made and added when missing.
    qvx_drive::Thermistor* Device();
    int SensorTypeShown();

    qvx_drive::TemperatureIndicationSettings* m_settings = nullptr;
};
