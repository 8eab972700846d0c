#pragma once

#include "app/motor/MotorDataObject.h"

// A rotary induction motor: power data or the equivalent circuit, the rated
// line current and the rated (base) speed in the page's velocity unit.
class CACInductionMotorObject : public CMotorDataObject {
public:
    // Reads the motor from the server's cached values.
    CACInductionMotorObject();
    ~CACInductionMotorObject() override;

    bool IsLinear() override;
    void ReadFromDrive() override;
    // Accepts F / 30 <= speed < F x RatedLineFrequency (F the velocity unit
    // factor), giving those bounds.
    bool CheckRatedSpeed(double speed, double& minimum, double& maximum) override;
    void WriteToDrive() override;

    // The velocity unit's factor F between the drive's frequency and a speed.
    double GetVelocityUnitFactor();
    // A speed in VelocityUnits as the drive's frequency, truncated (and
    // saturated) to an integer.
    int SpeedToFrequency(double speed);
    double FrequencyToSpeed(int value);

    void ReadInductionModel();
    void WriteInductionModel();
    void ReadRatedLineCurrent();
    void WriteRatedLineCurrent();
    void ReadRatedBusVoltage();
    void WriteRatedBusVoltage();
    void ReadPowerFactor();
    void WritePowerFactor();
    void ReadEfficiency();
    void WriteEfficiency();
    void ReadR1();
    void ReadR2();
    void WriteR2();
    void ReadX1();
    void WriteX1();
    void ReadX2();
    void WriteX2();
    void ReadXm();
    void WriteXm();
    void ReadStatorResistance();
    void ReadStatorInductance();
    // Motor_resistance from the authoritative description, Motor_Inductance
    // from the stator inductance.
    void WriteResistance();
    void WriteInductance();
    void ReadRatedSpeed();
    void WriteRatedSpeed();
    void ReadPowerUnits();
    void WritePowerUnits();
    void ReadPower();
    void WritePower();
    void ReadNoLoadMagnetizationCurrent();
    void WriteNoLoadMagnetizationCurrent();
};
