/*
 * Turns CPMMotorObject into its linear variant: construction names the type and loads the values
 * through the base class.
 */
#include "app/motor/LinearMotorObject.h"

CLinearMotorObject::CLinearMotorObject()
{
    TypeName = "Linear Brushless";
    CLinearMotorObject::ReadFromDrive();
}

CLinearMotorObject::~CLinearMotorObject() = default;

bool CLinearMotorObject::IsLinear()
{
    return true;
}

void CLinearMotorObject::ReadFromDrive()
{
    CPMMotorObject::ReadFromDrive();
}
