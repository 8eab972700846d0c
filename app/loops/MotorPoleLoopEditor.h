#pragma once

#include "app/loops/CurrentLoopEditor.h"

class MotorPoleLoopEditor : public CurrentLoopEditor {
public:
    // Makes sure the power board transfer (33) exists.
    MotorPoleLoopEditor(kv_drive::COMDriveAdapter* adapter, qvx_drive::TransferManager* manager, int loop);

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
