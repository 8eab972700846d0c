/*
 * Sets the type name "Brush", reports the motor as not linear and leaves reading to
 * CPMMotorObject.
 */
#include "app/motor/BrushedMotorObject.h"

CBrushedMotorObject::CBrushedMotorObject()
{
    TypeName = "Brush";
    CBrushedMotorObject::ReadFromDrive();
}

CBrushedMotorObject::~CBrushedMotorObject() = default;

bool CBrushedMotorObject::IsLinear()
{
    return false;
}

void CBrushedMotorObject::ReadFromDrive()
{
    CPMMotorObject::ReadFromDrive();
}
