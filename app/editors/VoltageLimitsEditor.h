#pragma once

// The drive's bus voltage limits: the nominal bus voltage and the under and
// over voltage limits (volts); field ids are the parameter codes. Validation
// keeps them in order: under below over, nominal between them.

#include "app/editors/MotionSettingEditor.h"

namespace qvx_drive {
class VoltageIndicationSettings;
}

class VoltageLimitsEditor : public MotionSettingEditor {
public:
    enum Field : int {
        kNominalBusVoltage = 0x240000,
        kOverVoltageLimit = 0x1A0000,
        kUnderVoltageLimit = 0x1A0001,
    };
    static constexpr int kTransferClass = 49;

    using MotionSettingEditor::MotionSettingEditor;

    bool Open() override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    bool GetDouble(int field, double& value) override;
    // The first order rule broken becomes the error text.
    bool Validate() override;
    bool Reload() override;
    bool Apply() override;
    bool SetDouble(int field, double value) override;
    void Cancel() override;
    int GetTransferId(int field) override;

private:
    bool OrderError(int field, const char* relation, int other);

    qvx_drive::VoltageIndicationSettings* m_settings = nullptr;
};
