#pragma once

// The motor's external temperature limits: the active and inactive
// temperature, shown in the user's temperature unit.

#include "app/editors/SettingEditor.h"

namespace qvx_drive {
class TemperatureIndicationSettings;
class WorkingUnitSettings;
}  // namespace qvx_drive

class TemperatureLimitsEditor : public SettingEditor {
public:
    enum Field : int { kActive = 0, kInactive = 1, kMaxFault = 2, kMaxReset = 3 };

    using SettingEditor::SettingEditor;

    bool Open() override;
    bool IsFieldEnabled(int field) override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    int GetTransferId(int field) override;
    int MapFieldToCode(int field) override;
    double ToDisplay(int field, double value) override;
    double FromDisplay(int field, double value) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    bool Apply() override;
    void Cancel() override;

private:
    // The edited model's units: the temperature transfer shows the edited
    // levels in them, so entered values go back through the same units.
    qvx_drive::WorkingUnitSettings* Units();
    double MaxResetTemperature();

    qvx_drive::TemperatureIndicationSettings* m_settings = nullptr;
};
