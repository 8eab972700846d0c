#pragma once

#include <string>

#include "app/framework/editing/TransferEditor.h"
#include "app/loops/CommandLimiterEditor.h"

namespace qvx_drive {
class CommandLimiter;
}

// A current loop's limiter: the positive and the negative slope in A/s, shown
// as the drive holds them.
class CurrentFDRLEditor : public CommandLimiterEditor {
public:
    using CommandLimiterEditor::CommandLimiterEditor;

    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    int MapFieldToCode(int field) override;

protected:
    int ReadableFields() const override { return 2; }
    int WritableFields() const override { return 2; }
    bool StoreRate(qvx_drive::CommandLimiter& limiter, int field, double value) override;
};
