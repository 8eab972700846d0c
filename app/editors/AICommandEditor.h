#pragma once

// The signal conversion of an analog input serving as a command (kinds 1, 3
// and 4): offset, scale and dead band.

#include <memory>
#include <string>

#include "app/editors/AISigCnvEditor.h"

class AICommandEditor : public AISigCnvEditor {
public:
    using AISigCnvEditor::AISigCnvEditor;

    bool Open() override;
    bool IsFieldEnabled(int field) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    double ToDisplay(int field, double value) override;
    double FromDisplay(int field, double value) override;
    std::unique_ptr<qvx_drive::Device> CreateRoleDevice() override;
    // The configuration's command input as the drive holds it for the input.
    std::unique_ptr<qvx_drive::Device> CreateHeldDevice() override;
    std::string GetScaledUnitsLabel() override;

private:
    // The conversion table's quantity of the scaled value: 0 position (kind
    // 1), 1 velocity (kind 3), -1 none.
    int UserQuantity() const;
};
