/*
 * Stores one unit entry; classes of 20 and above are ignored, leaving entry 1 untouched.
 */
#include "server/params/UnitScalingTable.h"

void UnitScalingTable::SetUnit(uint32_t unitClass, const UnitEntry& entry)
{
    if (unitClass < kUnitCount)
        units_[unitClass] = entry;
}
