/*
 * Carries an induction motor's data between member fields and the drive's parameters, converting
 * where the two differ: resistance and inductance by fixed factors, speed between the chosen
 * velocity unit and an integer frequency, power between a display unit and whole watts.
 * ReadFromDrive and WriteToDrive run the single transfers in order, and some reads rely on fields
 * set by earlier ones. The speed conversions share one unit factor, so the velocity unit, pole
 * count and encoder data must be in place before them.
 */
#include "app/motor/ACInductionMotorObject.h"

#include <algorithm>
#include <cstdint>

#include "app/model/transfer/ParameterConversion.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/ServerCalls.h"

using namespace qvx_motor;

CACInductionMotorObject::CACInductionMotorObject()
{
    TypeName = "AC Induction";
    // A virtual call in a constructor reaches no further than this class, which the qualified name
    // makes plain; a derived class has to read its own additions itself.
    CACInductionMotorObject::ReadFromDrive();
}

CACInductionMotorObject::~CACInductionMotorObject() = default;

bool CACInductionMotorObject::IsLinear()
{
    return false;
}

void CACInductionMotorObject::ReadFromDrive()
{
    // The base part goes first: the later reads use PeakCurrent, the pole count and the encoder
    // data, which no read in this class fills.
    CMotorDataObject::ReadFromDrive();
    ReadInductionModel();
    ReadRatedLineCurrent();
    ReadRatedBusVoltage();
    ReadPowerFactor();
    ReadEfficiency();
    ReadR1();
    ReadR2();
    ReadX1();
    ReadX2();
    ReadXm();
    ReadStatorResistance();
    ReadStatorInductance();
    ReadRatedSpeed();
    // The units must precede the power, whose conversion depends on them.
    ReadPowerUnits();
    ReadPower();
    ReadNoLoadMagnetizationCurrent();
}

void CACInductionMotorObject::WriteToDrive()
{
    WritePowerUnits();
    CMotorDataObject::WriteToDrive();
    WriteInductionModel();
    WriteRatedLineCurrent();
    WriteRatedBusVoltage();
    WritePowerFactor();
    WriteEfficiency();
    WriteResistance();
    WriteInductance();
    WriteR2();
    WriteX1();
    WriteX2();
    WriteXm();
    WriteRatedSpeed();
    WritePower();
    WriteNoLoadMagnetizationCurrent();
}

// For a rotary motor the factor is the speed, in the current unit, that equals one revolution per
// second. With 1024 lines and 4 counts per line, "cnt/s" gives 4096. An unknown unit gives 0.
double CACInductionMotorObject::GetVelocityUnitFactor()
{
    const double countsPerLine = OptionCode > 2 ? 256.0 : 4.0;
    if (!IsLinear()) {
        if (VelocityUnits == "rpm")
            return 60.0;
        if (VelocityUnits == "rps")
            return 1.0;
        if (VelocityUnits == "rad/s")
            return 6.283185307179586;
        if (VelocityUnits == "cnt/s")
            return EncoderLineCount * countsPerLine;
        return 0.0;
    }
    if (VelocityUnits == "cnt/s")
        return EncoderLineCount * PolePitch * countsPerLine;
    double perMillimetre = 0.0;
    if (VelocityUnits == "cm/s")
        perMillimetre = 10.0;
    else if (VelocityUnits == "m/s")
        perMillimetre = 1000.0;
    else if (VelocityUnits == "mm/s")
        perMillimetre = 1.0;
    else if (VelocityUnits == "ft/s")
        perMillimetre = 304.8;
    else if (VelocityUnits == "in/s")
        perMillimetre = 25.4;
    // The pole pitch is in inches ("inch/e.c.", "in/e.c") or millimetres.
    if (PolePitchUnits.rfind("in", 0) == 0)
        return PolePitch * 25.4 * perMillimetre;
    return PolePitch * perMillimetre;
}

