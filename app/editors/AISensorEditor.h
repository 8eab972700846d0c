#pragma once

// The signal conversion of an analog input serving as a sensor (kinds 5 to 7:
// current-limit scaling, motor temperature, plain voltage).

#include <memory>
#include <string>

#include "app/editors/AISigCnvEditor.h"

class AISensorEditor : public AISigCnvEditor {
public:
    using AISigCnvEditor::AISigCnvEditor;

    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    double ToDisplay(int field, double value) override;
    double FromDisplay(int field, double value) override;
    std::unique_ptr<qvx_drive::Device> CreateRoleDevice() override;
    std::string GetScaledUnitsLabel() override;
};
