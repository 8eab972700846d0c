#include "app/motor/PMMotorObject.h"

#include <charconv>

#include "app/framework/units/Quantity.h"
#include "app/framework/units/UnitDefinitions.h"
#include "app/model/transfer/ParameterConversion.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/ServerCalls.h"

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
    if (Contains(TorqueUnits, "lb"))
        unit.Assign(qvx_units::PoundForce);
    else if (Contains(TorqueUnits, "oz"))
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
    // Three decimals, truncated toward zero.
    const int64_t thousandths = qvx_drive::ToParameterInt64(perUnit * 1000.0, qvx_drive::Rounding::kTruncate);
    TorqueConstant = static_cast<float>(static_cast<double>(thousandths) / 1000.0);
}

void CPMMotorObject::WriteTorqueConstant()
{
    // Rounded to fifteen decimals before it is stored.
    const double value = GetTorqueUnitFactor() * TorqueConstant;
    char text[400];
    double rounded = 0.0;
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 15);
    if (written.ec != std::errc() || std::from_chars(text, written.ptr, rounded).ec != std::errc())
        rounded = value;
    SetFloat(kMotorTorqueConstant, static_cast<float>(rounded));
}