// Dividing by 60 gives cycles per second, and dividing by the pole pairs gives revolutions. With 4
// poles and rpm, 3600 becomes 60 cycles, 30 revolutions and thus 1800 rpm.
double CACInductionMotorObject::FrequencyToSpeed(int value)
{
    const double factor = GetVelocityUnitFactor();
    const double cycles = value / 60.0;
    if (IsLinear())
        return factor * cycles;
    return factor * cycles / (Poles / 2.0);
}

// The inverse of FrequencyToSpeed: 1800 rpm with 4 poles gives 30 * 2 * 60 = 3600. The unit factor
// is a divisor, so it must not be 0; WriteRatedSpeed ensures this by checking the range first.
int CACInductionMotorObject::SpeedToFrequency(double speed)
{
    const double factor = GetVelocityUnitFactor();
    const double frequency = IsLinear() ? speed / factor * 60.0 : speed / factor * (Poles / 2.0) * 60.0;
    return qvx_drive::ToParameterInt(frequency, qvx_drive::Rounding::kTruncate);
}

// With rpm and a 60 Hz line the range runs from 2 up to, but not including, 3600. A unit factor of
// 0 makes it empty, so no speed passes.
bool CACInductionMotorObject::CheckRatedSpeed(double speed, double& minimum, double& maximum)
{
    const double factor = GetVelocityUnitFactor();
    maximum = factor * RatedLineFrequency;
    minimum = factor / 30.0;
    return minimum <= speed && speed < maximum;
}

void CACInductionMotorObject::ReadInductionModel()
{
    InductionModel = GetInt(kInductionMotorModel);
}

void CACInductionMotorObject::WriteInductionModel()
{
    SetInt(kInductionMotorModel, InductionModel);
}

void CACInductionMotorObject::ReadRatedLineCurrent()
{
    // The field never exceeds the peak current: 12 read against a peak of 10 becomes 10.
    RatedLineCurrent = static_cast<float>(std::min(GetDouble(kRatedLineCurrent), static_cast<double>(PeakCurrent)));
}

void CACInductionMotorObject::WriteRatedLineCurrent()
{
    SetDouble(kRatedLineCurrent, RatedLineCurrent);
    // The continuous limit is lowered to the rated current if it lies above it; a lower limit is
    // left alone.
    if (!(GetDouble(kContinuousCurrentLimit) < RatedLineCurrent))
        SetDouble(kContinuousCurrentLimit, RatedLineCurrent);
}

void CACInductionMotorObject::ReadRatedBusVoltage()
{
    RatedBusVoltage = GetInt(kRatedBusVoltage);
}

void CACInductionMotorObject::WriteRatedBusVoltage()
{
    SetInt(kRatedBusVoltage, RatedBusVoltage);
}

void CACInductionMotorObject::ReadPowerFactor()
{
    PowerFactor = GetFloat(kMotorPowerFactor);
}

void CACInductionMotorObject::WritePowerFactor()
{
    SetFloat(kMotorPowerFactor, PowerFactor);
}

void CACInductionMotorObject::ReadEfficiency()
{
    Efficiency = GetFloat(kMotorEfficiency);
}

void CACInductionMotorObject::WriteEfficiency()
{
    SetFloat(kMotorEfficiency, Efficiency);
}

void CACInductionMotorObject::ReadR1()
{
    // R1 and StatorResistance are two views of one drive parameter: a stored 0.5 reads as 2.0 here
    // and as 1.0 there.
    R1 = 4 * GetFloat(kMotorResistance);
}

void CACInductionMotorObject::ReadR2()
{
    R2 = GetFloat(kModelR2);
}

void CACInductionMotorObject::WriteR2()
{
    SetFloat(kModelR2, R2);
}

void CACInductionMotorObject::ReadX1()
{
    X1 = GetFloat(kModelX1);
}

void CACInductionMotorObject::WriteX1()
{
    SetFloat(kModelX1, X1);
}

