#include "app/motor/PMMotorObject.h"

#include <charconv>

#include "app/model/transfer/ParameterConversion.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/ServerCalls.h"
#include "app/units/Quantity.h"
#include "app/units/UnitDefinitions.h"

using namespace qvx_motor;

namespace {

bool Contains(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

}  // namespace

CPMMotorObject::CPMMotorObject() = default;

CPMMotorObject::~CPMMotorObject() = default;

void CPMMotorObject::ReadFromDrive()
{
    CMotorDataObject::ReadFromDrive();
    ReadResistance();
    ReadInductance();
    ReadTorqueUnits();
    ReadTorqueConstant();
    ReadBackEmfConstant();
    ReadBackEmfUnits();
}

void CPMMotorObject::WriteToDrive()
{
    WriteTorqueUnits();
    WriteBackEmfUnits();
    CMotorDataObject::WriteToDrive();
    WriteResistance();
    WriteInductance();
    WriteTorqueConstant();
    WriteBackEmfConstant();
}

double CPMMotorObject::GetTorqueUnitFactor()
{
    DefineUnits();
    Unit unit;
    // The linear units are written "Lb/A" and "Oz/A".
    if (Contains(TorqueUnits, "lb") || Contains(TorqueUnits, "Lb"))
        unit.Assign(qvx_units::PoundForce);
    else if (Contains(TorqueUnits, "oz") || Contains(TorqueUnits, "Oz"))
        unit.Assign(qvx_units::OunceForce);
    else
        unit.Assign(qvx_units::Newton);
    if (Contains(TorqueUnits, "m"))
        unit.MultiplyBy(qvx_units::Metre);
    else if (Contains(TorqueUnits, "ft"))
        unit.MultiplyBy(qvx_units::Foot);
    else if (Contains(TorqueUnits, "in"))
        unit.MultiplyBy(qvx_units::Inch);
    return Quantity(1.0, unit).GetBaseValue();
}

void CPMMotorObject::ReadResistance()
{
    Resistance = GetFloat(kMotorResistance);
}

void CPMMotorObject::WriteResistance()
{
    SetFloat(kMotorResistance, Resistance);
}

void CPMMotorObject::ReadInductance()
{
    Inductance = GetFloat(kMotorInductance);
}

void CPMMotorObject::WriteInductance()
{
    SetFloat(kMotorInductance, Inductance);
}

void CPMMotorObject::ReadTorqueUnits()
{
    TorqueUnits = GetString(kMotorTorqueUnits);
}

void CPMMotorObject::WriteTorqueUnits()
{
    SetString(kMotorTorqueUnits, TorqueUnits);
}

void CPMMotorObject::ReadTorqueConstant()
{
    const double perUnit = GetFloat(kMotorTorqueConstant) / GetTorqueUnitFactor();
    // The nearest three-decimal value: the drive keeps a float in its own
    // unit, so a value typed with three decimals comes back as typed.
    const int64_t thousandths = qvx_drive::ToParameterInt64(perUnit * 1000.0);
    TorqueConstant = static_cast<float>(static_cast<double>(thousandths) / 1000.0);
    m_torqueConstantInDrive = TorqueConstant;
    m_torqueUnitsInDrive = TorqueUnits;
    m_torqueConstantKnown = true;
}

void CPMMotorObject::WriteTorqueConstant()
{
    // A value the user left as it was read is not written again: the drive
    // keeps its own, which a write of the shown value would move.
    if (m_torqueConstantKnown && TorqueConstant == m_torqueConstantInDrive && TorqueUnits == m_torqueUnitsInDrive)
        return;
    // Rounded to fifteen decimals before it is stored.
    const double value = GetTorqueUnitFactor() * TorqueConstant;
    char text[400];
    double rounded = 0.0;
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 15);
    if (written.ec != std::errc() || std::from_chars(text, written.ptr, rounded).ec != std::errc())
        rounded = value;
    SetFloat(kMotorTorqueConstant, static_cast<float>(rounded));
    m_torqueConstantInDrive = TorqueConstant;
    m_torqueUnitsInDrive = TorqueUnits;
    m_torqueConstantKnown = true;
}
