#pragma once

#include <string>

#include "app/framework/editing/TransferEditor.h"
#include "app/loops/CommandLimiterEditor.h"

namespace qvx_drive {
class CommandLimiter;
}

// A position loop's accel/decel profile: the maximum velocity, acceleration
// and deceleration, through the working units' position quantity and the
// user's units.
class PositionSCLEditor : public CommandLimiterEditor {
public:
    PositionSCLEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager, int configuration);

    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    int MapFieldToCode(int field) override;
    double ToDisplay(int field, double value) override;
    double FromDisplay(int field, double value) override;

protected:
    int ReadableFields() const override { return 4; }
    int WritableFields() const override { return 3; }
    bool StoreRate(qvx_drive::CommandLimiter& limiter, int field, double value) override;

private:
    std::string m_velocityLabel;
    std::string m_accelerationLabel;
};
