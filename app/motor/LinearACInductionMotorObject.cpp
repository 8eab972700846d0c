/*
 * Specializes the induction motor for linear machines: construction sets the type name and loads
 * the values through the base class, and IsLinear answers true.
 */
#include "app/motor/LinearACInductionMotorObject.h"

CLinearACInductionMotorObject::CLinearACInductionMotorObject()
{
    TypeName = "Linear AC Induction";
    CLinearACInductionMotorObject::ReadFromDrive();
}

CLinearACInductionMotorObject::~CLinearACInductionMotorObject() = default;

bool CLinearACInductionMotorObject::IsLinear()
{
    return true;
}

void CLinearACInductionMotorObject::ReadFromDrive()
{
    CACInductionMotorObject::ReadFromDrive();
}
