#pragma once

// The PWM command source of one command configuration, bound as the step
// and direction source is.

#include "app/editors/StepAndDirDeviceEditor.h"

namespace qvx_drive {
class PWMSensor;
}  // namespace qvx_drive

class PWMDeviceEditor : public StepAndDirDeviceEditor {
public:
    enum Field : int {
        kOffset = 0,
        kScale = 1,
        kInputType = 2,
        kInvertPwm = 3,
        kInvertDirection = 4,
        kMeasured = 5,
        kCommanded = 6,
    };

    using StepAndDirDeviceEditor::StepAndDirDeviceEditor;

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
    bool GetInt(int, int&) override { return false; }
    bool SetInt(int, int) override { return false; }
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    bool Validate() override;
    bool Reload() override;
    bool Apply() override;
    void Cancel() override;

    // The device serving the bound configuration's PWM source, or null.
    qvx_drive::PWMSensor* Device();
};
