/*
 * Converts commutation angles between degrees and 16-bit units, and loads hall presets that
 * replace spacing, table, mask and both hall angles together, leaving index angles and modes
 * alone.
 */
#include "app/motor/CommutationSettings.h"

#include <algorithm>

#include "app/model/transfer/ParameterConversion.h"

using qvx_drive::Rounding;
using qvx_drive::ToParameterInt;

// Truncation alone would turn -0.5 into 0, a real angle; the cap at -1 keeps it negative.
int DegreesToAngleUnits(double degrees)
{
    // "Not set" stays not set, whatever fraction it carries.
    if (degrees < 0)
        return std::min(ToParameterInt(degrees, Rounding::kTruncate), -1);
    // 60 degrees gives 10922.67, stored as 10922; 360 gives 65535, still within 16 bits.
    return ToParameterInt(degrees * kAngleUnitsPerDegree, Rounding::kTruncate);
}

double AngleUnitsToDegrees(int units)
{
    if (units < 0)
        return units;
    return units / kAngleUnitsPerDegree;
}

CommutationSettings::CommutationSettings()
{
    SetDefaultHallTable();
}

void CommutationSettings::SetDefaultHallTable()
{
    hallSpacing = "120";
    hallAngles = kHallTable120;
    validHallMask = kHallMask120;
    hallAngleClockwise = 240.0;
    hallAngleCounterClockwise = 60.0;
}

void CommutationSettings::SetHallTable60()
{
    hallSpacing = "60";
    hallAngles = kHallTable60;
    validHallMask = kHallMask60;
    hallAngleClockwise = 0.0;
    hallAngleCounterClockwise = 180.0;
}

void CommutationSettings::SetOtherHallTable()
{
    hallSpacing = "Other";
    hallAngles = kClearedHallTable;
    validHallMask = kClearedHallMask;
    // Zero would be a real angle, as in the 60-degree preset.
    hallAngleClockwise = -1.0;
    hallAngleCounterClockwise = -1.0;
}
