#pragma once

#include "app/motor/PMMotorObject.h"

// A brushed DC motor.
class CBrushedMotorObject : public CPMMotorObject {
public:
    // Reads the motor from the server's cached values.
    CBrushedMotorObject();
    ~CBrushedMotorObject() override;

    bool IsLinear() override;
    void ReadFromDrive() override;
};