void CACInductionMotorObject::ReadX2()
{
    X2 = GetFloat(kModelX2);
}

void CACInductionMotorObject::WriteX2()
{
    SetFloat(kModelX2, X2);
}

void CACInductionMotorObject::ReadXm()
{
    Xm = GetFloat(kModelXm);
}

void CACInductionMotorObject::WriteXm()
{
    SetFloat(kModelXm, Xm);
}

void CACInductionMotorObject::ReadStatorResistance()
{
    StatorResistance = 2 * GetFloat(kMotorResistance);
}

void CACInductionMotorObject::ReadStatorInductance()
{
    StatorInductance = 2 * GetFloat(kMotorInductance);
}

void CACInductionMotorObject::WriteResistance()
{
    // Both resistance fields map to this one parameter, so InductionModel picks the source: the
    // stator value for model 1, otherwise R1. The field not picked has no effect on the drive. The
    // divisors undo the factors used in reading.
    SetFloat(kMotorResistance, InductionModel == 1 ? StatorResistance / 2 : R1 / 4);
}

void CACInductionMotorObject::WriteInductance()
{
    SetFloat(kMotorInductance, StatorInductance / 2);
}

void CACInductionMotorObject::ReadRatedSpeed()
{
    const int frequency = GetInt(kRatedRotorBaseSpeed);
    // The velocity unit is refreshed before the conversion, which takes its factor from it.
    ReadVelocityUnits();
    RatedSpeed = FrequencyToSpeed(frequency);
}

void CACInductionMotorObject::WriteRatedSpeed()
{
    double minimum = 0.0;
    double maximum = 0.0;
    // A speed out of range leaves both the base speed and the field weakening threshold in the
    // drive as they are.
    if (!CheckRatedSpeed(RatedSpeed, minimum, maximum))
        return;
    const int frequency = SpeedToFrequency(RatedSpeed);
    // The old base speed has to be read before it is overwritten below, to tell whether it
    // changes.
    const int current = GetInt(kRatedRotorBaseSpeed);
    const int threshold = GetInt(kFieldWeakeningThresholdSpeed);
    // The threshold is reset to 90 % of the base speed when that speed changes or lies below the
    // threshold: 3600 gives 3240. Otherwise an individually set threshold survives. The 64-bit
    // product keeps the multiplication by 9 from overflowing.
    if (frequency < threshold || frequency != current)
        SetInt(kFieldWeakeningThresholdSpeed, static_cast<int>(int64_t{frequency} * 9 / 10));
    SetInt(kRatedRotorBaseSpeed, frequency);
}

void CACInductionMotorObject::ReadPowerUnits()
{
    const int units = GetInt(kMotorPowerUnits);
    // Any code other than 0 or 1 is taken as 0, so the power conversions see only those two after
    // a read.
    PowerUnits = units == 0 || units == 1 ? units : 0;
}

void CACInductionMotorObject::WritePowerUnits()
{
    SetInt(kMotorPowerUnits, PowerUnits);
}

void CACInductionMotorObject::ReadPower()
{
    Power = ConvertMotorPower(true, static_cast<float>(GetInt(kMotorPower)), PowerUnits);
}

void CACInductionMotorObject::WritePower()
{
    // The field keeps the display unit; the drive gets whole watts.
    const float watts = ConvertMotorPower(false, Power, PowerUnits);
    SetInt(kMotorPower, qvx_drive::ToParameterInt(watts, qvx_drive::Rounding::kTruncate));
}

void CACInductionMotorObject::ReadNoLoadMagnetizationCurrent()
{
    NoLoadMagnetizationCurrent = GetDouble(kNoLoadMagnetizationCurrent);
}

void CACInductionMotorObject::WriteNoLoadMagnetizationCurrent()
{
    SetDouble(kNoLoadMagnetizationCurrent, NoLoadMagnetizationCurrent);
}
