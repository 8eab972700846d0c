#pragma once

// The position status values (measured, target, demand, error and the
// summation node's input and offset), read only; field ids are the
// parameter codes. Every value is shown in the user's position unit.

#include "app/editors/MotionSettingEditor.h"

class PositionStatusPublisher : public MotionSettingEditor {
public:
    enum Field {
        kMeasured = 0x3B0000,
        kTarget = 0x3B0001,
        kDemand = 0x3B0002,
        kError = 0x3B0003,
        kSummationInput = 0x3B0004,
        kSummationOffset = 0x3B0005,
    };
    static constexpr int kTransferClass = 32;

    using MotionSettingEditor::MotionSettingEditor;

    bool Open() override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    int GetTransferId(int field) override;
    double ToDisplay(int field, double value) override;
    bool GetDouble(int field, double& value) override;
    // True only when both the model read and the drive read succeed.
    bool Reload() override;
};
