#pragma once

// The step and direction command source of one command configuration, and
// what the following and PWM sources share with it: the creating pane binds
// the configuration (0 or 1) before Open; the loop the configuration
// commands decides the unit of the output amounts.

#include "app/editors/SettingEditor.h"

namespace qvx_drive {
class CommandConfiguration;
}  // namespace qvx_drive

class StepAndDirDeviceEditor : public SettingEditor {
public:
    enum Field : int { kInput = 0, kOutput = 1 };
    // The loops a configuration commands (its first option entry's kind).
    enum CommandMode : int { kPositionMode = 2, kVelocityMode = 4 };

    using SettingEditor::SettingEditor;

    // Remembers configuration 0 or 1 of the edited model.
    void BindSource(int configuration);
    // 2 position, 4 velocity, any other value current.
    int GetCommandMode();

    bool Open() override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    int GetTransferId(int field) override;
    int MapFieldToCode(int field) override;
    double ToDisplay(int field, double value) override;
    double FromDisplay(int field, double value) override;
    bool GetInt(int field, int& value) override;
    bool SetInt(int field, int value) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    bool Validate() override;
    bool Reload() override;
    bool Apply() override;
    void Cancel() override;

protected:
    // The unit of an output amount by command mode: the position or velocity
    // label, else amperes; and its conversion through the drive-values
    // conversion table for the position and velocity modes.
    std::string OutputUnits();
    double OutputToDisplay(double value);
    double OutputFromDisplay(double value);
    // The packed source selection of a source field of the bound
    // configuration.
    int SourceCode(int sourceField);

    int m_configurationIndex = 0;
    qvx_drive::CommandConfiguration* m_configuration = nullptr;
};
