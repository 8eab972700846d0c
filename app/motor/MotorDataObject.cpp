/*
 * Moves the motor's identity, ratings and display units between public fields and the server's
 * cached parameters. The constructor loads only the identity; the ratings need a separate read,
 * and edits stay in the fields until they are written. The type name steers much of the work: it
 * selects the velocity unit table, decides whether the pole parameter means poles or pitch, and
 * yields the type code. Applying fills the cache first and then requests the block writes.
 */
#include "app/motor/MotorDataObject.h"

#include <algorithm>

#include "app/motor/CommutationCache.h"
#include "app/motor/CommutationSettings.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/MotorServices.h"
#include "app/motor/ServerCalls.h"
#include "platform/ui/MessageBoxService.h"

using namespace qvx_motor;

namespace {

bool Contains(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

struct VelocityUnit {
    int code;
    const char* text;
};

constexpr VelocityUnit kRotaryVelocityUnits[] = {
    {0x0102, "cnt/s"},
    {0x0201, "rpm"},
    {0x0202, "rps"},
    {0x0302, "rad/s"},
};
constexpr int kRotaryDefaultCode = 0x0201;
constexpr const char* kRotaryDefaultText = "rpm";

constexpr VelocityUnit kLinearVelocityUnits[] = {
    {0x0102, "m/s"}, {0x0202, "cm/s"}, {0x0302, "mm/s"}, {0x0502, "ft/s"}, {0x0602, "in/s"}, {0x0802, "cnt/s"},
};
// This code is not in the table, so reading it back falls through to the default text "m/s".
constexpr int kLinearDefaultCode = 0;
constexpr const char* kLinearDefaultText = "m/s";

}  // namespace

// The two parameters number the types differently. For kMotorType exactly 3 is "Brush"; otherwise
// bit 4 selects induction and bit 8 adds "Linear", so 6 gives "AC Induction" and 14 "Linear AC
// Induction". Unknown commutation codes, or another parameter, give the no-selection text.
std::string GetMotorTypeName(int typeCode, int codeParameter)
{
    std::string name = kNoMotorTypeSelected;
    if (codeParameter == kMotorCommutationType) {
        switch (typeCode) {
        case 1:
            name = "Brush";
            break;
        case 2:
            name = "Brushless";
            break;
        case 3:
            name = "Linear Brushless";
            break;
        default:
            break;
        }
    } else if (codeParameter == kMotorType) {
        if (typeCode == 3)
            return "Brush";
        name = (typeCode & 4) != 0 ? "AC Induction" : "Brushless";
        if ((typeCode & 8) != 0)
            name = "Linear " + name;
    }
    return name;
}

// Units of 0 pass the value through. Otherwise 746 W is displayed as about 1 hp, and 2 hp entered
// is returned as 1492 W.
float ConvertMotorPower(bool toDisplay, float value, int powerUnits)
{
    if (powerUnits == 0)
        return value;
    return toDisplay ? static_cast<float>(value * 0.0013404826) : static_cast<float>(value * 746.0);
}

CMotorDataObject::CMotorDataObject()
{
    ReadIdentity();
}

CMotorDataObject::~CMotorDataObject() = default;

bool CMotorDataObject::IsLinear()
{
    return Contains(TypeName, "Linear");
}

// The order matters: continuous current is capped by the peak current read before it, and the
// maximum temperature is converted with the unit read before it. TypeName must already be right,
// since poles and velocity units depend on it.
void CMotorDataObject::ReadFromDrive()
{
    ReadPolePitchUnits();
    ReadPoles();
    ReadRatedLineFrequency();
    ReadBackEmfUnits();
    ReadBackEmfConstant();
    ReadVelocityUnits();
    ReadMaximumSpeed();
    ReadPeakCurrent();
    ReadContinuousCurrent();
    ReadTemperatureUnits();
    ReadMaximumTemperature();
}

// Leaves minimum and maximum untouched, so a caller cannot rely on them after this version.
bool CMotorDataObject::CheckRatedSpeed(double, double&, double&)
{
    return true;
}

void CMotorDataObject::WriteToDrive()
{
    WritePolePitchUnits();
    WriteBackEmfUnits();
    WriteVelocityUnits();
    WriteRatedLineFrequency();
    WriteBackEmfConstant();
    WriteMaximumSpeed();
    WritePeakCurrent();
    WriteContinuousCurrent();
    WritePoles();
    WriteTemperatureUnits();
    WriteMaximumTemperature();
}

bool CMotorDataObject::IsACInduction() const
{
    return Contains(TypeName, "AC Induction");
}

// Also true for "Linear Brushless", but not for "Brush".
bool CMotorDataObject::IsBrushless() const
{
    return Contains(TypeName, "Brushless");
}

// Refreshes CommutationMode on the way. Apart from "Brush", the code starts from the low two bits
// of the server's current type; induction replaces them with 6 and linear adds 8, so "Linear AC
// Induction" gives 14.
int CMotorDataObject::GetMotorTypeCode(const std::string& typeName)
{
    CommutationSettings settings;
    InitMotorCommutationFields(settings);
    CommutationMode = settings.commutationMode;
    if (typeName == "Brush")
        return 3;
    int code = GetInt(kMotorType) & 3;
    if (Contains(typeName, "AC Induction"))
        code = 6;
    if (Contains(typeName, "Linear"))
        code += 8;
    return code;
}

int CMotorDataObject::GetCommutationType()
{
    return GetInt(kMotorCommutationType);
}

// The same code means different units in the two tables: 0x0302 is "rad/s" for a rotary motor and
// "mm/s" for a linear one. An unknown code gets the default text.
std::string CMotorDataObject::GetVelocityUnitsText(int code)
{
    if (IsLinear()) {
        for (const VelocityUnit& unit : kLinearVelocityUnits) {
            if (unit.code == code)
                return unit.text;
        }
        return kLinearDefaultText;
    }
    for (const VelocityUnit& unit : kRotaryVelocityUnits) {
        if (unit.code == code)
            return unit.text;
    }
    return kRotaryDefaultText;
}

int CMotorDataObject::GetVelocityUnitsCode(const std::string& text)
{
    if (IsLinear()) {
        for (const VelocityUnit& unit : kLinearVelocityUnits) {
            if (text == unit.text)
                return unit.code;
        }
        return kLinearDefaultCode;
    }
    for (const VelocityUnit& unit : kRotaryVelocityUnits) {
        if (text == unit.text)
            return unit.code;
    }
    return kRotaryDefaultCode;
}

void CMotorDataObject::ReadIdentity()
{
    Manufacturer = GetString(kMotorManufacturer);
    Model = GetString(kMotorModel);
    // Where kMotorType is not available, the name comes from the commutation type, and
    // CommutationMode keeps its earlier value.
    if (IsAvailable(kMotorType)) {
        MotorTypeCode = GetInt(kMotorType);
        CommutationMode = MotorTypeCode & 3;
        TypeName = GetMotorTypeName(MotorTypeCode, kMotorType);
    } else {
        MotorTypeCode = GetInt(kMotorCommutationType);
        TypeName = GetMotorTypeName(MotorTypeCode, kMotorCommutationType);
    }
}

void CMotorDataObject::WriteIdentity()
{
    SetString(kMotorManufacturer, Manufacturer);
    SetString(kMotorModel, Model);
    SetInt(kMotorType, GetMotorTypeCode(TypeName));
}

// Fields and identity go into the cache before the blocks are requested, and the commutation type
// follows last. A failure part way leaves the earlier steps done.
void CMotorDataObject::ApplyToDrive(int optionCode)
{
    OptionCode = optionCode;
    WriteIdentity();
    WriteToDrive();
    if (TypeName == "Brush" || TypeName == "AC Induction" || TypeName == "Linear AC Induction") {
        // 255 sets all eight bits of the mask for these motor types, ahead of the block requests.
        SetInt(kValidHallStateMask, 255);
        WriteMotorHallPhasing("");
    }
    WriteParameter(kStoredUserUnitsBlock);
    WriteParameter(kStoredMotorDataBlock);
    WriteParameter(kCurrentLoopControlBlock);
    WriteParameter(kStoredMotorData2Block | kNoMergeRequest);
    WriteMotorCommutationType(TypeName);
}

void CMotorDataObject::ReadPolePitchUnits()
{
    PolePitchUnits = GetString(kMotorPolePitchUnits);
}

// The text also selects the page's distance code: 6 if it contains "inch", 3 for anything else,
// including an empty text.
void CMotorDataObject::WritePolePitchUnits()
{
    SetString(kMotorPolePitchUnits, PolePitchUnits);
    SetInt(kMotorPageDistance, Contains(PolePitchUnits, "inch") ? 6 : 3);
}

void CMotorDataObject::ReadPoles()
{
    Poles = 0.0;
    PolePitch = 0.0;
    double value = GetFloat(kMotorNumberOfPoles);
    if (IsLinear()) {
        if (value < 0)
            value = 2.0;
        PolePitch = value * 2;
    } else {
        if (value < 2)
            value = 2.0;
        Poles = value;
    }
}

void CMotorDataObject::WritePoles()
{
    SetFloat(kMotorNumberOfPoles, static_cast<float>(IsLinear() ? PolePitch * 0.5 : Poles));
}

void CMotorDataObject::ReadRatedLineFrequency()
{
    RatedLineFrequency = GetInt(kRatedLineFrequency);
}

void CMotorDataObject::WriteRatedLineFrequency()
{
    SetInt(kRatedLineFrequency, RatedLineFrequency);
}

void CMotorDataObject::ReadBackEmfUnits()
{
    BackEmfUnits = GetString(kMotorBackEmfUnits);
}

void CMotorDataObject::WriteBackEmfUnits()
{
    SetString(kMotorBackEmfUnits, BackEmfUnits);
}

void CMotorDataObject::ReadBackEmfConstant()
{
    BackEmfConstant = GetFloat(kMotorBackEmfConstant);
}

void CMotorDataObject::WriteBackEmfConstant()
{
    SetFloat(kMotorBackEmfConstant, BackEmfConstant);
}

void CMotorDataObject::ReadVelocityUnits()
{
    VelocityUnits = GetVelocityUnitsText(GetInt(kMotorPageVelocity));
}

void CMotorDataObject::WriteVelocityUnits()
{
    SetInt(kMotorPageVelocity, GetVelocityUnitsCode(VelocityUnits));
}

void CMotorDataObject::ReadMaximumSpeed()
{
    MaximumSpeed = GetFloat(kMotorMaximumSpeed);
}

void CMotorDataObject::WriteMaximumSpeed()
{
    SetFloat(kMotorMaximumSpeed, MaximumSpeed);
}

void CMotorDataObject::ReadPeakCurrent()
{
    PeakCurrent = GetFloat(kMotorMaximumCurrent);
}

void CMotorDataObject::WritePeakCurrent()
{
    SetFloat(kMotorMaximumCurrent, PeakCurrent);
    // The drive's limit is only ever lowered: with a motor peak of 10, a limit of 12 becomes 10
    // and one of 8 stays. The user is told only when it changes.
    if (PeakCurrent < GetDouble(kPeakCurrentLimit)) {
        SetDouble(kPeakCurrentLimit, PeakCurrent);
        AfxMessageBox("Peak current limit was set to motor peak current", MB_OK | MB_ICONINFORMATION);
    }
}

void CMotorDataObject::ReadContinuousCurrent()
{
    // Needs PeakCurrent read first; while that is still 0, a positive rating would come out as 0.
    ContinuousCurrent = std::min(GetFloat(kMotorContinuousCurrent), PeakCurrent);
}

void CMotorDataObject::WriteContinuousCurrent()
{
    SetFloat(kMotorContinuousCurrent, ContinuousCurrent);
    if (ContinuousCurrent < GetDouble(kContinuousCurrentLimit)) {
        SetDouble(kContinuousCurrentLimit, ContinuousCurrent);
        AfxMessageBox("Continuous current limit was set to motor continuous current", MB_OK | MB_ICONINFORMATION);
    }
}

void CMotorDataObject::ReadTemperatureUnits()
{
    // The drive keeps the maximum temperature in degrees Celsius; a code the
    // program does not know shows the drive's own unit.
    TemperatureUnits = GetInt(kMotorPageTemperature) == 1 ? kDegreesFahrenheit : kDegreesCelsius;
}

void CMotorDataObject::WriteTemperatureUnits()
{
    SetInt(kMotorPageTemperature, TemperatureUnits == kDegreesFahrenheit ? 1 : 0);
}

// The field is in the unit named by TemperatureUnits, so 155 °C reads as 311 in Fahrenheit.
void CMotorDataObject::ReadMaximumTemperature()
{
    const double celsius = GetFloat(kMotorMaximumTemperature);
    MaximumTemperature =
        static_cast<float>(TemperatureUnits == kDegreesFahrenheit ? celsius * 9.0 / 5.0 + 32.0 : celsius);
}

// Converts back by the current TemperatureUnits, so 311 °F is stored as 155. Changing the unit
// without converting the field would store a different temperature.
void CMotorDataObject::WriteMaximumTemperature()
{
    const double shown = MaximumTemperature;
    SetFloat(kMotorMaximumTemperature,
             static_cast<float>(TemperatureUnits == kDegreesFahrenheit ? (shown - 32.0) * 5.0 / 9.0 : shown));
}
