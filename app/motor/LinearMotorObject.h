#pragma once

#include "app/motor/PMMotorObject.h"

// A linear brushless motor.
class CLinearMotorObject : public CPMMotorObject {
public:
    // Reads the motor from the server's cached values.
    CLinearMotorObject();
    ~CLinearMotorObject() override;

    bool IsLinear() override;
    void ReadFromDrive() override;
};
