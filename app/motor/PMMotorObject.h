#pragma once

// The permanent-magnet motors: resistance, inductance and the torque
// constant with its unit.

#include <string>

#include "app/motor/MotorDataObject.h"

class CPMMotorObject : public CMotorDataObject {
public:
    CPMMotorObject();
    ~CPMMotorObject() override;

    void ReadFromDrive() override;
    void WriteToDrive() override;

    // The value of one TorqueUnits unit in newton-metres per ampere.
    double GetTorqueUnitFactor();

    void ReadResistance();
    void WriteResistance();
    void ReadInductance();
    void WriteInductance();
    void ReadTorqueUnits();
    void WriteTorqueUnits();
    void ReadTorqueConstant();
    void WriteTorqueConstant();

private:
    // The torque constant and its unit as last read from or written to the
    // server; a write of the same pair is left out.
    float m_torqueConstantInDrive = 0.0f;
    std::string m_torqueUnitsInDrive;
    bool m_torqueConstantKnown = false;
};
