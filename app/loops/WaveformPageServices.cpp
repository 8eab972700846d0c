/*
 * Keeps one process-wide pointer to the page's services, which it never owns; installing returns
 * the previous pointer for restoring.
 */
#include "app/loops/WaveformPageServices.h"

namespace {

IWaveformPageServices* g_services = nullptr;

}  // namespace

IWaveformPageServices* GetWaveformPageServices()
{
    return g_services;
}

IWaveformPageServices* SetWaveformPageServices(IWaveformPageServices* services)
{
    IWaveformPageServices* previous = g_services;
    g_services = services;
    return previous;
}
