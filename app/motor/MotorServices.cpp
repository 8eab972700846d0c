#include "app/motor/MotorServices.h"

namespace {

IMotorServices* g_services = nullptr;

}  // namespace

IMotorServices* GetMotorServices()
{
    return g_services;
}

IMotorServices* SetMotorServices(IMotorServices* services)
{
    IMotorServices* previous = g_services;
    g_services = services;
    return previous;
}

namespace qvx_motor {

int GetOptionCode()
{
    return g_services != nullptr ? g_services->GetOptionCode() : 0;
}

void InitMotorCommutationFields(CommutationSettings& settings)
{
    if (g_services != nullptr)
        g_services->InitMotorCommutationFields(settings);
}

bool WriteSourceDependentData()
{
    return g_services != nullptr ? g_services->WriteSourceDependentData() : true;
}

}  // namespace qvx_motor
