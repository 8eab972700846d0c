#pragma once

#include <string>

#include "app/framework/editing/TransferEditor.h"
#include "app/loops/CommandLimiterEditor.h"

namespace qvx_drive {
class CommandLimiter;
}

// A velocity loop's limiter: acceleration and deceleration while the velocity
// is positive (fields 0 and 1) and while it is negative (2 and 3), in the
// working units' velocity quantity.
class VelocityFDRLEditor : public CommandLimiterEditor {
public:
    VelocityFDRLEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager, int configuration);

    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    int MapFieldToCode(int field) override;
    double ToDisplay(int field, double value) override;
    double FromDisplay(int field, double value) override;

protected:
    int ReadableFields() const override { return 4; }
    int WritableFields() const override { return 4; }
    bool StoreRate(qvx_drive::CommandLimiter& limiter, int field, double value) override;

private:
    std::string m_accelerationLabel;
};
