#include "app/shell/AppMotorServices.h"

#include "app/shell/Kavelin300App.h"

int CAppMotorServices::GetOptionCode()
{
    return app_.GetOptionCode();
}

void CAppMotorServices::InitMotorCommutationFields(CommutationSettings& settings)
{
    app_.InitMotorCommutationFields(settings);
}

bool CAppMotorServices::WriteSourceDependentData()
{
    return app_.WriteSourceDependentData();
}
