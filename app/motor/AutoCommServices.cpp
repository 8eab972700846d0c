/*
 * Holds the one installed services pointer without owning or locking it.
 */
#include "app/motor/AutoCommServices.h"

namespace {

IAutoCommServices* g_services = nullptr;

}  // namespace

IAutoCommServices* GetAutoCommServices()
{
    return g_services;
}

IAutoCommServices* SetAutoCommServices(IAutoCommServices* services)
{
    // Handing back the old pointer lets a caller restore it later.
    IAutoCommServices* previous = g_services;
    g_services = services;
    return previous;
}
