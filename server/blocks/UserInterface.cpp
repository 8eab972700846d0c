/*
 * Gives views a neutral default for each operation, so a derived view overrides just those it
 * supports. A getter leaves the caller's output variable as it was, so a result of 0 does not
 * prove that a value was delivered, and the variable should be initialised before the call.
 */
#include "server/blocks/UserInterface.h"

int32_t CUserInterface::GetRawValue(uint32_t, uint32_t&, const UnitScalingTable&)
{
    return 0;
}
int32_t CUserInterface::SetRawValue(uint32_t, uint32_t, const UnitScalingTable&)
{
    return 0;
}
int32_t CUserInterface::GetInt64Value(uint32_t, int64_t&, const UnitScalingTable&)
{
    return 0;
}
int32_t CUserInterface::SetInt64Value(uint32_t, int64_t, const UnitScalingTable&)
{
    return 0;
}
int32_t CUserInterface::SetDoubleValue(uint32_t, double, const UnitScalingTable&)
{
    return 0;
}
int32_t CUserInterface::GetDoubleValue(uint32_t, double&, const UnitScalingTable&)
{
    return 0;
}
int32_t CUserInterface::SetFloatValue(uint32_t, float, const UnitScalingTable&)
{
    return 0;
}
int32_t CUserInterface::GetFloatValue(uint32_t, float&, const UnitScalingTable&)
{
    return 0;
}
int32_t CUserInterface::GetTextValue(uint32_t, std::string&)
{
    return 0;
}
int32_t CUserInterface::SetTextValue(uint32_t, const std::string&)
{
    return 0;
}
// The destructor is virtual, so deleting a view through a base pointer also runs the derived
// destructor.
CUserInterface::~CUserInterface() = default;
void CUserInterface::CompleteOutsideStoreLock() {}
