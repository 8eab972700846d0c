/*
 * Puts one source choice and two whole-number counts behind the general field interface, where
 * callers address them by Field number. Without a bound configuration the value getters and
 * setters return false.
 */
#pragma once

// The following command source of one command configuration (auxiliary
// encoder or network host), bound as the step and direction source is.

#include "app/editors/StepAndDirDeviceEditor.h"

class FollowingEditor : public StepAndDirDeviceEditor {
public:
    // The numbers also pick the rows of the text table, so both must change together.
    enum Field : int { kSource = 0, kInputCounts = 1, kOutputCounts = 2 };

    using StepAndDirDeviceEditor::StepAndDirDeviceEditor;

    bool Open() override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    int GetTransferId(int field) override;
    int MapFieldToCode(int field) override;
    double ToDisplay(int field, double value) override;
    double FromDisplay(int field, double value) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    bool GetInt(int field, int& value) override;
    bool SetInt(int field, int value) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    bool Validate() override;
    bool Reload() override;
    bool Apply() override;
    void Cancel() override;

private:
    // Adds or removes the auxiliary encoder's device along with the source.
    void SelectSource(int kind);
};
