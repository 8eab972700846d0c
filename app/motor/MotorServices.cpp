/*
 * Holds the one services pointer of the motor library and answers from fixed defaults while it is
 * null.
 */
#include "app/motor/MotorServices.h"

#include "app/framework/editing/EditingServices.h"
#include "app/motor/AutoCommWorker.h"

namespace {

IMotorServices* g_services = nullptr;

}  // namespace

IMotorServices* GetMotorServices()
{
    return g_services;
}

IMotorServices* SetMotorServices(IMotorServices* services)
{
    // Handing back the previous pointer lets a caller put it back later.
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
    // Without services nothing is written, yet the answer is true, so a caller sees no failure.
    return g_services != nullptr ? g_services->WriteSourceDependentData() : true;
}

void FillAutoCommContext(AutoCommWorkerContext& context)
{
    if (IEditingServices* editing = GetEditingServices()) {
        CComPtr<IPellix> pellix;
        editing->GetPellix(pellix);
        // The application holds the server for as long as it runs.
        context.pellix = pellix.p;
        // The callback copies the pointer, not the object, so the editing services must outlive
        // it.
        context.markModified = [editing] { editing->SetProjectModified(); };
    }
    if (g_services != nullptr) {
        context.engineeringMode = g_services->IsEngineeringMode();
        // A null clock leaves the one already in the context.
        if (qvx_drive::IDriveClock* clock = g_services->GetDriveClock())
            context.clock = clock;
    }
    context.rotationStep = RotationStep();
}

}  // namespace qvx_motor
