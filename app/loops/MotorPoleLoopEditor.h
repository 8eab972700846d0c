#pragma once

// The current-loop editors in the gain and motor-pole form: field 0 is the
// total gain Kp + Ki, field 1 the pole frequency in hertz that the ratio
// Kp / (Kp + Ki) stands for at the power board's switching frequency. A new
// total or pole is turned back into Kp and Ki, which must both lie in their
// transfer ranges. The flux editor's field 2 is the field-weakening speed,
// as in the Kp and Ki form.

#include "app/loops/CurrentLoopEditor.h"

class MotorPoleLoopEditor : public CurrentLoopEditor {
public:
    // Makes sure the power board transfer (33) exists.
    MotorPoleLoopEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager, int loop);

    std::string GetFieldLabel(int field) override;
    void GetRange(int field, double& resolution, double& minimum, double& maximum) override;
    bool LacksSwitchingFrequency() override;
    bool SetValue(int field, double value) override;
    double GetValue(int field) override;
    double GetDisplayValue(int field) override;

    // The raw Kp (field 0) or Ki (field 1) of the edited model.
    virtual bool SetGain(int field, double value);
    virtual double GetGain(int field);
    virtual int GetParameterCode(int field);
};
