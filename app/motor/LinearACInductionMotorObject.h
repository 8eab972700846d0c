#pragma once

#include "app/motor/ACInductionMotorObject.h"

// A linear induction motor.
class CLinearACInductionMotorObject : public CACInductionMotorObject {
public:
    // Reads the motor from the server's cached values.
    CLinearACInductionMotorObject();
    ~CLinearACInductionMotorObject() override;

    bool IsLinear() override;
    void ReadFromDrive() override;
};
