/*
 * Keeps the one program-wide pointer to the installed command source services, which callers must
 * test for null.
 */
#include "app/loops/CommandSourceServices.h"

namespace {

ICommandSourceServices* g_services = nullptr;

}  // namespace

ICommandSourceServices* GetCommandSourceServices()
{
    return g_services;
}

ICommandSourceServices* SetCommandSourceServices(ICommandSourceServices* services)
{
    // Returned so that the caller can put the earlier services back.
    ICommandSourceServices* previous = g_services;
    g_services = services;
    return previous;
}
