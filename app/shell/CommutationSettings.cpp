/*
 * Three presets for the Hall fields of the commutation record; each sets the same four fields, so
 * the last call wins.
 */
#include "app/shell/CommutationSettings.h"

void CommutationSettings::SetDefaultHallTable()
{
    hallSpacing = "120";
    // For example 10922 / 65536 of a turn is about 60 degrees, and 32768 is 180.
    hallAngles = {10922, 54613, 32768, 21845, 43690, 0, 0, 0};
    validStateMask = 126;
    hallOffsets = {240.0, 60.0};
}

void CommutationSettings::SetSixtyDegreeHallTable()
{
    hallSpacing = "60";
    hallAngles = {21845, 10922, 0, 0, 32768, 0, 43690, 54613};
    // 219 is binary 11011011: every state but 2 and 5.
    validStateMask = 219;
    hallOffsets = {0.0, 180.0};
}

void CommutationSettings::SetOtherHallTable()
{
    hallSpacing = "Other";
    hallAngles = {};
    validStateMask = 255;
    hallOffsets = {-1.0, -1.0};
}
