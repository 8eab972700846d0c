/*
 * Keeps one process-wide pointer to the application's services and swaps it on installation,
 * handing back the one held before.
 */
#include "app/motion/MotionPanelServices.h"

namespace {

IMotionPanelServices* g_services = nullptr;

}  // namespace

IMotionPanelServices* GetMotionPanelServices()
{
    return g_services;
}

IMotionPanelServices* SetMotionPanelServices(IMotionPanelServices* services)
{
    IMotionPanelServices* previous = g_services;
    g_services = services;
    return previous;
}
