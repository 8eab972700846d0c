#pragma once

// The current-loop editors in the drive's own form: field 0 Kp, field 1 Ki
// (and for the flux loop field 2, the field-weakening speed), each the
// transfer's value, range and fixed-point format. They also calculate
// starting gains from the motor and the power stage.

#include "app/loops/CurrentLoopEditor.h"

class PICurrentLoopEditor : public CurrentLoopEditor {
public:
    // Makes sure the power board (33) and motor (26) transfers exist.
    PICurrentLoopEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager, int loop);

    std::string GetFieldLabel(int field) override;
    void GetRange(int field, double& resolution, double& minimum, double& maximum) override;
    bool SetValue(int field, double value) override;
    double GetValue(int field) override;
    double GetDisplayValue(int field) override;

    virtual int GetParameterCode(int field);
    // What the loop sees of the motor: ohms and henries.
    virtual double GetLoopResistance() = 0;
    virtual double GetLoopInductance() = 0;

    // Kp and Ki from the loop's resistance and inductance, the power
    // board's rated peak current and switching frequency and the drive's
    // nominal bus voltage; both are set, and the answer is true only when
    // both were accepted and written. Without a server, or when its call
    // fails, the program's COM error exception.
    bool CalculateGains();
};
