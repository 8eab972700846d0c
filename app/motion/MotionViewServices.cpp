/*
 * Holds the installed services pointer for the process, so a caller can put the returned previous
 * one back later.
 */
#include "app/motion/MotionViewServices.h"

namespace {
IMotionViewServices* g_services = nullptr;
}

IMotionViewServices* GetMotionViewServices()
{
    return g_services;
}

IMotionViewServices* SetMotionViewServices(IMotionViewServices* services)
{
    IMotionViewServices* previous = g_services;
    g_services = services;
    return previous;
}
