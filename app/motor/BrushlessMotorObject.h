#pragma once

#include "app/motor/PMMotorObject.h"

// A rotary brushless motor.
class CBrushlessMotorObject : public CPMMotorObject {
public:
    // Reads the motor from the server's cached values.
    CBrushlessMotorObject();
    ~CBrushlessMotorObject() override;

    bool IsLinear() override;
    void ReadFromDrive() override;
};
