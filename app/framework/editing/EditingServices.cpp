/*
 * Holds the process-wide services pointer in an atomic, so installing one swaps out the previous
 * in a single step.
 */
#include "app/framework/editing/EditingServices.h"

#include <atomic>

namespace {
std::atomic<IEditingServices*> g_services{nullptr};
}

IEditingServices* GetEditingServices()
{
    return g_services.load();
}

IEditingServices* SetEditingServices(IEditingServices* services)
{
    return g_services.exchange(services);
}
