/*
 * Sets the type name "Brushless", reports the motor as not linear and leaves reading to
 * CPMMotorObject.
 */
#include "app/motor/BrushlessMotorObject.h"

CBrushlessMotorObject::CBrushlessMotorObject()
{
    TypeName = "Brushless";
    CBrushlessMotorObject::ReadFromDrive();
}

CBrushlessMotorObject::~CBrushlessMotorObject() = default;

bool CBrushlessMotorObject::IsLinear()
{
    return false;
}

void CBrushlessMotorObject::ReadFromDrive()
{
    CPMMotorObject::ReadFromDrive();
}
