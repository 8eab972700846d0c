#pragma once

// The shunt (braking resistor) settings of the drive: the threshold voltage,
// which of the internal and external shunts are in use, and the external
// shunt's ratings. Everything is written with the voltage indication class.

#include "app/editors/SettingEditor.h"

namespace qvx_drive {
class PowerBoard;
class ShuntRecord;
class VoltageIndicationSettings;
}  // namespace qvx_drive

class ShuntEditor : public SettingEditor {
public:
    enum Field : int {
        kThreshold = 0,
        kUseInternal = 1,
        kUseExternal = 2,
        kExternalPower = 3,
        kExternalResistance = 4,
        kExternalInductance = 5,
        kInternalPower = 6,
        kInternalResistance = 7,
        kShuntInUse = 8,
    };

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
    bool GetInt(int field, int& value) override;
    bool SetInt(int field, int value) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    bool Validate() override;
    // Nothing is written here: the page that holds the editor writes the
    // voltage indication class with its other settings.
    bool Apply() override { return true; }
    void Cancel() override {}

private:
    // Looked up at each use: a copy of the power board replaces its shunt
    // records.
    qvx_drive::ShuntRecord* Internal();
    qvx_drive::ShuntRecord* External();
    qvx_drive::VoltageIndicationSettings* m_settings = nullptr;
    qvx_drive::PowerBoard* m_board = nullptr;
};
